// The lookup lists' page operations over 100,000 file folders, 100,000
// documents, 100,000 boxes, 100,000 spaces and 100,000 thesaurus terms, at
// the start, middle and end of their files, against a floor measured in the
// same run on the same files: one keyed io_read of the record library for
// each record the operation reads (listed, withheld passed over, looked back
// or ahead; a box also reads its other-content line; a category page counts
// its lines and two more). Prints each operation's ratio to its floor and
// the middle and end against the start, each beside its goal, and the first
// (cold) run's time against the floor beside the repeated runs'; every
// figure is a median of rounds that take start, middle and end in turn.
// SQLite always; the PostgreSQL server too when BREVWIN_PG_HOST names one
// (--benchmark_filter=SQLite or =PostgreSQL runs one back end).
//
// Folders: 1-3 parts, every tenth run of ten withheld, old series numbers
// shared by three folders, about 5,000 level-1 titles under 3 dispositions.
// Boxes: every tenth run of ten withheld, every other one with a line of
// other content. Spaces: 5 box types in 4 records centres. Terms: keywords,
// descriptors and forbidden terms, a scope-note continuation after every
// tenth. The free space search re-scans its selection for every page: its
// first and fiftieth pages each against their own floor.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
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
#include "lookups/box_number_pages.h"
#include "lookups/category_pages.h"
#include "lookups/document_number_pages.h"
#include "lookups/file_number_pages.h"
#include "lookups/free_space_pages.h"
#include "lookups/old_series_pages.h"
#include "core/record_files.h"
#include "lookups/space_number_pages.h"
#include "lookups/title_pages.h"
#include "lookups/visible_scan.h"
#include "pg_server.h"

namespace {

using namespace brev;
using lookups::PageTable;

constexpr int kFolders = 50000;   // about 100,000 parts
constexpr int kDocuments = 100000;
constexpr int kBoxes = 100000, kSpaces = 100000, kTerms = 100000;
constexpr int kBoxTypes = 5, kCentres = 4;
constexpr int kPage = 20;
const char* const kDispositions[] = {"DES", "PER", "TRF"};

std::string Digits(int value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", width, value);
  return text;
}
std::string FolderNumber(int f) { return "F" + Digits(f, 6); }
std::string Registration(int d) { return "R" + Digits(d, 7); }
std::string BoxNumber(int b) { return "B" + Digits(b, 6); }
std::string SpaceNumber(int s) { return "S" + Digits(s, 6); }
std::string Term(int t) { return "TERM " + Digits(t, 6); }
std::string TermType(int t) { return t % 3 == 0 ? "K" : t % 3 == 1 ? "D" : "F"; }
std::string BoxType(int s) { return "T" + Digits(s % kBoxTypes, 1); }
std::string Centre(int s) { return "CENTRE " + Digits((s / kBoxTypes) % kCentres, 1); }

// What an operation reads, for its floor.
enum class Records { Folders, Documents, Boxes, Spaces, Terms };

void Load() {
  using namespace core;
  for (RecordFile file : {kDocs, kFile, kBox, kCont, kSpce, kKwth}) {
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
      ClearRecordBuffer(kFile);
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
      db_io_add(kFile);
    }
  }
  for (int d = 0; d < kDocuments; ++d) {
    ClearRecordBuffer(kDocs);
    SetField(DOCS_registration, Registration(d));
    SetField(DOCS_internal_no, d + 1);
    SetField(DOCS_on_file, std::string("N"));
    SetField(DOCS_sec, (d / 10) % 10 == 9 ? 2 : 0);
    db_io_add(kDocs);
  }
  for (int b = 0; b < kBoxes; ++b) {
    ClearRecordBuffer(kBox);
    SetField(BOX_no, BoxNumber(b));
    SetField(BOX_description, "Box of records " + Digits(b, 6));
    SetField(BOX_internal_no, b + 1);
    SetField(BOX_sec, (b / 10) % 10 == 9 ? 2 : 0);
    db_io_add(kBox);
    if (b % 2 != 0) continue;
    ClearRecordBuffer(kCont);
    SetField(CONT_internal_no, b + 1);
    SetField(CONT_line_no, 1);
    SetField(CONT_text, std::string("Plans and photographs of the site"));
    db_io_add(kCont);
  }
  for (int sp = 0; sp < kSpaces; ++sp) {
    ClearRecordBuffer(kSpce);
    SetField(SPCE_no, SpaceNumber(sp));
    SetField(SPCE_box_type, BoxType(sp));
    SetField(SPCE_rc_code, Centre(sp));
    SetField(SPCE_capacity, 20);
    SetField(SPCE_space_left, (sp / (kBoxTypes * kCentres)) % 21);
    db_io_add(kSpce);
  }
  for (int t = 0; t < kTerms; ++t) {
    ClearRecordBuffer(kKwth);
    SetField(KWTH_kind, TermType(t));
    SetField(KWTH_term, Term(t));
    SetField(KWTH_term_no, t + 1);
    SetField(KWTH_category_code, "ID" + Digits(t, 6));
    db_io_add(kKwth);
    if (t % 10 != 0) continue;
    ClearRecordBuffer(kKwth);
    SetField(KWTH_kind, std::string("S"));
    SetField(KWTH_term, "\xFF" + Digits(t + 1, 6) + "000001" + std::string(37, ' '));
    db_io_add(kKwth);
  }
  db_io_tranend(MainConnection, 1);
}

// Seconds per call of `operation`, over repetitions that together take
// `window`. Each repetition starts with the connection's read-ahead given up
// (an empty transaction ends it, untimed), as an operation of a user's does:
// the rows a scan fetched ahead serve the same scan for 20 ms, so an
// operation repeated at once would find its end tests' rows already fetched
// by the repetition before, which a user's next key press never does.
double Seconds(const std::function<void()>& operation, std::chrono::milliseconds window) {
  using clock = std::chrono::steady_clock;
  clock::duration spent{};
  int repeats = 0;
  do {
    core::db_io_transtart(core::MainConnection, 0);
    core::db_io_tranend(core::MainConnection, 0);
    const auto start = clock::now();
    operation();
    spent += clock::now() - start;
    ++repeats;
  } while (spent < window);
  return std::chrono::duration<double>(spent).count() / repeats;
}

double Median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

int Total(Records records) {
  switch (records) {
    case Records::Folders: return kFolders;
    case Records::Documents: return kDocuments;
    case Records::Boxes: return kBoxes;
    case Records::Spaces: return kSpaces;
    case Records::Terms: return kTerms;
  }
  return 1;
}

// The floor: `reads` keyed reads of the operation's records on file near the
// position (a box and its other-content line).
double Floor(int64_t reads, Records records, int position, std::chrono::milliseconds window) {
  return Seconds([&] {
    for (int64_t i = 0; i < reads; ++i) {
      const int at = (position + static_cast<int>(i)) % Total(records);
      switch (records) {
        case Records::Documents:
          core::SetField(core::DOCS_registration, Registration(at));
          core::db_io_read(kDocs, 2, 0);
          break;
        case Records::Folders:
          core::SetField(core::FILE_no, FolderNumber(at));
          core::SetField(core::FILE_part_no, std::string("0001"));
          core::db_io_read(kFile, 0, 0);
          break;
        case Records::Boxes:
          core::SetField(core::BOX_no, BoxNumber(at));
          core::db_io_read(kBox, 0, 0);
          core::SetField(core::CONT_internal_no, std::string(Digits(at + 1, 8)));
          core::SetField(core::CONT_line_no, std::string("001"));
          core::db_io_read(kCont, 0, 0);
          break;
        case Records::Spaces:
          core::SetField(core::SPCE_no, SpaceNumber(at));
          core::db_io_read(kSpce, 0, 0);
          break;
        case Records::Terms:
          core::SetField(core::KWTH_kind, TermType(at));
          core::SetField(core::KWTH_term, Term(at));
          core::db_io_read(kKwth, 0, 0);
          break;
      }
    }
  }, window);
}

struct Operation {
  std::string name;
  Records records;
  std::function<void(int position)> run;
  // Reads of the floor when not those the operation counts.
  int64_t fixed_reads = 0;
};

// The first space of the free space page `page` (from 1) of a selection.
std::string FreeSpacePageStart(const std::string& type, const std::string& centre, int page) {
  std::string start;
  int passed = 0;
  lookups::ScanFreeSpaces(type, centre, [&] {
    if (passed++ < (page - 1) * (kPage - 1)) return true;
    start = core::FieldText(core::SPCE_no);
    return false;
  });
  return start;
}

// One position of an operation in its file: the reads its first run
// counted, that run's time, and each round's time of the operation and of
// its floor.
struct Position {
  Position(const char* where, int at) : where(where), at(at) {}
  const char* where;
  int at;
  int64_t reads = 1;
  double cold = 0;
  std::vector<double> seconds, floor;
};

// Each figure is the median over kRounds rounds of a ratio taken within one
// round. A round times the operation and its floor at the start, middle and
// end in turn, beginning at another position each round, so that a change of
// the machine's load or of the server's caches falls on the three alike; the
// ratio against the start compares positions timed in the same round.
// Before the rounds each position gets the same warm-up (its first run and
// one window of operation and floor).
constexpr int kRounds = 21;
constexpr auto kWindow = std::chrono::milliseconds(20);

void Measure(const std::string& back_end) {
  const auto free_space_page = [](int page) {
    return [page](int at) {
      const std::string type = BoxType(at), centre = Centre(at);
      const std::string start = page == 1 ? "" : FreeSpacePageStart(type, centre, page);
      PageTable table;
      lookups::FillFreeSpacePage(table, type, centre, start, page == 1, kPage);
    };
  };
  const std::vector<Operation> operations = {
      {"folder page forward", Records::Folders,
       [](int at) {
         PageTable page;
         page.Reset(lookups::kFileNumberLastColumn);
         lookups::FillFileNumbersForward(page, FolderNumber(at), "", kPage, kPage, false);
       }},
      {"folder page backward", Records::Folders,
       [](int at) {
         PageTable page;
         page.Reset(lookups::kFileNumberLastColumn);
         lookups::FillFileNumbersBackward(page, FolderNumber(at), "", kPage, kPage);
       }},
      {"folder one-row scroll", Records::Folders,
       [](int at) {
         PageTable page;
         page.Reset(lookups::kFileNumberLastColumn);
         lookups::FillFileNumbersForward(page, FolderNumber(at), "0001", 1, kPage, false);
       }},
      {"folder re-key", Records::Folders,
       [](int at) {
         PageTable page;
         page.Reset(lookups::kFileNumberLastColumn);
         lookups::FillFileNumbersForward(page, FolderNumber(at).substr(0, 5), "", kPage, kPage, true);
       }},
      {"document page forward", Records::Documents,
       [](int at) {
         PageTable page;
         page.Reset(lookups::kDocumentNumberLastColumn);
         lookups::FillDocumentsForward(page, Registration(at), kPage, kPage, false);
       }},
      {"document page backward", Records::Documents,
       [](int at) {
         PageTable page;
         page.Reset(lookups::kDocumentNumberLastColumn);
         lookups::FillDocumentsBackward(page, Registration(at), kPage, kPage);
       }},
      {"document one-row scroll", Records::Documents,
       [](int at) {
         PageTable page;
         page.Reset(lookups::kDocumentNumberLastColumn);
         lookups::FillDocumentsForward(page, Registration(at), 1, kPage, false);
       }},
      {"old series page", Records::Folders,
       [](int at) {
         PageTable page;
         page.Reset(lookups::kOldSeriesLastColumn);
         lookups::FillOldSeriesForward(page, "OS" + Digits(at / 3, 6), 0, kPage, kPage);
       }},
      {"title level 1 first page + next + locate", Records::Folders,
       [](int at) {
         lookups::TitleLists lists;
         lists.search.disposition = kDispositions[(at / 5000) % 3];
         lists.kind = 1;
         bool more = false;
         lists.FirstPage(kPage, more);
         lists.Forward(kPage, more);
         lists.Locate("SUBJECT " + Digits(at % 5000, 4), kPage, "");
       }},
      {"matched files page", Records::Folders,
       [](int at) {
         lookups::TitleLists lists;
         lists.search.disposition = kDispositions[(at / 5000) % 3];
         lists.kind = lookups::PrepareTitleSearch(
             {"SUBJECT " + Digits(at % 5000, 4), "TOPIC " + Digits(at % 7, 1), "* Intentionally blank", ""}, 3,
             lists.search);
         bool full = false;
         lists.FirstPage(kPage, full);
       }},
      {"box page forward", Records::Boxes,
       [](int at) {
         PageTable page;
         page.Reset(lookups::kBoxNumberLastColumn);
         core::BoxContentTexts contents;
         lookups::FillBoxesForward(page, BoxNumber(at), kPage, kPage, false, contents);
       }},
      {"box one-row scroll", Records::Boxes,
       [](int at) {
         PageTable page;
         page.Reset(lookups::kBoxNumberLastColumn);
         core::BoxContentTexts contents;
         lookups::FillBoxesForward(page, BoxNumber(at), 1, kPage, false, contents);
       }},
      {"space page forward", Records::Spaces,
       [](int at) {
         PageTable page;
         page.Reset(lookups::kSpaceNumberLastColumn);
         lookups::FillSpacesForward(page, SpaceNumber(at), kPage, kPage, false);
       }},
      {"category page (all types)", Records::Terms,
       [](int at) { lookups::FillCategoryPage(' ', true, false, {Term(at), 0}, kPage); }, kPage + 2},
      {"category locate (keywords)", Records::Terms,
       [](int at) { lookups::FillCategoryPage('K', true, true, {Term(at - at % 3), 0}, kPage); }, kPage + 2},
      {"free space first page", Records::Spaces, free_space_page(1)},
      {"free space page 50", Records::Spaces, free_space_page(50)},
  };
  constexpr double kFloorGoal = 2.0, kStartGoal = 1.25;
  std::printf("\n%s: operation, position: reads; first (cold) run's time / floor; time / floor (goal %.2f); "
              "time per read / start's (goal %.2f); medians of %d rounds\n",
              back_end.c_str(), kFloorGoal, kStartGoal, kRounds);
  auto mark = [](double ratio, double goal) { return ratio <= goal ? "met " : "MISS"; };
  for (const Operation& operation : operations) {
    const int total = Total(operation.records);
    std::vector<Position> positions = {{"start", 1}, {"middle", total / 2}, {"end", total - 40}};
    for (Position& p : positions) {  // the first run: cold, and it counts the reads
      const int64_t before = lookups::RecordReads();
      const auto cold_start = std::chrono::steady_clock::now();
      operation.run(p.at);
      p.cold = std::chrono::duration<double>(std::chrono::steady_clock::now() - cold_start).count();
      p.reads = std::max<int64_t>(operation.fixed_reads > 0 ? operation.fixed_reads : lookups::RecordReads() - before, 1);
    }
    const auto time = [&](Position& p) {
      p.seconds.push_back(Seconds([&] { operation.run(p.at); }, kWindow));
      p.floor.push_back(Floor(p.reads, operation.records, p.at, kWindow));
    };
    for (Position& p : positions) time(p);  // the same warm-up for each position
    for (Position& p : positions) p.seconds.clear(), p.floor.clear();
    for (size_t round = 0; round < size_t{kRounds}; ++round)
      for (size_t i = 0; i < positions.size(); ++i) time(positions[(round + i) % positions.size()]);
    const Position& start = positions.front();
    for (const Position& p : positions) {
      std::vector<double> to_floor, to_start;
      for (size_t round = 0; round < size_t{kRounds}; ++round) {
        to_floor.push_back(p.seconds[round] / p.floor[round]);
        to_start.push_back(p.seconds[round] / static_cast<double>(p.reads) /
                           (start.seconds[round] / static_cast<double>(start.reads)));
      }
      const double ratio = Median(to_floor), against_start = Median(to_start);
      std::printf("  %-42s %-6s %5lld reads  cold %6.2f  %5.2f / %.2f %s  %5.2f / %.2f %s\n", operation.name.c_str(),
                  p.where, static_cast<long long>(p.reads), p.cold / Median(p.floor), ratio, kFloorGoal,
                  mark(ratio, kFloorGoal), against_start, kStartGoal, mark(against_start, kStartGoal));
    }
    std::fflush(stdout);
  }
}

// A fresh database in a temporary folder, the back end chosen by BREVWIN.INI.
void RunOn(bool server) {
  char pattern[] = "/tmp/lookups-bench-XXXXXX";
  const std::string folder = mkdtemp(pattern);
  // On the server, a database of the run's own, dropped at the end: the
  // tables of 500,000 records are not left behind on a shared server.
  const std::string database = "lookups_bench_" + std::to_string(getpid());
  if (server) {
    if (!bench::ServerCommand("CREATE DATABASE " + database)) return;
    std::ofstream(folder + "/BREVWIN.INI") << "[DATABASE]\nRecordStore=PostgreSQL\nPgHost="
                                            << bench::Env("BREVWIN_PG_HOST") << "\nPgPort="
                                            << bench::Env("BREVWIN_PG_PORT") << "\nPgDatabase=" << database
                                            << "\nPgUser=" << bench::Env("BREVWIN_PG_USER") << "\n";
    setenv("BREVWIN_PROGRAM_DIR", folder.c_str(), 1);
  }
  for (int n = 0; n < core::kFcbCount; ++n) core::Fcb(layouts::RecordFileNumbered(n)) = FileControlBlock{};
  core::InitFileCodes();
  core::InitDataDictionary();
  core::db_io_connect(1, core::MainConnection);
  core::db_io_setDirectory(core::MainConnection, folder, server ? "B" + Digits(getpid() % 100, 2) : "BEN");
  core::SecurityUnrestricted = false;
  core::AllowedSecurityList.bookmarks.push_back(1);
  core::AllowedSecurityList.codes.push_back("OPEN");
  Load();
  // A server's tables in use have been vacuumed and analysed (by its
  // autovacuum, long before); left to it here, it would do so while the
  // operations are timed, and the first reads of a page would set its rows'
  // hint bits.
  if (server) bench::ServerCommand("VACUUM ANALYZE", database);
  Measure(server ? "PostgreSQL" : "SQLite");
  core::db_io_appTerminate();
  std::filesystem::remove_all(folder);
  unsetenv("BREVWIN_PROGRAM_DIR");
  if (server) bench::ServerCommand("DROP DATABASE IF EXISTS " + database + " WITH (FORCE)");
}

// One benchmark per back end, so that --benchmark_filter can choose one.
void BM_LookupPagesSQLite(benchmark::State& state) {
  for (auto _ : state) RunOn(false);
}
BENCHMARK(BM_LookupPagesSQLite)->Iterations(1)->Unit(benchmark::kSecond);

void BM_LookupPagesPostgreSQL(benchmark::State& state) {
  for (auto _ : state)
    if (brev::bench::Pg_Figures_Wanted()) RunOn(true);
}
BENCHMARK(BM_LookupPagesPostgreSQL)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
