// What a workstation pays for sharing its records: the first-run workload,
// timed on a SQLite data folder and on the PostgreSQL server in one run. Each
// run is a new session, as a workstation's first run is:
//   sign-on reads  the user's record, the list of databases, the chosen
//                  database's configuration record, the sign-on lock
//   search         a keyword search over the GENERAL sample database (its
//                  word index through the index library) and the reads of
//                  the folders it finds, one keyed read each
//
//   first_run_bench [--runs 20]
//
// The sample is made for each back end as the installation makes it. The
// server is the one BREVWIN_PG_HOST, _PORT, _USER and _DATABASE name (the
// tests' variables), in a database of its own; without them only SQLite runs.
#include <libpq-fe.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "brantel32/brantel32.h"
#include "child_process.h"
#include "pg_server.h"
#include "recordio/recordio.h"
#include "sample_database.h"
#include "sample_text.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using brev::bench::Env;
using brev::bench::ServerCommand;

// A block on the session's connection for a file code, open.
struct File {
  FileControlBlock block{};
  File(short handle, const char* code) {
    std::memset(block.file_code, ' ', 4);
    std::memcpy(block.file_code, code, std::strlen(code));
    block.connection = handle;
    std::memset(block.record, ' ', sizeof block.record);
    status = io_open(&block, "");
  }
  ~File() { io_close(&block); }
  void Key(int offset, const std::string& text) { std::memcpy(block.record + offset, text.data(), text.size()); }
  std::string Text(int offset, int length) const { return std::string(block.record + offset, length); }
  short status;
};

int Number(const std::string& text) { return std::atoi(text.c_str()); }

// An internal number in the form the sample's folders hold it.
std::string NumberLike(const std::string& sample, int32_t number) {
  std::string digits = std::to_string(number);
  if (digits.size() >= sample.size()) return digits;
  const std::string pad(sample.size() - digits.size(), sample.front() == '0' ? '0' : ' ');
  return sample.front() == ' ' || sample.front() == '0' ? pad + digits : digits + pad;
}

struct Times {
  double sign_on_ms = 0, search_ms = 0;
  long hits = 0, read = 0;
  bool ok = true;
};

// One first run; its times are added to `times`.
void FirstRun(const std::string& data, const std::string& word, Times& times) {
  const auto start = Clock::now();
  short handle = 0;
  times.ok = io_connect(1, &handle) == IO_OK && io_setDirectory(handle, data.c_str(), "STD") == IO_OK && times.ok;
  {
    File uid(handle, "UID");
    uid.Key(0, "OFFICER");
    times.ok = uid.status == IO_OK && io_read(&uid.block, 0, 0) == IO_OK && times.ok;
    File db(handle, "DB");
    if (io_start(&db.block, 0, 0, 1) == IO_OK)
      while (io_next(&db.block, 0) == IO_OK) {
      }
    io_endstart(&db.block);
  }
  times.ok = io_setDirectory(handle, (data + "/general").c_str(), "GEN") == IO_OK && times.ok;
  File conf(handle, "CONF");
  conf.Key(0, "C00");
  times.ok = conf.status == IO_OK && io_read(&conf.block, 0, 0) == IO_OK && times.ok;
  File picking_list(handle, "PL");
  times.ok = io_TestAndSet(&picking_list.block, "OFFICER") == IO_OK && times.ok;
  const auto signed_on = Clock::now();

  File matr(handle, "MATR"), words(handle, "WORD"), thes(handle, "THES"), folders(handle, "FILE");
  times.ok = index_open(&matr.block, &words.block, &thes.block) == 0 && times.ok;
  auto yes = [&](int offset) -> short { return conf.Text(offset, 1) == "Y" ? 1 : 0; };
  index_option(yes(866), yes(869), static_cast<short>(Number(conf.Text(868, 1))), yes(870));
  index_start(Number(conf.Text(51, 8)));
  std::vector<char> query(word.begin(), word.end());
  query.push_back('\0');
  index_search(query.data(), 0, 0);
  int32_t estimate = 0;
  index_estimate(&estimate);
  std::vector<int32_t> hits;
  for (int32_t record = 0; index_next(&record) == 0 && record > 0;) hits.push_back(record);
  // The folders found, each by its internal number (key 2).
  std::string sample;
  if (io_start(&folders.block, 2, 0, 1) == IO_OK && io_next(&folders.block, 2) == IO_OK) sample = folders.Text(84, 8);
  io_endstart(&folders.block);
  for (int32_t hit : hits) {
    folders.Key(84, NumberLike(sample.empty() ? std::string(8, '0') : sample, hit));
    if (io_read(&folders.block, 2, 0) == IO_OK) ++times.read;
  }
  index_close();
  times.hits += static_cast<long>(hits.size());
  times.ok = estimate == static_cast<int32_t>(hits.size()) && times.ok;
  const auto searched = Clock::now();
  times.sign_on_ms += std::chrono::duration<double, std::milli>(signed_on - start).count();
  times.search_ms += std::chrono::duration<double, std::milli>(searched - signed_on).count();
}

// Runs `body` in a child process that ends its sessions; its exit status.
template <typename Body>
int InChild(Body body) {
  return brev::bench::Wait(brev::bench::Child([&] {
    const int status = body();
    io_appTerminate();
    return status;
  }));
}

// One back end: the sample made, then `runs` first runs; false when a step failed.
bool RunBackEnd(const std::string& backend, int runs, Times& times) {
  char pattern[] = "/tmp/first-run-bench-XXXXXX";
  const fs::path root = mkdtemp(pattern);
  const fs::path program = root / "program";
  fs::create_directories(program);
  std::string database;
  {
    std::ofstream ini(program / "BREVWIN.INI");
    ini << "[DATABASE]\nDbType=2\n";
    if (backend == "PostgreSQL") {
      database = "brevfirstrun_" + std::to_string(getpid());
      if (!ServerCommand("CREATE DATABASE " + database)) return false;
      ini << "RecordStore=PostgreSQL\nPgHost=" << Env("BREVWIN_PG_HOST") << "\nPgPort=" << Env("BREVWIN_PG_PORT")
          << "\nPgDatabase=" << database << "\nPgUser=" << Env("BREVWIN_PG_USER") << "\n";
    }
  }
  setenv("BREVWIN_PROGRAM_DIR", program.c_str(), 1);
  fs::current_path(program);
  bool ok = InChild([&] {
              brev::sample::CreateSampleData({.data_root = root.string(), .seed = 20260101});
              return 0;
            }) == 0;
  const fs::path results = root / "times";
  const std::string word(brev::sample::TitleSubjects()[0].substr(0, brev::sample::TitleSubjects()[0].find(' ')));
  ok = ok && InChild([&] {
         Times mine;
         for (int run = 0; run < runs; ++run) {
           FirstRun((root / "data").string(), word, mine);
           io_appTerminate();  // the next run is a new session
         }
         std::ofstream(results) << mine.sign_on_ms << " " << mine.search_ms << " " << mine.hits << " " << mine.read
                                << " " << mine.ok << "\n";
         return mine.ok ? 0 : 1;
       }) == 0;
  std::ifstream(results) >> times.sign_on_ms >> times.search_ms >> times.hits >> times.read >> times.ok;
  if (!database.empty()) ServerCommand("DROP DATABASE IF EXISTS " + database + " WITH (FORCE)");
  fs::current_path("/");
  fs::remove_all(root);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 20;
  for (int i = 1; i + 1 < argc; i += 2)
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
  std::vector<std::string> backends{"SQLite"};
  if (brev::bench::Pg_Figures_Wanted()) backends.push_back("PostgreSQL");
  std::printf("first run, %d runs per back end; mean ms per run\n", runs);
  std::vector<Times> all;
  bool right = true;
  for (const auto& backend : backends) {
    Times times;
    const bool ok = RunBackEnd(backend, runs, times);
    right = right && ok;
    std::printf("%-10s sign-on %8.2f  search + reads %8.2f  total %8.2f  (hits %ld, folders read %ld)%s\n",
                backend.c_str(), times.sign_on_ms / runs, times.search_ms / runs,
                (times.sign_on_ms + times.search_ms) / runs, times.hits / runs, times.read / runs,
                ok ? "" : "  FAILED");
    all.push_back(times);
  }
  if (all.size() == 2) {
    auto ratio = [](double server, double local) { return local > 0 ? server / local : 0.0; };
    std::printf("PostgreSQL / SQLite: sign-on %.2fx, search + reads %.2fx, total %.2fx\n",
                ratio(all[1].sign_on_ms, all[0].sign_on_ms), ratio(all[1].search_ms, all[0].search_ms),
                ratio(all[1].sign_on_ms + all[1].search_ms, all[0].sign_on_ms + all[0].search_ms));
  }
  return right ? 0 : 1;
}
