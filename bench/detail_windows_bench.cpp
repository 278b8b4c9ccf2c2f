// The unpaged detail windows on the sample installation, each against a
// floor measured in the same run: the record layer's bare reads of the same
// records. The box contents window over a box of 2,000 items (1,000 folder
// parts of each records database; floor: the two BXCT scans of the box and
// one keyed FILE read per item through its database's connection); the
// space window over a space of 2,000 boxes (floor: the BOX scan of the space
// and one CONT read per box); the documents of a folder part holding 5,000
// documents (floor: the DOCS scan of the part and the read of the folder
// part that the access test of each document makes). Prints each ratio of
// real time and of CPU time (the machine may be shared).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/available_forms.h"
#include "app/program_state.h"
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
constexpr int kItemsPerDatabase = 1000, kSpaceBoxes = 2000, kFolderDocuments = 5000;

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

std::string Digits(int value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", width, value);
  return text;
}

// A space of 2,000 boxes in the standard database, and a folder part of
// 5,000 documents in the session's; each in one transaction.
void FillBigSpaceAndFolder() {
  core::db_io_set_connection(core::MainConnection);
  core::db_io_transtart(core::MainConnection, 0);
  app::testing::AddRecord(kSpce, {{core::SPCE_no, std::string("SPBIG")}, {core::SPCE_capacity, int32_t{2000}}});
  for (int b = 1; b <= kSpaceBoxes; ++b)
    app::testing::AddRecord(kBox, {{core::BOX_no, "SB" + Digits(b, 5)},
                                   {core::BOX_space_no, std::string("SPBIG")},
                                   {core::BOX_internal_no, int32_t{100000 + b}},
                                   {core::BOX_description, std::string("Box of the big space")}});
  app::testing::AddRecord(kFile, {{core::FILE_no, std::string("BIG/00001")},
                                  {core::FILE_part_no, std::string("0001")},
                                  {core::FILE_internal_no, int32_t{900000}},
                                  {core::FILE_title1, std::string("Five thousand documents")}});
  for (int d = 1; d <= kFolderDocuments; ++d)
    app::testing::AddRecord(kDocs, {{core::DOCS_file_no, std::string("BIG/00001")},
                                    {core::DOCS_file_part_no, std::string("0001")},
                                    {core::DOCS_no, Digits(d, 4)},
                                    {core::DOCS_internal_no, int32_t{900000 + d}},
                                    {core::DOCS_registration, "BG" + Digits(d, 6)},
                                    {core::DOCS_on_file, std::string("Y")},
                                    {core::DOCS_author, std::string("Author")},
                                    {core::DOCS_abstract, std::string("A document of the big folder")}});
  core::db_io_tranend(core::MainConnection, 1);
}

void ReadBigSpace() {
  core::db_io_set_connection(core::MainConnection);
  core::ClearRecordBuffer(kSpce);
  core::SetField(core::SPCE_no, std::string("SPBIG"));
  core::db_io_read(kSpce, 0, 0);
}

void ReadBigFolder() {
  core::db_io_set_connection(core::MainConnection);
  core::ClearRecordBuffer(kFile);
  core::SetField(core::FILE_no, std::string("BIG/00001"));
  core::SetField(core::FILE_part_no, std::string("0001"));
  core::db_io_read(kFile, 0, 0);
}

void ReadBigBox() {
  core::db_io_set_connection(core::MainConnection);
  core::ClearRecordBuffer(kBox);
  core::SetField(core::BOX_no, std::string("BXBIG"));
  core::db_io_read(kBox, 0, 0);
}

Installation* g_installation = nullptr;

// Loads the window on the record its opener read, and unloads it untimed.
void Window(benchmark::State& state, const char* form, void (*read)()) {
  for (auto _ : state) {
    read();
    app::NextFormConnection = core::MainConnection;
    forms::Form& window = app::NewForm(form);
    benchmark::DoNotOptimize(window.Caption());
    state.PauseTiming();
    window.Unload();
    g_installation->Process();
    state.ResumeTiming();
  }
}
void BoxContentsWindow(benchmark::State& state) { Window(state, "BOXCNT", ReadBigBox); }
void SpaceWindow(benchmark::State& state) { Window(state, "SpaceForm", ReadBigSpace); }
void FolderDocumentsWindow(benchmark::State& state) { Window(state, "FileDocList", ReadBigFolder); }

void SpaceReads(benchmark::State& state) {
  for (auto _ : state) {
    int found = 0;
    ReadBigSpace();
    core::SetField(core::BOX_space_no, std::string("SPBIG"));
    core::db_io_start(kBox, 1, 0, 1025);
    std::vector<int32_t> boxes;
    for (core::db_io_next(kBox, 1); core::db_io_erc == 0 && core::FieldText(core::BOX_space_no) == "SPBIG";
         core::db_io_next(kBox, 1))
      boxes.push_back(core::FieldNumber(core::BOX_internal_no));
    core::db_io_endstart(kBox);
    for (int32_t box : boxes) {
      core::SetField(core::CONT_internal_no, box);
      core::SetField(core::CONT_line_no, int32_t{1});
      core::db_io_read(kCont, 0, 0);
      found += core::db_io_erc == 0;
    }
    benchmark::DoNotOptimize(found + static_cast<int>(boxes.size()));
  }
}

void FolderReads(benchmark::State& state) {
  for (auto _ : state) {
    int found = 0;
    ReadBigFolder();
    core::ClearRecordBuffer(kDocs);
    core::SetField(core::DOCS_file_no, std::string("BIG/00001"));
    core::SetField(core::DOCS_file_part_no, std::string("0001"));
    core::SetField(core::DOCS_no, std::string("0001"));
    core::db_io_start(kDocs, 0, 0, 1025);
    int documents = 0;
    for (core::db_io_next(kDocs, 0); core::db_io_erc == 0 && core::FieldText(core::DOCS_file_no) == "BIG/00001";
         core::db_io_next(kDocs, 0))
      ++documents;
    core::db_io_endstart(kDocs);
    // The access test of each attached document reads its folder part.
    for (int d = 0; d < documents; ++d) {
      core::SetField(core::FILE_no, std::string("BIG/00001"));
      core::SetField(core::FILE_part_no, std::string("0001"));
      core::db_io_read(kFile, 0, 0);
      found += core::db_io_erc == 0;
    }
    benchmark::DoNotOptimize(found);
  }
}

void BoxContentsReads(benchmark::State& state) {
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
  FillBigSpaceAndFolder();
  // The first window connects and opens both records databases.
  ReadBigBox();
  app::NewForm("BOXCNT").Unload();
  g_installation->Process();

  struct Reporter : benchmark::ConsoleReporter {
    std::map<std::string, double> ns, cpu;
    void ReportRuns(const std::vector<Run>& runs) override {
      ConsoleReporter::ReportRuns(runs);
      for (const Run& run : runs) {
        ns[run.benchmark_name()] = run.GetAdjustedRealTime();
        cpu[run.benchmark_name()] = run.GetAdjustedCPUTime();
      }
    }
  } reporter;
  const struct {
    const char *window, *floor;
    void (*window_run)(benchmark::State&);
    void (*floor_run)(benchmark::State&);
  } pairs[] = {{"BoxContentsWindow", "BoxContentsReads", BoxContentsWindow, BoxContentsReads},
               {"SpaceWindow", "SpaceReads", SpaceWindow, SpaceReads},
               {"FolderDocumentsWindow", "FolderDocumentsReads", FolderDocumentsWindow, FolderReads}};
  for (const auto& pair : pairs) {
    benchmark::RegisterBenchmark(pair.floor, pair.floor_run)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(pair.window, pair.window_run)->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const auto& pair : pairs) {
    const double window = reporter.ns[pair.window], floor = reporter.ns[pair.floor];
    const double window_cpu = reporter.cpu[pair.window], floor_cpu = reporter.cpu[pair.floor];
    if (floor > 0 && floor_cpu > 0)
      std::printf("%s / %s: %.2f real, %.2f CPU (within 2x: %s)\n", pair.window, pair.floor, window / floor,
                  window_cpu / floor_cpu, window <= 2 * floor ? "yes" : "no");
  }
  benchmark::Shutdown();
  std::fflush(nullptr);
  std::_Exit(0);
}
