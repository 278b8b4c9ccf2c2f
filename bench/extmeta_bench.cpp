// The extended metadata search and its result lists.
//
// Search: 100,000 extended metadata rows (every fourth with a note), five
// criterion kinds (text, memo, number, decimal, notes): the whole search as
// the window runs it (connect, run, read every row, store up to 5,000
// numbers) against the same statement, as the provider rewrites it, run
// directly on the back end in the same run (limit 1.3). SQLite always;
// PostgreSQL too when BREVWIN_PG_HOST/PORT/USER/DATABASE name a server (a
// database of its own, dropped at the end), measured after SQLite is done.
//
// Lists (extmeta_lists_bench.cpp): 5,000 handed-over documents, half on
// file, on each back end: the sort pass and the walk of every page against
// the record layer's floor (limit 1.5 each).
//
// BREV_BENCH_RECORDS sets another number of rows.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "ado/ado.h"
#include "extmeta/extended_statement.h"
#include "extmeta/search_runs.h"
#include "extmeta_lists_bench.h"
#include "paths/paths.h"
#include "pg_server.h"
#include "pg_test_database.h"
#include "provider_rewrite.h"
#include "ratio_reporter.h"
#include "sqlstatements/sql_tokens.h"

namespace {

namespace fs = std::filesystem;
using namespace brev;
using brev::testing::PgTestDatabase;

constexpr const char* kConnection =
    "Provider=MSDASQL.1;Persist Security Info=False;User ID=brevant;Password=pw;Data Source=xewcpbd7";

int Rows() {
  const char* text = std::getenv("BREV_BENCH_RECORDS");
  return text != nullptr ? std::max(1000, std::atoi(text)) : 100000;
}

// One row of the extended metadata table and its note, by number.
struct ExtRow {
  std::string text, memo, number, decimal, note;
};
ExtRow RowOf(int n) {
  return {"INV-" + std::to_string(n % 97), n % 3 ? "open" : "paid", std::to_string(n % 50),
          std::to_string(n % 1000) + ".25", n % 4 != 0 ? "" : n % 8 ? "lease renewed" : "other"};
}

// The program folder of one back end: its BREVWIN.INI names the SQL source.
struct ProgramFolder {
  fs::path folder;
  explicit ProgramFolder(const std::string& name) {
    folder = fs::temp_directory_path() / ("extmeta_bench_" + name + "_" + std::to_string(::getpid()));
    fs::create_directories(folder);
  }
  ~ProgramFolder() { fs::remove_all(folder); }
  void Use() const { setenv("BREVWIN_PROGRAM_DIR", folder.c_str(), 1); }
};

struct SqliteDatabase : ProgramFolder {
  fs::path file;
  SqliteDatabase() : ProgramFolder("sqlite") {
    file = folder / "records.db";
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
      const ExtRow row = RowOf(n);
      sqlite3_bind_int(ext, 1, n);
      sqlite3_bind_text(ext, 2, row.text.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(ext, 3, row.memo.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(ext, 4, row.number.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(ext, 5, row.decimal.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(ext);
      sqlite3_reset(ext);
      if (!row.note.empty()) {
        sqlite3_bind_int(note, 1, n);
        sqlite3_bind_text(note, 2, row.note.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(note);
        sqlite3_reset(note);
      }
    }
    sqlite3_finalize(ext);
    sqlite3_finalize(note);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
};

// The same tables, with the record library's column types, on the server.
struct PgDatabase : ProgramFolder {
  PgTestDatabase database;
  PgDatabase() : ProgramFolder("pg") {
    std::ofstream(folder / "BREVWIN.INI") << "[SQL xewcpbd7]\nEngine=PostgreSQL\nHost="
                                         << PgTestDatabase::Env("BREVWIN_PG_HOST")
                                         << "\nPort=" << PgTestDatabase::Env("BREVWIN_PG_PORT")
                                         << "\nDatabase=" << database.name()
                                         << "\nLogin=" << PgTestDatabase::Env("BREVWIN_PG_USER") << "\n"
                                         << PgTestDatabase::SqlPasswordFileLine();
    database.Command(
        "CREATE TABLE abc_ext (bookmark bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, ext_type text, "
        "ext_internal_no numeric, ext_text1 text, ext_memo1 text, ext_numb1 text, ext_deci1 text);"
        "CREATE TABLE abc_note (bookmark bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, note_internal_no "
        "numeric, note_content1 text, note_content2 text)",
        true);
    PGconn* conn = Connect();
    Copy(conn, "COPY abc_ext (ext_type, ext_internal_no, ext_text1, ext_memo1, ext_numb1, ext_deci1) FROM STDIN",
         [](int n, const ExtRow& row) {
           return "D\t" + std::to_string(n) + "\t" + row.text + "\t" + row.memo + "\t" + row.number + "\t" +
                  row.decimal + "\n";
         });
    Copy(conn, "COPY abc_note (note_internal_no, note_content1, note_content2) FROM STDIN",
         [](int n, const ExtRow& row) {
           return row.note.empty() ? std::string() : std::to_string(n) + "\t" + row.note + "\t\n";
         });
    PQclear(PQexec(conn, "ANALYZE"));
    PQfinish(conn);
  }
  PGconn* Connect() const {
    const std::string host = PgTestDatabase::Env("BREVWIN_PG_HOST"), port = PgTestDatabase::Env("BREVWIN_PG_PORT"),
                      user = PgTestDatabase::Env("BREVWIN_PG_USER");
    const char* keys[] = {"host", "port", "user", "dbname", "client_encoding", nullptr};
    const char* values[] = {host.c_str(), port.c_str(), user.c_str(), database.name().c_str(), "WIN1252", nullptr};
    return PQconnectdbParams(keys, values, 0);
  }

 private:
  template <typename Line>
  static void Copy(PGconn* conn, const char* sql, Line line) {
    PQclear(PQexec(conn, sql));
    std::string chunk;
    for (int n = 1; n <= Rows(); ++n) {
      chunk += line(n, RowOf(n));
      if (chunk.size() > (1 << 16) || n == Rows()) {
        PQputCopyData(conn, chunk.data(), static_cast<int>(chunk.size()));
        chunk.clear();
      }
    }
    PQputCopyEnd(conn, nullptr);
    PQclear(PQgetResult(conn));
  }
};

SqliteDatabase& TheSqlite() {
  static SqliteDatabase database;
  return database;
}
std::unique_ptr<PgDatabase> the_pg;

extmeta::BoundStatement Statement() {
  extmeta::ExtendedSearchInput input{"C11", "S", "abc", "%d/%m/%y", {}, {}};
  input.rows = {{"Invoice", "Contains", "INV-1", 0},
                {"Remarks", "Equal To", "open", 10},
                {"Notes", "Contains", "lease", 11},
                {"Quantity", "> ", "5", 12},
                {"Amount", "< ", "900", 15}};
  return *extmeta::BuildExtendedSearchSql(input).statement;
}

// The search as the window runs it, on the program folder's back end.
void RunWholeSearch(benchmark::State& state, const ProgramFolder& program) {
  program.Use();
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

void WholeSearch(benchmark::State& state) { RunWholeSearch(state, TheSqlite()); }
void WholeSearch_Postgres(benchmark::State& state) { RunWholeSearch(state, *the_pg); }

// The provider's functions the rewritten statement calls.
void NumField(sqlite3_context* context, int, sqlite3_value** values) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%0*lld", sqlite3_value_int(values[1]),
                static_cast<long long>(sqlite3_value_int64(values[0])));
  sqlite3_result_text(context, digits, -1, SQLITE_TRANSIENT);
}

void DirectStatement(benchmark::State& state) {
  const fs::path file = TheSqlite().file;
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

// The rewritten statement on a libpq connection of its own, its rows read.
void DirectStatement_Postgres(benchmark::State& state) {
  const extmeta::BoundStatement statement = Statement();
  const std::string sql =
      sqlstatements::NumberPlaceholders(ado::RewriteStatement(statement.text, 'S', ado::BackendKind::Postgres).sql).sql;
  std::vector<const char*> values;
  for (const std::string& value : statement.values) values.push_back(value.c_str());
  std::vector<std::string> numbers;
  for (auto _ : state) {
    PGconn* conn = the_pg->Connect();
    PGresult* result =
        PQexecParams(conn, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    if (PQresultStatus(result) != PGRES_TUPLES_OK) state.SkipWithError(PQresultErrorMessage(result));
    numbers.assign(1, "");
    for (int r = 0; r < PQntuples(result); ++r)
      if (numbers.size() <= 5000) numbers.emplace_back(PQgetvalue(result, r, 0));
    PQclear(result);
    PQfinish(conn);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Each back end whole before the next: what one leaves in the process's
  // heap does not weigh on the other's figures.
  benchmark::RegisterBenchmark("WholeSearch", WholeSearch)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("DirectStatement", DirectStatement)->Unit(benchmark::kMillisecond);
  bench::RatioReporter sqlite("SQLite: whole search / direct statement", "WholeSearch", "DirectStatement", 1.3);
  benchmark::RunSpecifiedBenchmarks(&sqlite);
  bench::MeasureLists(false);
  if (!brev::bench::Pg_Figures_Wanted()) return 0;

  the_pg = std::make_unique<PgDatabase>();
  the_pg->Use();
  {
    // The provider makes its functions on the first connection.
    ado::Connection first;
    first.Open(kConnection);
  }
  benchmark::RegisterBenchmark("WholeSearch_Postgres", WholeSearch_Postgres)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("DirectStatement_Postgres", DirectStatement_Postgres)->Unit(benchmark::kMillisecond);
  bench::RatioReporter server("PostgreSQL: whole search / direct statement", "WholeSearch_Postgres",
                              "DirectStatement_Postgres", 1.3);
  benchmark::RunSpecifiedBenchmarks(&server, "_Postgres$");
  the_pg.reset();
  bench::MeasureLists(true);
  return 0;
}
