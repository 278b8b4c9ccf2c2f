// Keyed reads and sequential scans of 100,000 folder-like records through the
// record library, against the same reads done directly with SQLite
// statements on the same table (the floor). Prints the ratio of each.
// With BREVWIN_PG_HOST/PORT/USER/DATABASE set, the same again on the
// PostgreSQL back end (in a database of its own) against direct libpq
// statements.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "pg_server.h"
#include "recordio/recordio.h"
#include "recordio/recordio_config.h"

namespace {

using brev::layouts::ColumnLayout;
using brev::layouts::FieldType;
using brev::layouts::FileLayout;
using brev::layouts::KeyLayout;
using brev::layouts::KeySegment;

// Setup loads generated records through the library into a SQLite folder, then opens a second,
// direct connection on the same database file. PgSetup does the same on a server when one is
// wanted. The benchmark bodies read by either road with the same random seed and the same checks,
// so their times can be compared. RatioReporter keeps the times by benchmark name, and main has it
// print the quotients after the run. Setup has to come before PgSetup, which replaces the
// library's setting reader and with it the choice of store.
constexpr int kRecords = 100000;

// Folder number (20) + part (4) unique; title line 1 (60) not unique.
constexpr std::array kKey0{KeySegment{0, 20}, KeySegment{20, 4}};
constexpr std::array kKey1{KeySegment{24, 60}};
// Key 0 is the one the reads and scans go by. Its 24 bytes are the start of the record, so the
// bytes from KeyBytes can be copied to the front of block.record as they are.
constexpr std::array kKeys{KeyLayout{0, true, kKey0}, KeyLayout{1, false, kKey1}};
constexpr std::array kColumns{
    ColumnLayout{"file_no", 0, 20, FieldType::Text},      ColumnLayout{"file_part", 20, 4, FieldType::Number},
    ColumnLayout{"file_title", 24, 60, FieldType::Text, 4}, ColumnLayout{"file_created", 264, 4, FieldType::Date},
    ColumnLayout{"file_closed", 268, 4, FieldType::Date}, ColumnLayout{"file_ao", 272, 10, FieldType::Text},
    ColumnLayout{"file_security", 282, 6, FieldType::Number}, ColumnLayout{"file_notes", 300, 200, FieldType::Text},
};
constexpr FileLayout kFile{13, "FILE", "file", kColumns, kKeys};

std::string g_folder;
short g_handle = 0;
// LoadFolder leaves this block open on the filled file, and the SQLite-backed library benchmarks
// go on reading through it.
FileControlBlock g_block{};
sqlite3* g_db = nullptr;

// Spreads the numbers so that records are not added in key order. 7919 shares no factor with
// 100,000, so the indexes 0 to 99,999 give 100,000 different numbers, and the product stays below
// the int limit. For example, 13 gives 102,947, which becomes F00002947.
std::string Number(int i) {
  char text[32];
  std::snprintf(text, sizeof text, "F%08d", (i * 7919) % kRecords);
  return text;
}

// The blanks come first because the fields below are shorter than their columns and rely on them
// as padding. Titles repeat after 5,000 records, so 20 records share each one, which key 1 allows.
void Fill(FileControlBlock& block, int i) {
  std::memset(block.record, ' ', sizeof block.record);
  std::string number = Number(i);
  std::memcpy(block.record, number.data(), number.size());
  std::memcpy(block.record + 20, "0001", 4);
  std::string title = "Title of folder " + std::to_string(i % 5000);
  std::memcpy(block.record + 24, title.data(), title.size());
  // The date is four binary bytes, not digits. Record 123 gets 20, 23, 4, 12. The last byte stops
  // at 28, so the day exists in every month.
  const char date[4] = {20, static_cast<char>(i % 100), static_cast<char>(1 + i % 12), static_cast<char>(1 + i % 28)};
  std::memcpy(block.record + 264, date, 4);
  std::memcpy(block.record + 282, "000012", 6);
}

// The bytes of key 0 of the record Fill writes for a folder number.
std::string KeyBytes(const std::string& number) {
  // The padding must match what Fill leaves behind the number: F00002947, eleven blanks, then
  // 0001, 24 bytes in all.
  std::string key = number;
  key.resize(20, ' ');
  return key + "0001";
}

// Makes the file in a new temporary folder and adds every record to it in
// one transaction.
std::string LoadFolder(const char* pattern, short* handle, FileControlBlock& block) {
  std::string folder = pattern;
  // mkdtemp writes the chosen name over the X's in place, so it needs the string's own writable
  // buffer and not the literal.
  folder = mkdtemp(folder.data());
  io_connect(1, handle);
  io_setDirectory(*handle, folder.c_str(), "std");
  std::memcpy(block.file_code, "FILE", 4);
  block.connection = *handle;
  if (io_create(&block, "") != IO_OK) std::abort();
  // One transaction spares a commit for each of the 100,000 adds.
  io_transtart(*handle, 0);
  for (int i = 0; i < kRecords; ++i) {
    Fill(block, i);
    if (io_add(&block) != IO_OK) std::abort();
  }
  io_tranend(*handle, 1);
  return folder;
}

// Random keyed reads, and full scans by key 0, through the library.
void LibraryKeyedReads(benchmark::State& state, FileControlBlock& block) {
  // The direct benchmarks use the same seed, so both sides look up the same sequence of folder
  // numbers. Any index below kRecords names a record that was loaded.
  std::mt19937 random(1);
  for (auto _ : state) {
    const std::string key = KeyBytes(Number(static_cast<int>(random() % kRecords)));
    // The library takes the wanted key from the record buffer. A read puts the found record there,
    // so the key has to be set again before the next one.
    std::memcpy(block.record, key.data(), key.size());
    if (io_read(&block, 0, 0) != IO_OK) state.SkipWithError("not found");
  }
}

void LibraryScans(benchmark::State& state, FileControlBlock& block) {
  for (auto _ : state) {
    // Blanks sort below the F that starts the folder numbers, so the scan begins ahead of the
    // first record. The count below confirms that none was passed over.
    std::memset(block.record, ' ', sizeof block.record);
    io_start(&block, 0, 0, 1025);
    int count = 0;
    while (io_next(&block, 0) == IO_OK) ++count;
    if (count != kRecords) state.SkipWithError("short scan");
  }
  // Counts records instead of whole scans, so the reported rate is records per second.
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void Setup() {
  // The layout source is set before LoadFolder because io_create needs the description of the file
  // it is to make.
  brev::recordio::SetLayoutSource([](std::string_view code) { return code.starts_with("FILE") ? &kFile : nullptr; });
  g_folder = LoadFolder("/tmp/recordio-bench-XXXXXX", &g_handle, g_block);
  sqlite3_open((g_folder + "/records.db").c_str(), &g_db);
  // The floor gets the same connection settings as the library's own.
  sqlite3_exec(g_db, "PRAGMA mmap_size = 0; PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
}

void KeyedRead_Library(benchmark::State& state) { LibraryKeyedReads(state, g_block); }

void KeyedRead_Sqlite(benchmark::State& state) {
  sqlite3_stmt* stmt = nullptr;
  // The table name joins the "std" given to io_setDirectory with the layout's "file".
  sqlite3_prepare_v2(g_db, "SELECT bookmark, record FROM std_file WHERE key_0 = ?1", -1, &stmt, nullptr);
  std::mt19937 random(1);
  char record[IO_RECORD_SIZE];
  for (auto _ : state) {
    const std::string key = KeyBytes(Number(static_cast<int>(random() % kRecords)));
    // SQLITE_STATIC makes SQLite keep the pointer without copying, so key must live until the step
    // is done. It is bound as a blob because in SQLite a text value never equals a blob, even with
    // the same bytes.
    sqlite3_bind_blob(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (sqlite3_step(stmt) != SQLITE_ROW) state.SkipWithError("not found");
    std::memcpy(record, sqlite3_column_blob(stmt, 1), IO_RECORD_SIZE);
    benchmark::DoNotOptimize(record);
    // Without the reset, the bind of the next iteration would be refused, since the statement
    // would still be in use.
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
}

void Scan_Library(benchmark::State& state) { LibraryScans(state, g_block); }

void Scan_Sqlite(benchmark::State& state) {
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(g_db, "SELECT bookmark, record FROM std_file ORDER BY key_0", -1, &stmt, nullptr);
  char record[IO_RECORD_SIZE];
  for (auto _ : state) {
    int count = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      // The copy stands for the record that the library hands its caller, and DoNotOptimize keeps
      // the compiler from dropping it.
      std::memcpy(record, sqlite3_column_blob(stmt, 1), IO_RECORD_SIZE);
      benchmark::DoNotOptimize(record);
      ++count;
    }
    sqlite3_reset(stmt);
    if (count != kRecords) state.SkipWithError("short scan");
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  sqlite3_finalize(stmt);
}

// --- PostgreSQL back end ------------------------------------------------------
std::string Env(const char* name) {
  // An unset variable becomes an empty string, as a std::string must not be built from null. libpq
  // treats an empty parameter as not given.
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string g_pg_database, g_pg_folder;
short g_pg_handle = 0;
FileControlBlock g_pg_block{};
PGconn* g_pg = nullptr;

PGconn* PgConnect(const std::string& database) {
  // The strings are named so that the pointers in values stay valid during the connect call. A
  // null entry ends both arrays.
  const std::string host = Env("BREVWIN_PG_HOST"), port = Env("BREVWIN_PG_PORT"), user = Env("BREVWIN_PG_USER");
  const char* keys[] = {"host", "port", "user", "dbname", nullptr};
  const char* values[] = {host.c_str(), port.c_str(), user.c_str(), database.c_str(), nullptr};
  return PQconnectdbParams(keys, values, 0);
}

// Works from the database named in the environment, because PostgreSQL does not drop a database
// from a session connected to it.
void PgMaintenance(const std::string& sql) {
  PGconn* conn = PgConnect(Env("BREVWIN_PG_DATABASE"));
  PQclear(PQexec(conn, sql.c_str()));
  PQfinish(conn);
}

void PgSetup() {
  // The process id keeps the databases of runs going on at the same time apart.
  g_pg_database = "brevbench_" + std::to_string(getpid());
  PgMaintenance("CREATE DATABASE " + g_pg_database);
  // Stores are chosen when a folder is first used: this folder goes to the server.
  brev::recordio::SetSettingReader([](std::string_view section, std::string_view key, std::string_view fallback) {
    if (section != "DATABASE") return std::string(fallback);
    if (key == "RecordStore") return std::string("PostgreSQL");
    if (key == "PgHost") return Env("BREVWIN_PG_HOST");
    if (key == "PgPort") return Env("BREVWIN_PG_PORT");
    if (key == "PgUser") return Env("BREVWIN_PG_USER");
    if (key == "PgDatabase") return g_pg_database;
    return std::string(fallback);
  });
  g_pg_folder = LoadFolder("/tmp/recordio-bench-pg-XXXXXX", &g_pg_handle, g_pg_block);
  g_pg = PgConnect(g_pg_database);
  // Gives the planner statistics on the freshly loaded table before anything is timed, for the
  // library's queries as well as the direct ones.
  PQclear(PQexec(g_pg, "ANALYZE std_file"));
}

void KeyedRead_LibraryPg(benchmark::State& state) { LibraryKeyedReads(state, g_pg_block); }

void KeyedRead_Postgres(benchmark::State& state) {
  // The benchmark library may call this function several times on the one connection. The server
  // refuses a name already prepared, and the statement from the first call stays in use.
  PQclear(PQprepare(g_pg, "keyed", "SELECT bookmark, record FROM std_file WHERE key_0 = $1", 0, nullptr));
  std::mt19937 random(1);
  char record[IO_RECORD_SIZE];
  for (auto _ : state) {
    const std::string key = KeyBytes(Number(static_cast<int>(random() % kRecords)));
    const char* values[] = {key.data()};
    // Format 1 sends the key as raw bytes, which is why its length must be given. The last
    // argument of PQexecPrepared asks for binary results too, so the record arrives as bytes and
    // not as escaped text.
    const int lengths[] = {static_cast<int>(key.size())}, formats[] = {1};
    PGresult* result = PQexecPrepared(g_pg, "keyed", 1, values, lengths, formats, 1);
    if (PQntuples(result) != 1) state.SkipWithError("not found");
    else std::memcpy(record, PQgetvalue(result, 0, 1), IO_RECORD_SIZE);
    benchmark::DoNotOptimize(record);
    PQclear(result);
  }
}

void Scan_LibraryPg(benchmark::State& state) { LibraryScans(state, g_pg_block); }

void Scan_Postgres(benchmark::State& state) {
  char record[IO_RECORD_SIZE];
  for (auto _ : state) {
    // The complete result is in client memory when this call returns, so the loop below measures
    // copying and no further round trips.
    PGresult* result =
        PQexecParams(g_pg, "SELECT bookmark, record FROM std_file ORDER BY key_0, bookmark", 0, nullptr, nullptr,
                     nullptr, nullptr, 1);
    const int count = PQntuples(result);
    for (int r = 0; r < count; ++r) {
      std::memcpy(record, PQgetvalue(result, r, 1), IO_RECORD_SIZE);
      benchmark::DoNotOptimize(record);
    }
    PQclear(result);
    if (count != kRecords) state.SkipWithError("short scan");
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // A later run of the same name replaces the earlier time. The time is in the benchmark's own
    // unit, so two benchmarks that are divided must be registered with the same Unit.
    for (const auto& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() {
    for (const char* what : {"KeyedRead", "Scan"}) {
      // A benchmark that was not run reads as 0 here, because the map adds the missing name with
      // that value. The tests for more than 0 then leave out its ratio as a divisor. Times of 6
      // and 3 print 2.00.
      double library = times_[std::string(what) + "_Library"], floor = times_[std::string(what) + "_Sqlite"];
      if (floor > 0) std::printf("%s: library / direct SQLite = %.2f\n", what, library / floor);
      double library_pg = times_[std::string(what) + "_LibraryPg"], floor_pg = times_[std::string(what) + "_Postgres"];
      if (floor_pg > 0) std::printf("%s: library on PostgreSQL / direct PostgreSQL = %.2f\n", what, library_pg / floor_pg);
      if (library > 0 && library_pg > 0)
        std::printf("%s: library on PostgreSQL / library on SQLite = %.2f\n", what, library_pg / library);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

BENCHMARK(KeyedRead_Library);
BENCHMARK(KeyedRead_Sqlite);
BENCHMARK(Scan_Library)->Unit(benchmark::kMillisecond);
BENCHMARK(Scan_Sqlite)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Setup();
  const bool on_server = brev::bench::Pg_Figures_Wanted();
  if (on_server) {
    PgSetup();
    // These are registered at run time so that they appear only when there is a server, and after
    // PgSetup has filled the table they read.
    benchmark::RegisterBenchmark("KeyedRead_LibraryPg", KeyedRead_LibraryPg);
    benchmark::RegisterBenchmark("KeyedRead_Postgres", KeyedRead_Postgres);
    benchmark::RegisterBenchmark("Scan_LibraryPg", Scan_LibraryPg)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Scan_Postgres", Scan_Postgres)->Unit(benchmark::kMillisecond);
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  sqlite3_close(g_db);
  // The library is shut down before the folders and the server database it had open are removed.
  io_appTerminate();
  std::filesystem::remove_all(g_folder);
  if (on_server) {
    PQfinish(g_pg);
    // FORCE ends sessions still connected to the database, which would otherwise make the drop
    // fail.
    PgMaintenance("DROP DATABASE IF EXISTS " + g_pg_database + " WITH (FORCE)");
    std::filesystem::remove_all(g_pg_folder);
  }
  return 0;
}
