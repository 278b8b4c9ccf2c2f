// The matched documents list over 100,000 documents holding one word, one
// in ten rewritten after indexing so that the re-check drops it, against a
// floor measured in the same run: index_next over every hit with the read
// of its DOCS record. Prints each reach's ratio to the floor:
// - the walk without a window, every page (limit 1.5);
// - the same under the user's grants with a date criterion in force (2.0);
// - sal0 offscreen, opened as a words search does and paged to the end (3.0),
//   with what the user waits for: its opening and each page turned after it;
// and the in-memory record sort on 100,000 256-byte records against
// std::sort of the same records (1.5). The program runs offscreen on the
// sample database, GENERAL holding the documents: on SQLite, then on
// PostgreSQL when BREVWIN_PG_HOST (with _PORT and _USER; _DATABASE names the
// one to connect to for making the run's own) names a server. Each back end
// runs in a process of its own.
//
// The floor and the two walks run three times in turn, and each of their
// figures is the median of its runs. Each figure is printed with its seconds,
// the ratio of the process's CPU time and, where the machine counts them, of
// the instructions run (the same work, whatever the machine's load); the sort
// with the page faults each side takes. BREV_BENCH_RECORDS sets another number
// of documents.
#include <sys/resource.h>
#include <unistd.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/result_handoff.h"
#include "core/field_at.h"
#include "core/raw_date.h"
#include "core/rights.h"
#include "profile/profile.h"
#include "recordio/recordio_config.h"
#include "forms/view_controls.h"
#include "global_search_fixture.h"
#include "child_process.h"
#include "pg_server.h"
#include "record_stores_on_server.h"
#include "program_bench.h"
#include "results/list_labels.h"
#include "results/list_records.h"
#include "results/page_walk.h"
#include "sort/sort.h"
#include "testsupport/temp_dir.h"

namespace {

using namespace brev;

constexpr int16_t kRowsPerPage = 20;
constexpr int kRuns = 3;  // of the floor and the walks

// One measured piece of work: its seconds and user-space instructions.
struct Phase {
  double seconds = 0;
  double cpu_seconds = 0;  // user and system time of the process: less moved by other programs' load
  long long instructions = -1;
  long minor_faults = 0;
};

rusage Usage() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage;
}

double CpuSeconds(const rusage& usage) {
  auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Under valgrind --tool=callgrind --collect-atstart=no, each piece of work
// is counted alone and dumped under its name.
Phase Measured(const char* name, const std::function<void()>& operation) {
  static bench::InstructionCount counter;
  Phase phase;
  const rusage before = Usage();
  CALLGRIND_TOGGLE_COLLECT;
  phase.instructions = counter.Of([&] { phase.seconds = bench::Seconds(operation); });
  CALLGRIND_TOGGLE_COLLECT;
  CALLGRIND_DUMP_STATS_AT(name);
  (void)name;
  const rusage after = Usage();
  phase.cpu_seconds = CpuSeconds(after) - CpuSeconds(before);
  phase.minor_faults = after.ru_minflt - before.ru_minflt;
  return phase;
}

// The median of several runs of the same work, each of its figures apart:
// a single run is at the mercy of whatever else the machine is doing.
Phase Median(std::vector<Phase> runs) {
  auto middle = [&](auto figure) {
    std::sort(runs.begin(), runs.end(), [&](const Phase& a, const Phase& b) { return figure(a) < figure(b); });
    return figure(runs[runs.size() / 2]);
  };
  Phase phase;
  phase.seconds = middle([](const Phase& p) { return p.seconds; });
  phase.cpu_seconds = middle([](const Phase& p) { return p.cpu_seconds; });
  phase.instructions = middle([](const Phase& p) { return p.instructions; });
  phase.minor_faults = middle([](const Phase& p) { return p.minor_faults; });
  return phase;
}

// "  name  ratio (limit L)  seconds, instructions ratio" against the floor.
void PrintReach(const char* name, const Phase& reach, const Phase& floor, double limit) {
  std::printf("  %-30s %5.2f (limit %.1f)   %.2f s; CPU time %.2fx the floor's", name, reach.seconds / floor.seconds,
              limit, reach.seconds, reach.cpu_seconds / floor.cpu_seconds);
  if (reach.instructions > 0 && floor.instructions > 0)
    std::printf(", instructions %.2fx the floor's", static_cast<double>(reach.instructions) / floor.instructions);
  std::printf("\n");
}

// The window's waits in milliseconds: its opening with the first page, and
// the median and slowest of the pages turned after it.
void PrintPageWaits(double opening_seconds, std::vector<double> next_page_seconds) {
  std::printf("  sal0 opening with its first page %.1f ms", opening_seconds * 1e3);
  if (!next_page_seconds.empty()) {
    std::sort(next_page_seconds.begin(), next_page_seconds.end());
    std::printf("; each next page: median %.2f ms, slowest %.1f ms", next_page_seconds[next_page_seconds.size() / 2] * 1e3,
                next_page_seconds.back() * 1e3);
  }
  std::printf("\n");
}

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
      app::testing::AddRecord(kDocs, {{core::DOCS_registration, "W" + std::to_string(n)},
                                      {core::DOCS_internal_no, int32_t{300000 + n}},
                                      {core::DOCS_on_file, std::string("N")},
                                      {core::DOCS_abstract, std::string("wombat")},
                                      {core::DOCS_author, std::string("Smith S")},
                                      {core::DOCS_date, core::Date{2024, 1, 1}},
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
    auto floor_run = [&] {
      hits = 0;
      for (int32_t number = 0; results::NextIndexHit(number); ++hits)
        results::ReadListRecord(results::ListKind::Documents, number);
    };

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
    results::ListLabels dated = labels;
    dated.captions["date_from"] = core::FormatShortDate({2023, 1, 1});
    dated.captions["date_to"] = core::FormatShortDate({2025, 12, 31});
    // The floor and the two walks in turn, so that a slow spell of the
    // machine falls on each alike; each figure is the median of its runs.
    std::vector<Phase> floors, walks, restricted_walks;
    int32_t walked = 0;
    for (int run = 0; run < kRuns; ++run) {
      floors.push_back(Measured("floor", floor_run));
      const bool unrestricted = core::SecurityUnrestricted;
      core::SecurityUnrestricted = true;
      walks.push_back(Measured("walk", [&] { walk_every_page(labels); }));
      walked = listed;
      core::SecurityUnrestricted = unrestricted;
      restricted_walks.push_back(Measured("restricted", [&] { walk_every_page(dated); }));
    }
    const Phase floor = Median(floors), walk = Median(walks), restricted = Median(restricted_walks);

    // sal0 as a words search opens it, paged to its end.
    auto& caller = forms::Load<app::testing::DoubleForm>("sak0");
    int pages = 0, window_rows = 0;
    // What the user waits for: the window opening with its first page, then each Next.
    double opening_seconds = 0;
    std::vector<double> next_page_seconds;
    const Phase window = Measured("sal0", [&] {
      opening_seconds = bench::Seconds([&] {
        app::HandOffToResultList(caller, "sal0",
                                 {{"DoRestriction", "N", std::nullopt}, {"SortField", "0", std::nullopt},
                                  {"Ascending", "-1", std::nullopt}, {"parent", "W", std::nullopt}},
                                 "Search result");
        h_.Process();
      });
      forms::Form* list = forms::Forms().FindByName("sal0");
      if (list == nullptr) return;
      auto& view = static_cast<forms::ListView&>(h_.Find(*list, "lsvTable"));
      for (pages = 1, window_rows = view.ItemCount(); h_.Find(*list, "Nxt").Enabled(); ++pages) {
        next_page_seconds.push_back(bench::Seconds([&] { h_.Click(*list, "Nxt"); }));
        window_rows += view.ItemCount();
      }
    });

    std::printf("%d hits, %d listed (%d under the grants and dates, %d on the window's %d pages); floor %.2f s\n",
                hits, walked, listed, window_rows, pages, floor.seconds);
    PrintReach("walk of every page", walk, floor, 1.5);
    PrintReach("restricted, date criterion", restricted, floor, 2.0);
    PrintReach("sal0 paged to the end", window, floor, 3.0);
    PrintPageWaits(opening_seconds, next_page_seconds);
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
    const Phase stand_in = Measured("sort", [&] {
      sort_begin(kLength, -1);
      for (const std::string& record : records) sort_release(record.data(), kLength);
      while (sort_return(buffer.data(), kLength) != 0) ++taken;
      sort_end();
    });
    const Phase floor = Measured("sort floor", [&] {
      std::vector<std::string> copy = records;
      std::sort(copy.begin(), copy.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
          return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
      });
      for (const std::string& record : copy) buffer.assign(record);
    });
    std::printf("  sort floor: std::sort of %zu records %.3f s, %ld page faults\n", taken, floor.seconds,
                floor.minor_faults);
    PrintReach("record sort (stand-in)", stand_in, floor, 1.5);
    std::printf("  (stand-in: %ld page faults)\n", stand_in.minor_faults);
  }
};

using bench::ServerCommand;

// The record library's stores on the server, in `database`; every other
// setting as the installation's BREVWIN.INI has it.
void RecordStoresOnServer(const std::string& database) {
  bench::RecordStoresOnServer(database, [](std::string_view section, std::string_view key, std::string_view fallback) {
    char value[512];
    const std::string s(section), k(key), f(fallback);
    const uint32_t n = GetPrivateProfileString(s.c_str(), k.c_str(), f.c_str(), value, sizeof value, "BREVWIN.INI");
    return std::string(value, n);
  });
}

// The whole measurement on one back end, in a child process (the program's
// forms and sessions are the process's own); its exit status.
int RunBackEnd(bool server) {
  const std::string database = "brevresultlist_" + std::to_string(getpid());
  if (server && !ServerCommand("CREATE DATABASE " + database)) return 1;
  const int result = bench::Wait(bench::Child([&] {
    if (server) RecordStoresOnServer(database);
    std::printf("%s\n", server ? "PostgreSQL" : "SQLite");
    int measured = 0;
    {
      ListBench bench;
      measured = bench.Measure();
    }
    // The child ends without the exit handlers: the sample and session folders go now.
    testsupport::RemoveFoldersOfThisProcess();
    return measured;
  }));
  if (server) ServerCommand("DROP DATABASE IF EXISTS " + database + " WITH (FORCE)");
  return result;
}

}  // namespace

int main() {
  int result = RunBackEnd(false);
  if (brev::bench::Pg_Figures_Wanted()) result |= RunBackEnd(true);
  return result;
}
