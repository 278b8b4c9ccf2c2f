// The lookup lists' page operations over 100,000 file folders and 100,000
// documents, at the start, middle and end of their files, against a floor
// measured in the same run on the same files: one keyed io_read of the
// record library for each record the operation reads (listed, withheld
// passed over, looked back or ahead). Prints each operation's ratio to its
// floor and the middle and end against the start. SQLite always; the
// PostgreSQL server too when BREVWIN_PG_HOST names one.
//
// Folders: 1-3 parts, every tenth run of ten withheld, old series numbers
// shared by three folders, about 5,000 level-1 titles under 3 dispositions.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/data_dictionary.h"
#include "core/dictionary_fields.h"
#include "core/fcb_table.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/rights.h"
#include "core/session.h"
#include "core/title_keys.h"
#include "lookups/document_number_pages.h"
#include "lookups/file_number_pages.h"
#include "lookups/old_series_pages.h"
#include "lookups/record_files.h"
#include "lookups/title_pages.h"
#include "lookups/visible_scan.h"

namespace {

using namespace brev;
using lookups::PageTable;

constexpr int kFolders = 50000;   // about 100,000 parts
constexpr int kDocuments = 100000;
constexpr int kPage = 20;
const char* const kDispositions[] = {"DES", "PER", "TRF"};

std::string Digits(int value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", width, value);
  return text;
}
std::string FolderNumber(int f) { return "F" + Digits(f, 6); }
std::string Registration(int d) { return "R" + Digits(d, 7); }

void Load() {
  using namespace core;
  for (int file : {lookups::kDocs, lookups::kFile}) {
    db_io_create(file, "");
    db_io_open(file, "");
  }
  int32_t internal = 0;
  db_io_transtart(MainConnection, 0);
  for (int f = 0; f < kFolders; ++f) {
    const bool withheld = (f / 10) % 10 == 9;
    const std::string title = "SUBJECT " + Digits(f % 5000, 4);
    const TitleKeys keys = MakeTitleKeys(title), second = MakeTitleKeys("TOPIC " + Digits(f % 7, 1));
    for (int p = 1; p <= 1 + f % 3; ++p) {
      ClearRecordBuffer(lookups::kFile);
      SetField(FILE_no, FolderNumber(f));
      SetField(FILE_part_no, Digits(p, 4));
      SetField(FILE_sec, withheld ? 2 : 0);
      SetField(FILE_internal_no, ++internal);
      SetField(FILE_old_series_no, "OS" + Digits(f / 3, 6));
      const std::string disposition = kDispositions[(f / 5000) % 3];
      for (const FieldDescriptor* d : {&FILE_disposition, &FILE_l1key_disposition, &FILE_l12key_disposition})
        SetField(*d, disposition);
      SetField(FILE_title1, title);
      SetField(FILE_title2, "TOPIC " + Digits(f % 7, 1));
      SetField(FILE_title_key1, keys.prefix);
      SetField(FILE_title_key2, second.prefix);
      SetField(FILE_l1key_title1, keys.normalised);
      SetField(FILE_l12key_title1, keys.normalised);
      SetField(FILE_l12key_title2, second.normalised.substr(0, 49));
      db_io_add(lookups::kFile);
    }
  }
  for (int d = 0; d < kDocuments; ++d) {
    ClearRecordBuffer(lookups::kDocs);
    SetField(DOCS_registration, Registration(d));
    SetField(DOCS_internal_no, d + 1);
    SetField(DOCS_on_file, std::string("N"));
    SetField(DOCS_sec, (d / 10) % 10 == 9 ? 2 : 0);
    db_io_add(lookups::kDocs);
  }
  db_io_tranend(MainConnection, 1);
}

// Seconds per call of `operation`, over enough repetitions.
double Seconds(const std::function<void()>& operation) {
  using clock = std::chrono::steady_clock;
  int repeats = 0;
  const auto start = clock::now();
  do {
    operation();
    ++repeats;
  } while (clock::now() - start < std::chrono::milliseconds(200));
  return std::chrono::duration<double>(clock::now() - start).count() / repeats;
}

// The floor: `reads` keyed reads of folders (or documents) on file near the position.
double Floor(int64_t reads, bool documents, int position) {
  return Seconds([&] {
    for (int64_t i = 0; i < reads; ++i) {
      const int at = (position + static_cast<int>(i)) % (documents ? kDocuments : kFolders);
      if (documents) {
        core::SetField(core::DOCS_registration, Registration(at));
        core::db_io_read(lookups::kDocs, 2, 0);
      } else {
        core::SetField(core::FILE_no, FolderNumber(at));
        core::SetField(core::FILE_part_no, std::string("0001"));
        core::db_io_read(lookups::kFile, 0, 0);
      }
    }
  });
}

struct Operation {
  std::string name;
  bool documents;
  std::function<void(int position)> run;
};

void Measure(const std::string& back_end) {
  const std::vector<Operation> operations = {
      {"folder page forward", false,
       [](int at) {
         PageTable page;
         page.Reset(lookups::kFileNumberLastColumn);
         lookups::FillFileNumbersForward(page, FolderNumber(at), "", kPage, kPage, false);
       }},
      {"folder page backward", false,
       [](int at) {
         PageTable page;
         page.Reset(lookups::kFileNumberLastColumn);
         lookups::FillFileNumbersBackward(page, FolderNumber(at), "", kPage, kPage);
       }},
      {"folder one-row scroll", false,
       [](int at) {
         PageTable page;
         page.Reset(lookups::kFileNumberLastColumn);
         lookups::FillFileNumbersForward(page, FolderNumber(at), "0001", 1, kPage, false);
       }},
      {"folder re-key", false,
       [](int at) {
         PageTable page;
         page.Reset(lookups::kFileNumberLastColumn);
         lookups::FillFileNumbersForward(page, FolderNumber(at).substr(0, 5), "", kPage, kPage, true);
       }},
      {"document page forward", true,
       [](int at) {
         PageTable page;
         page.Reset(lookups::kDocumentNumberLastColumn);
         lookups::FillDocumentsForward(page, Registration(at), kPage, kPage, false);
       }},
      {"document page backward", true,
       [](int at) {
         PageTable page;
         page.Reset(lookups::kDocumentNumberLastColumn);
         lookups::FillDocumentsBackward(page, Registration(at), kPage, kPage);
       }},
      {"document one-row scroll", true,
       [](int at) {
         PageTable page;
         page.Reset(lookups::kDocumentNumberLastColumn);
         lookups::FillDocumentsForward(page, Registration(at), 1, kPage, false);
       }},
      {"old series page", false,
       [](int at) {
         PageTable page;
         page.Reset(lookups::kOldSeriesLastColumn);
         lookups::FillOldSeriesForward(page, "OS" + Digits(at / 3, 6), 0, kPage, kPage);
       }},
      {"title level 1 first page + next + locate", false,
       [](int at) {
         lookups::TitleLists lists;
         lists.search.disposition = kDispositions[(at / 5000) % 3];
         lists.kind = 1;
         bool more = false;
         lists.FirstPage(kPage, more);
         lists.Forward(kPage, more);
         lists.Locate("SUBJECT " + Digits(at % 5000, 4), kPage, "");
       }},
      {"matched files page", false,
       [](int at) {
         lookups::TitleLists lists;
         lists.search.disposition = kDispositions[(at / 5000) % 3];
         lists.kind = lookups::PrepareTitleSearch(
             {"SUBJECT " + Digits(at % 5000, 4), "TOPIC " + Digits(at % 7, 1), "* Intentionally blank", ""}, 3,
             lists.search);
         bool full = false;
         lists.FirstPage(kPage, full);
       }},
  };
  std::printf("\n%s: operation, position: reads, time / floor (limit 2.0), time per read / start's (limit 1.25)\n",
              back_end.c_str());
  for (const Operation& operation : operations) {
    double start_per_read = 0;
    const int total = operation.documents ? kDocuments : kFolders;
    for (const auto& [where, position] : {std::pair{"start", 1}, {"middle", total / 2}, {"end", total - 40}}) {
      const int64_t before = lookups::RecordReads();
      operation.run(position);
      const int64_t reads = lookups::RecordReads() - before;
      const double seconds = Seconds([&] { operation.run(position); });
      const double floor = Floor(std::max<int64_t>(reads, 1), operation.documents, position);
      const double per_read = seconds / static_cast<double>(std::max<int64_t>(reads, 1));
      if (position == 1) start_per_read = per_read;
      std::printf("  %-42s %-6s %5lld reads  %5.2f  %5.2f\n", operation.name.c_str(), where,
                  static_cast<long long>(reads), seconds / floor, per_read / start_per_read);
    }
  }
}

// A fresh database in a temporary folder, the back end chosen by BREVWIN.INI.
void RunOn(bool server) {
  char pattern[] = "/tmp/lookups-bench-XXXXXX";
  const std::string folder = mkdtemp(pattern);
  if (server) {
    const char* env[] = {"BREVWIN_PG_HOST", "BREVWIN_PG_PORT", "BREVWIN_PG_USER", "BREVWIN_PG_DATABASE"};
    std::ofstream(folder + "/BREVWIN.INI") << "[DATABASE]\nRecordStore=PostgreSQL\nPgHost=" << std::getenv(env[0])
                                            << "\nPgPort=" << std::getenv(env[1]) << "\nPgDatabase="
                                            << std::getenv(env[3]) << "\nPgUser=" << std::getenv(env[2]) << "\n";
    setenv("BREVWIN_PROGRAM_DIR", folder.c_str(), 1);
  }
  for (int n = 0; n < core::kFcbCount; ++n) core::Fcb(n) = FileControlBlock{};
  core::InitFileCodes();
  core::InitDataDictionary();
  core::db_io_connect(1, core::MainConnection);
  core::db_io_setDirectory(core::MainConnection, folder, server ? "B" + Digits(getpid() % 100, 2) : "BEN");
  core::SecurityUnrestricted = false;
  core::AllowedSecurityList.bookmarks.push_back(1);
  core::AllowedSecurityList.codes.push_back("OPEN");
  Load();
  Measure(server ? "PostgreSQL" : "SQLite");
  core::db_io_appTerminate();
  std::filesystem::remove_all(folder);
  unsetenv("BREVWIN_PROGRAM_DIR");
}

void BM_LookupPages(benchmark::State& state) {
  for (auto _ : state) {
    RunOn(false);
    if (std::getenv("BREVWIN_PG_HOST") != nullptr) RunOn(true);
  }
}
BENCHMARK(BM_LookupPages)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
