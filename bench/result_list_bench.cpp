// The matched documents list over 100,000 documents holding one word, one
// in ten rewritten after indexing so that the re-check drops it, against a
// floor measured in the same run: index_next over every hit with the read
// of its DOCS record. Prints each reach's ratio to the floor:
// - the walk without a window, every page (limit 1.5);
// - the same under the user's grants with a date criterion in force (2.0);
// - sal0 offscreen, opened as a words search does and paged to the end (3.0);
// and the in-memory record sort on 100,000 256-byte records against
// std::sort of the same records (1.5). The program runs offscreen on the
// sample database, GENERAL holding the documents; SQLite.
//
// BREV_BENCH_RECORDS sets another number of documents.
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "app/result_handoff.h"
#include "core/raw_date.h"
#include "core/rights.h"
#include "forms/view_controls.h"
#include "global_search_fixture.h"
#include "program_bench.h"
#include "results/list_labels.h"
#include "results/list_records.h"
#include "results/page_walk.h"
#include "sort/sort.h"

namespace {

using namespace brev;

constexpr int kDocs = 10;
constexpr int16_t kRowsPerPage = 20;

std::string Eight(int32_t n) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%08d", n);
  return digits;
}

// Loose documents of "wombat", dated, every other one under the public
// code; every tenth rewritten after indexing.
void AddManyDocuments() {
  const int count = bench::RecordCount();
  int16_t connection = -1;
  core::db_io_connect(1, connection);
  app::testing::FillDatabase(connection, "data\\general", "GEN", [&] {
    core::db_io_transtart(connection, 0);
    for (int n = 1; n <= count; ++n) {
      app::testing::AddRecord(kDocs, {{core::FieldAt(kDocs, 588, 10), "W" + std::to_string(n)},
                                      {core::FieldAt(kDocs, 24, 8, core::kFieldNumber), int32_t{300000 + n}},
                                      {core::FieldAt(kDocs, 598, 1), std::string("N")},
                                      {core::DOCS_abstract, std::string("wombat")},
                                      {core::DOCS_author, std::string("Smith S")},
                                      {core::FieldAt(kDocs, 85, 4, core::kFieldDate), core::Date{2024, 1, 1}},
                                      {core::DOCS_sec, int32_t{n % 2}}});
    }
    core::db_io_tranend(connection, 1);
  });
  core::db_io_setDirectory(connection, "data\\general", "GEN");
  core::db_io_set_connection(connection);
  core::db_io_open(kDocs, "");
  core::db_io_transtart(connection, 0);
  for (int n = 10; n <= count; n += 10) {
    core::SetField(core::FieldAt(kDocs, 24, 8), Eight(300000 + n));
    core::db_io_read(kDocs, 1, 1);
    core::SetField(core::DOCS_abstract, std::string("rewritten"));
    core::db_io_rewrite(kDocs);
  }
  core::db_io_tranend(connection, 1);
  core::db_io_close(kDocs);
  bench::EndLoad(connection);
}

// The words search the list walks: the documents holding "wombat".
void SearchWombat() {
  ::index_option(0, 0, 0, 0);
  core::db_io_index_start(1000000);
  std::string words = "WOMBAT";
  ::index_search(words.data(), 1, 0);
}

class ListBench : public results::testing::GlobalSearchFixture {
 public:
  ListBench() : GlobalSearchFixture(AddManyDocuments) {}
  void TestBody() override {}

  int Measure() {
    app::NextFormConnection = core::MainConnection;
    SearchWombat();
    int32_t hits = 0;
    const double floor = bench::Seconds([&] {
      for (int32_t number = 0; results::NextIndexHit(number); ++hits)
        results::ReadListRecord(results::ListKind::Documents, number);
    });

    results::ListLabels labels = results::DesignLabels(results::ListKind::Documents);
    labels.captions["parent"] = "W";
    int32_t listed = 0;
    // Page by page as the window turns them: each page from the last number shown.
    auto walk_every_page = [&](const results::ListLabels& with) {
      listed = 0;
      results::PageWalk walk(results::ListKind::Documents, with);
      for (int32_t start = 0;;) {
        const results::PageFill fill = walk.Fill(start, kRowsPerPage, {});
        listed += fill.rows;
        if (start == 0 || fill.keys.empty()) break;
        start = fill.keys.back();
      }
    };
    const bool unrestricted = core::SecurityUnrestricted;
    core::SecurityUnrestricted = true;
    const double walk = bench::Seconds([&] { walk_every_page(labels); });
    const int32_t walked = listed;
    core::SecurityUnrestricted = unrestricted;
    results::ListLabels dated = labels;
    dated.captions["date_from"] = core::FormatShortDate({2023, 1, 1});
    dated.captions["date_to"] = core::FormatShortDate({2025, 12, 31});
    const double restricted = bench::Seconds([&] { walk_every_page(dated); });

    // sal0 as a words search opens it, paged to its end.
    auto& caller = forms::Load<app::testing::DoubleForm>("sak0");
    int pages = 0, window_rows = 0;
    const double window = bench::Seconds([&] {
      app::HandOffToResultList(caller, "sal0",
                               {{"DoRestriction", "N", std::nullopt}, {"SortField", "0", std::nullopt},
                                {"Ascending", "-1", std::nullopt}, {"parent", "W", std::nullopt}},
                               "Search result");
      h_.Process();
      forms::Form* list = forms::Forms().FindByName("sal0");
      if (list == nullptr) return;
      auto& view = static_cast<forms::ListView&>(h_.Find(*list, "lsvTable"));
      for (pages = 1, window_rows = view.ItemCount(); h_.Find(*list, "Nxt").Enabled(); ++pages) {
        h_.Click(*list, "Nxt");
        window_rows += view.ItemCount();
      }
    });

    std::printf("%d hits, %d listed (%d under the grants and dates, %d on the window's %d pages); floor %.2f s\n",
                hits, walked, listed, window_rows, pages, floor);
    std::printf("  walk of every page            %.2f (limit 1.5)\n", walk / floor);
    std::printf("  restricted, date criterion    %.2f (limit 2.0)\n", restricted / floor);
    std::printf("  sal0 paged to the end         %.2f (limit 3.0)\n", window / floor);
    MeasureSort();
    return 0;
  }

 private:
  static void MeasureSort() {
    constexpr int kRecords = 100000, kLength = 256;
    std::mt19937 random(2026);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::string> records(kRecords, std::string(kLength, ' '));
    for (std::string& record : records)
      for (size_t i = 0; i < 32; ++i) record[i] = static_cast<char>(byte(random));
    std::string buffer(kLength, ' ');
    size_t taken = 0;
    const double stand_in = bench::Seconds([&] {
      sort_begin(kLength, -1);
      for (const std::string& record : records) sort_release(record.data(), kLength);
      while (sort_return(buffer.data(), kLength) != 0) ++taken;
      sort_end();
    });
    const double floor = bench::Seconds([&] {
      std::vector<std::string> copy = records;
      std::sort(copy.begin(), copy.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
          return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
      });
      for (const std::string& record : copy) buffer.assign(record);
    });
    std::printf("  record sort of %zu records     %.2f (limit 1.5)\n", taken, stand_in / floor);
  }
};

}  // namespace

int main() {
  ListBench bench;
  return bench.Measure();
}
