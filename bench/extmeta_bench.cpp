// The extended metadata search over 100,000 extended metadata rows (every
// fourth with a note) with five criterion kinds (text, memo, number,
// decimal, notes): the whole search as the window runs it (connect, run,
// read every row, store up to 5,000 numbers) against the same statement,
// as the provider rewrites it, run directly on SQLite in the same run
// (limit 1.3). SQLite only; the list part of the benchmark is not
// measured here.
//
// BREV_BENCH_RECORDS sets another number of rows.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "ado/ado.h"
#include "extmeta/extended_statement.h"
#include "extmeta/search_runs.h"
#include "paths/paths.h"
#include "ratio_reporter.h"
#include "provider_rewrite.h"

namespace {

namespace fs = std::filesystem;
using namespace brev;

constexpr const char* kConnection =
    "Provider=MSDASQL.1;Persist Security Info=False;User ID=brevant;Password=pw;Data Source=xewcpbd7";

int Rows() {
  const char* text = std::getenv("BREV_BENCH_RECORDS");
  return text != nullptr ? std::max(1000, std::atoi(text)) : 100000;
}

struct Database {
  fs::path folder;
  fs::path file;
  Database() {
    folder = fs::temp_directory_path() / ("extmeta_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    file = folder / "records.db";
    setenv("BREVWIN_PROGRAM_DIR", folder.c_str(), 1);
    std::ofstream(folder / "BREVWIN.INI") << "[SQL xewcpbd7]\nEngine=SQLite\nDatabase=" << paths::ToWindows(file.string())
                                         << "\n";
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE abc_ext (bookmark INTEGER PRIMARY KEY, ext_type TEXT, ext_internal_no NUMERIC, "
                 "ext_text1 TEXT, ext_memo1 TEXT, ext_numb1 TEXT, ext_deci1 TEXT);"
                 "CREATE TABLE abc_note (bookmark INTEGER PRIMARY KEY, note_internal_no NUMERIC, note_content1 TEXT, "
                 "note_content2 TEXT);"
                 "BEGIN",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* ext = nullptr;
    sqlite3_stmt* note = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO abc_ext VALUES (NULL, 'D', ?, ?, ?, ?, ?)", -1, &ext, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO abc_note VALUES (NULL, ?, ?, '')", -1, &note, nullptr);
    for (int n = 1; n <= Rows(); ++n) {
      const std::string text = "INV-" + std::to_string(n % 97), memo = n % 3 ? "open" : "paid",
                        number = std::to_string(n % 50), decimal = std::to_string(n % 1000) + ".25";
      sqlite3_bind_int(ext, 1, n);
      sqlite3_bind_text(ext, 2, text.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(ext, 3, memo.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(ext, 4, number.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(ext, 5, decimal.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(ext);
      sqlite3_reset(ext);
      if (n % 4 == 0) {
        sqlite3_bind_int(note, 1, n);
        sqlite3_bind_text(note, 2, n % 8 ? "lease renewed" : "other", -1, SQLITE_STATIC);
        sqlite3_step(note);
        sqlite3_reset(note);
      }
    }
    sqlite3_finalize(ext);
    sqlite3_finalize(note);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  ~Database() { fs::remove_all(folder); }
};

Database& TheDatabase() {
  static Database database;
  return database;
}

extmeta::BoundStatement Statement() {
  extmeta::ExtendedSearchInput input{"C11", "S", "abc", "%d/%m/%y", {}, {}};
  input.rows = {{"Invoice", "Contains", "INV-1", 0},
                {"Remarks", "Equal To", "open", 10},
                {"Notes", "Contains", "lease", 11},
                {"Quantity", "> ", "5", 12},
                {"Amount", "< ", "900", 15}};
  return *extmeta::BuildExtendedSearchSql(input).statement;
}

// The provider's functions the rewritten statement calls.
void NumField(sqlite3_context* context, int, sqlite3_value** values) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%0*lld", sqlite3_value_int(values[1]),
                static_cast<long long>(sqlite3_value_int64(values[0])));
  sqlite3_result_text(context, digits, -1, SQLITE_TRANSIENT);
}

void WholeSearch(benchmark::State& state) {
  TheDatabase();
  const extmeta::BoundStatement statement = Statement();
  std::vector<std::string> numbers;
  int64_t found = 0;
  for (auto _ : state) {
    ado::Connection connection;
    connection.Open(kConnection);
    const extmeta::SearchRun run = extmeta::RunStatementOn(connection, statement, numbers, 5000, true);
    if (!run.ok) state.SkipWithError(run.error.c_str());
    found = run.found;
  }
  state.counters["found"] = static_cast<double>(found);
}

void DirectStatement(benchmark::State& state) {
  const fs::path file = TheDatabase().file;
  const extmeta::BoundStatement statement = Statement();
  const std::string sql = ado::RewriteStatement(statement.text, 'S', ado::BackendKind::Sqlite).sql;
  std::vector<std::string> numbers;
  for (auto _ : state) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_create_function(db, "numfield", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, NumField, nullptr,
                            nullptr);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) state.SkipWithError(sqlite3_errmsg(db));
    for (size_t i = 0; i < statement.values.size(); ++i)
      sqlite3_bind_text(stmt, static_cast<int>(i + 1), statement.values[i].c_str(), -1, SQLITE_STATIC);
    numbers.assign(1, "");
    while (sqlite3_step(stmt) == SQLITE_ROW)
      if (numbers.size() <= 5000) numbers.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
  }
}

BENCHMARK(WholeSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(DirectStatement)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter("whole search / direct statement", "WholeSearch", "DirectStatement", 1.3);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  return 0;
}
