/*
 * Times the sort pass and the walk of every page over 5,000 documents, each as a ratio to plain
 * record-layer reads of the same documents. MeasureLists writes the settings file and points the
 * environment at it before it builds ListRecords, whose constructor files the records. Each of up
 * to three rounds measures the floor, then sorts a new walk and pages through that same walk. The
 * medians of the ratios are printed beside their limits; nothing is returned to the caller.
 */
#include "extmeta_lists_bench.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/record_layer.h"
#include "core/texts.h"
#include "extmeta/match_walk.h"
#include "pg_test_database.h"
#include "program_bench.h"
#include "walk_fixture.h"

namespace brev::bench {
namespace {

namespace fs = std::filesystem;
using namespace results::testkit;

constexpr int32_t kDocuments = 5000, kFolders = 500;
constexpr int16_t kRowsPerPage = 20;

// The records: documents 1 to 5,000 (the even ones on file, in 500
// folders) whose registration numbers do not follow their internal numbers.
class ListRecords : public WalkFixture {
 public:
  ListRecords() {
    core::db_io_transtart(core::MainConnection, 0);
    for (int32_t k = 1; k <= kFolders; ++k) FileFolder(k, "Folder " + std::to_string(k));
    for (int32_t n = 1; n <= kDocuments; ++n) {
      const bool on_file = n % 2 == 0;
      // The registration numbers are all distinct but out of order: document 1 gets 7919, document
      // 13 gets 102947 - 100003 = 2944. The 2,500 even documents spread five to a folder: document
      // 998 goes to F-500 and document 1000 back to F-1. Months stay within 1 to 12 and days
      // within 1 to 28, so every date is valid.
      AddRecord(kDocs, {{&core::DOCS_internal_no, Eight(n)},
                     {&core::DOCS_abstract, "Invoice " + std::to_string(n) + " for the quarter"},
                     {&core::DOCS_author, std::string("SMITH")},
                     {&core::DOCS_registration, "R" + Eight(static_cast<int32_t>((n * 7919L) % 100003))},
                     {&core::DOCS_on_file, std::string(on_file ? "Y" : "N")},
                     {&core::DOCS_date, core::Date{2024, 1 + n % 12, 1 + n % 28}},
                     {&core::DOCS_file_no, on_file ? "F-" + std::to_string(1 + n / 2 % kFolders) : std::string()},
                     {&core::DOCS_file_part_no, std::string(on_file ? "0001" : "    ")}});
    }
    core::db_io_tranend(core::MainConnection, 1);
    // Slot 0 is a filler, so that numbers_[n] belongs to document n.
    numbers_.assign(1, "");
    for (int32_t n = 1; n <= kDocuments; ++n) numbers_.push_back(core::PadToLength(std::to_string(n), 8));
  }
  void TestBody() override {}

  // The floor: the record layer's reads of every handed-over document.
  int32_t Floor() {
    // Counts successful reads: 5,000 documents plus 2,500 folders make 7,500 when none fails.
    int32_t read = 0;
    for (int32_t n = 1; n <= kDocuments; ++n) {
      core::SetField(core::DOCS_internal_no, Eight(n));
      core::db_io_read(kDocs, 1, 0);
      if (core::db_io_erc != 0) continue;
      ++read;
      // Documents not on file have no folder to read.
      if (core::FieldText(core::DOCS_on_file) != "Y") continue;
      core::SetField(core::FILE_no, core::FieldText(core::DOCS_file_no));
      core::SetField(core::FILE_part_no, core::FieldText(core::DOCS_file_part_no));
      core::db_io_read(kFile, 0, 0);
      if (core::db_io_erc == 0) ++read;
    }
    return read;
  }
  // A new walk for each round keeps one round's sort from helping the next. The count passed is
  // kDocuments, without the filler slot.
  std::unique_ptr<extmeta::MatchWalk> NewWalk() const {
    return std::make_unique<extmeta::MatchWalk>(extmeta::MatchKind::Documents, numbers_, kDocuments);
  }
  // Every page from the first, as Next page turns them; the rows listed.
  static int32_t WalkEveryPage(extmeta::MatchWalk& walk) {
    int32_t listed = 0;
    // Each page starts from the last key of the one before. With 5,000 rows, 250 pages come back
    // full and the next, empty one ends the loop before its keys are touched.
    for (int32_t start = 0;;) {
      const extmeta::MatchPage page = walk.Fill(start, kRowsPerPage, {});
      listed += page.rows;
      if (page.rows < kRowsPerPage) return listed;
      start = page.keys.back();
    }
  }

 private:
  std::vector<std::string> numbers_;
};

// Sorts its own copy, so the caller's order stays. The list must not be empty; an even count gives
// the upper of the two middle values.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

void MeasureLists(bool on_server) {
  const char* back_end = on_server ? "PostgreSQL" : "SQLite";
  // Declared outside the block that holds ListRecords, so the server database outlives the records
  // that use it.
  std::unique_ptr<testing::PgTestDatabase> database;
  const fs::path program = fs::temp_directory_path() / ("extmeta_lists_bench_" + std::to_string(::getpid()));
  fs::create_directories(program);
  std::ofstream settings(program / "BREVWIN.INI");
  if (on_server) {
    database = std::make_unique<testing::PgTestDatabase>();
    settings << "[DATABASE]\nRecordStore=PostgreSQL\nPgHost=" << testing::PgTestDatabase::Env("BREVWIN_PG_HOST")
             << "\nPgPort=" << testing::PgTestDatabase::Env("BREVWIN_PG_PORT") << "\nPgDatabase=" << database->name()
             << "\nPgUser=" << testing::PgTestDatabase::Env("BREVWIN_PG_USER") << "\n";
  }
  // Closing flushes the settings to disk before ListRecords is built.
  settings.close();
  setenv("BREVWIN_PROGRAM_DIR", program.c_str(), 1);
  {
    ListRecords records;
    records.Floor();  // the first reads warm the caches
    std::vector<double> sort_ratios, walk_ratios;
    for (int round = 1; round <= 3; ++round) {
      int32_t read = 0, listed = 0;
      const double floor = Seconds([&] { read = records.Floor(); });
      std::unique_ptr<extmeta::MatchWalk> walk = records.NewWalk();
      extmeta::MatchSortOutcome outcome{};
      const double sort = Seconds([&] { outcome = walk->Sort(nullptr); });
      const double pages = Seconds([&] { listed = ListRecords::WalkEveryPage(*walk); });
      // A failed sort or an incomplete walk would make the ratios meaningless, so the rounds stop
      // here; those of earlier rounds still count.
      if (outcome != extmeta::MatchSortOutcome::Sorted || listed != kDocuments) {
        std::printf("%s lists: the walk listed %d of %d documents\n", back_end, listed, kDocuments);
        break;
      }
      // Dividing by the floor of the same round evens out drift in machine speed: 0.6 s over a
      // floor of 0.5 s gives 1.2.
      sort_ratios.push_back(sort / floor);
      walk_ratios.push_back(pages / floor);
      std::printf("%s lists, round %d: floor %.3f s (%d reads); sort pass %.2f, walk of every page %.2f\n", back_end,
                  round, floor, read, sort / floor, pages / floor);
    }
    // No ratio exists if the first round broke off, and Median needs at least one.
    if (!sort_ratios.empty())
      std::printf("%s lists, median: sort pass / floor %.2f (limit 1.5), walk of every page / floor %.2f (limit 1.5)\n",
                  back_end, Median(sort_ratios), Median(walk_ratios));
  }
  // The block above has ended, so the records are destroyed before their settings and folder go
  // away.
  unsetenv("BREVWIN_PROGRAM_DIR");
  fs::remove_all(program);
}

}  // namespace brev::bench
