// The box contents window over a box of 2,000 items (1,000 folder parts of
// each records database of the sample), against a floor measured in the
// same run: the record layer's bare reads of the same records (the two BXCT
// scans of the box and one keyed FILE read per item through the connection
// of its database). Prints the window's ratio to its floor.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/available_forms.h"
#include "app_fixture.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/session_databases.h"
#include "details/register_details.h"
#include "sample_records.h"

namespace {

using namespace brev;
constexpr int kFile = 13, kBox = 34, kBxct = 41;
constexpr int kItemsPerDatabase = 1000;

// The sample installation of the tests, kept for the whole run.
class Installation : public app::testing::AppFixture {
 public:
  void TestBody() override {}
  void Open() {
    Start().Show();
    details::RegisterDetailWindows();
  }
  void Process() { h_.Process(); }
};

struct Item {
  std::string database, file_no, part_no;
};
std::vector<Item> g_items;

// The folder parts the sample boxes hold, repeated into one box.
void FillBigBox() {
  std::vector<Item> parts;
  core::ClearRecordBuffer(kBxct);
  core::db_io_start(kBxct, 2, 0, 1025);
  for (core::db_io_next(kBxct, 2); core::db_io_erc == 0; core::db_io_next(kBxct, 2))
    if (!core::IsBlank(core::FieldText(core::BXCT_file_no)))
      parts.push_back({core::FieldText(core::BXCT_database), core::FieldText(core::BXCT_file_no),
                       core::FieldText(core::BXCT_part_no)});
  core::db_io_endstart(kBxct);
  app::testing::AddBox("BXBIG", 99000, "Two thousand items");
  for (const char* database : {"GENERAL", "ARCHIVE"}) {
    std::vector<Item> own;
    for (const Item& part : parts)
      if (part.database == database) own.push_back(part);
    for (int i = 0; i < kItemsPerDatabase; ++i) {
      const Item& part = own[static_cast<size_t>(i) % own.size()];
      app::testing::AddRecord(kBxct, {{core::BXCT_box_no, std::string("BXBIG")},
                                      {core::BXCT_database, part.database},
                                      {core::BXCT_file_no, part.file_no},
                                      {core::BXCT_part_no, part.part_no}});
      g_items.push_back(part);
    }
  }
}

void ReadBigBox() {
  core::db_io_set_connection(core::MainConnection);
  core::ClearRecordBuffer(kBox);
  core::SetField(core::BOX_no, std::string("BXBIG"));
  core::db_io_read(kBox, 0, 0);
}

Installation* g_installation = nullptr;
double g_window_ns = 0, g_floor_ns = 0;

void BoxContentsWindow(benchmark::State& state) {
  for (auto _ : state) {
    ReadBigBox();
    forms::Form& window = app::NewForm("BOXCNT");
    benchmark::DoNotOptimize(window.Caption());
    state.PauseTiming();
    window.Unload();
    g_installation->Process();
    state.ResumeTiming();
  }
}

void BareReads(benchmark::State& state) {
  for (auto _ : state) {
    int found = 0;
    for (int16_t key : {int16_t{2}, int16_t{3}}) {
      ReadBigBox();
      core::SetField(core::BXCT_box_no, std::string("BXBIG"));
      core::db_io_startRange(kBxct, key);
      core::db_io_start(kBxct, key, -1, 1025);
      for (core::db_io_next(kBxct, 0); core::db_io_erc == 0 && core::FieldText(core::BXCT_box_no) == "BXBIG";
           core::db_io_next(kBxct, 0))
        ++found;
      core::db_io_endstart(kBxct);
    }
    for (const Item& item : g_items) {
      core::SetField(core::FILE_no, item.file_no);
      core::SetField(core::FILE_part_no, item.part_no);
      core::db_io_set_connection(core::FindDbNumber(item.database));
      core::db_io_read(kFile, 0, 0);
      found += core::db_io_erc == 0;
      core::db_io_set_connection(core::MainConnection);
    }
    benchmark::DoNotOptimize(found);
  }
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  benchmark::Initialize(&argc, argv);
  g_installation = new Installation();
  g_installation->Open();
  FillBigBox();
  // The first window connects and opens both records databases.
  ReadBigBox();
  app::NewForm("BOXCNT").Unload();
  g_installation->Process();

  struct Reporter : benchmark::ConsoleReporter {
    void ReportRuns(const std::vector<Run>& runs) override {
      ConsoleReporter::ReportRuns(runs);
      for (const Run& run : runs) {
        const double ns = run.GetAdjustedRealTime();
        if (run.benchmark_name().find("BoxContentsWindow") != std::string::npos) g_window_ns = ns;
        if (run.benchmark_name().find("BareReads") != std::string::npos) g_floor_ns = ns;
      }
    }
  } reporter;
  benchmark::RegisterBenchmark("BareReads", BareReads)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BoxContentsWindow", BoxContentsWindow)->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (g_floor_ns > 0) std::printf("box contents window / bare reads: %.2f (within 2x: %s)\n", g_window_ns / g_floor_ns,
                                  g_window_ns <= 2 * g_floor_ns ? "yes" : "no");
  benchmark::Shutdown();
  std::fflush(nullptr);
  std::_Exit(0);
}
