// One Print of the global search's file folder line of 100,000 hits, sorted
// by title, to a text file, against a floor measured in the same run on the
// same database: the same record reads (each hit read for its sort key and
// again for its block, with the reads of its location line), std::sort of
// the same 208-byte keys, and writing the same bytes. Prints the ratio (limit 2.0). The program runs offscreen on
// the sample database, GENERAL holding the folders; SQLite.
//
// BREV_BENCH_RECORDS sets another number of folders.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/locations.h"
#include "global_search_fixture.h"
#include "program_bench.h"
#include "results/global_sort_keys.h"
#include "results/list_records.h"
#include "results/page_walk.h"

namespace {

using namespace brev;

// Titles of "zebra" and three random words, so that the sort has work.
void AddManyFolders() {
  const int count = bench::RecordCount();
  int16_t connection = -1;
  core::db_io_connect(1, connection);
  app::testing::FillDatabase(connection, "data\\general", "GEN", [&] {
    std::mt19937 random(2026);
    std::uniform_int_distribution<int> letter('a', 'z');
    auto word = [&] {
      std::string text(8, ' ');
      for (char& c : text) c = static_cast<char>(letter(random));
      return text;
    };
    core::db_io_transtart(connection, 0);
    for (int n = 1; n <= count; ++n) {
      char number[16];
      std::snprintf(number, sizeof number, "B%07d", n);
      app::testing::AddFolder(number, 1000000 + n, "zebra " + word() + " " + word() + " " + word());
    }
    core::db_io_tranend(connection, 1);
  });
  bench::EndLoad(connection);
}

class PrintBench : public results::testing::GlobalSearchFixture {
 public:
  PrintBench() : GlobalSearchFixture(AddManyFolders) {}
  void TestBody() override {}

  int Measure() {
    results::GlobalSearchForm& form = Open();
    form.FileSortCombo->SetListIndex(2);  // title
    Run(form, "zebra", {"GENERAL"}, {1});
    results::GlbSrchResults* results = Results();
    if (results == nullptr || results->List1->ListCount() != 1) {
      std::fprintf(stderr, "the global search did not run\n");
      return 1;
    }
    results->List1->SetListIndex(0);
    const std::string report = (dir_.path() / "print.txt").string();
    auto print = [&] {
      h_.Ui().ClearRecords();
      h_.Ui().QueuePrinter(true, true);
      h_.Ui().QueueFile(report);
      h_.Click(*results, "PrintBtn");
    };
    print();  // warm: the same pages cached for both
    const std::string message = h_.Ui().Prompts().empty() ? "" : h_.Ui().Prompts().back();
    std::stringstream bytes;
    bytes << std::ifstream(report, std::ios::binary).rdbuf();
    const std::string printed = bytes.str();

    const double print_seconds = bench::Seconds(print);
    const std::string floor_file = (dir_.path() / "floor.txt").string();
    size_t keys = 0;
    const double floor_seconds = bench::Seconds([&] {
      // The print left the line's hits in the index.
      std::vector<std::string> sorted;
      for (int32_t number = 0; results::NextIndexHit(number);)
        sorted.push_back(results::MakeFileSortKey(2, number));
      std::sort(sorted.begin(), sorted.end());
      keys = sorted.size();
      for (const std::string& key : sorted) {
        results::ReadListRecord(results::ListKind::Folders, results::NumberOf(key.substr(200)));
        core::GetFileLocationText();  // the reads behind the block's location line
      }
      std::ofstream(floor_file, std::ios::binary) << printed;
    });
    std::printf("global print of %zu folders sorted by title (%s): print %.2f s, floor %.2f s, ratio %.2f "
                "(limit 2.0)\n",
                keys, message.c_str(), print_seconds, floor_seconds, print_seconds / floor_seconds);
    return 0;
  }

  using GlobalSearchFixture::Run;
};

}  // namespace

int main() {
  PrintBench bench;
  return bench.Measure();
}
