/*
 * Gives each test a fresh database and connections to it in either dialect. SetUp writes a
 * BREVWIN.INI into the test's own folder, points the program directory there and only then
 * connects, because the data source name in the connection strings is resolved through that file.
 * Tables and rows are made through the private set-up connection, while Rows reads through
 * whichever connection the test passes. TearDown closes the set-up connection before it gives up
 * the server database.
 */
#include "sql_backend_fixture.h"

#include <sqlite3.h>
#include <unistd.h>

#include <fstream>

#include "layouts/schema.h"
#include "paths/paths.h"
#include "pg_test_database.h"
#include "testsupport/outside_needs.h"

namespace brev::ado::testing {
namespace {

using brev::testing::PgTestDatabase;

}  // namespace

std::string Hex(std::string text, size_t width) {
  // Pads but never cuts: Hex("5", 4) is "35202020", and a text longer than the width is kept
  // whole.
  if (text.size() < width) text.resize(width, ' ');
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    // Where char is signed, a byte such as E9 would be negative and index outside the digits; the
    // cast gives 14 and 9, hence "E9".
    out += kDigits[static_cast<unsigned char>(c) >> 4];
    out += kDigits[static_cast<unsigned char>(c) & 15];
  }
  return out;
}

bool SqlBackendTest::postgres() const {
#ifdef ADO_TEST_POSTGRES
  return true;
#else
  return false;
#endif
}

void SqlBackendTest::SetUp() {
  setenv("BREVWIN_PROGRAM_DIR", dir_.path().c_str(), 1);
  std::ofstream ini(dir_ / "BREVWIN.INI");
  ini << "[SQL xewcpbd7]\n";
  if (postgres()) {
    if (!PgTestDatabase::ServerNamed()) BREV_SKIP_MISSING(::brev::testsupport::kNoPgServer);
    server_database_ = std::make_unique<PgTestDatabase>();
    const std::string host = PgTestDatabase::Env("BREVWIN_PG_HOST"), port = PgTestDatabase::Env("BREVWIN_PG_PORT"),
                      user = PgTestDatabase::Env("BREVWIN_PG_USER"), database = server_database_->name();
    ini << "Engine=PostgreSQL\nHost=" << host << "\nPort=" << port << "\nDatabase=" << database << "\nLogin=" << user
        << "\n" << PgTestDatabase::SqlPasswordFileLine();
    // The record library keeps the same database's files on the same server.
    ini << "[DATABASE]\nRecordStore=PostgreSQL\nPgHost=" << host << "\nPgPort=" << port << "\nPgDatabase=" << database
        << "\nPgUser=" << user << "\n";
  } else {
    const std::string file = (dir_ / "records.db").string();
    sqlite3* db = nullptr;
    // Opening and closing leaves a database file at the path before the INI names it. SQLite wants
    // the handle closed even if the open failed.
    sqlite3_open(file.c_str(), &db);
    sqlite3_close(db);
    ini << "Engine=SQLite\nDatabase=" << paths::ToWindows(file) << "\n";
  }
  // Closing flushes the file; Connect reads it on the next line.
  ini.close();
  setup_ = Connect('S');
}

void SqlBackendTest::SetDatabaseDefault(const std::string& setting) {
  if (server_database_) server_database_->Command("ALTER DATABASE " + server_database_->name() + " SET " + setting);
}

void SqlBackendTest::TearDown() {
  // PostgreSQL refuses to drop a database that still has sessions, so the connection goes first.
  setup_.reset();
  server_database_.reset();
}

std::unique_ptr<Connection> SqlBackendTest::Connect(char dialect) {
  auto connection = std::make_unique<Connection>();
  connection->Open(dialect == 'S' ? kSqlServerForm : kDsnForm);
  return connection;
}

void SqlBackendTest::CreateTables(const std::string& prefix, std::initializer_list<const char*> codes) {
  for (const char* code : codes) {
    const layouts::FileLayout* layout = layouts::FindFileLayout(code);
    ASSERT_NE(layout, nullptr) << code;
    std::string sql = "CREATE TABLE " + prefix + "_" + std::string(layout->table) + " (bookmark " +
                      (postgres() ? "bigint" : "INTEGER") + " PRIMARY KEY";
    for (const layouts::ColumnLayout& column : layout->columns) {
      // Such columns do not exist in the test tables, so Insert cannot name them.
      if (column.use == layouts::FieldUse::FieldOnly || column.repeat > 1) continue;
      const char* type = column.type == layouts::FieldType::Text     ? "TEXT"
                         : column.type == layouts::FieldType::Number ? "NUMERIC"
                                                                     : "DATE";
      sql += ", " + std::string(column.column) + " " + type;
    }
    setup_->Execute(sql + ")");
  }
}

void SqlBackendTest::Insert(const std::string& table,
                            std::initializer_list<std::pair<const char*, const char*>> values) {
  // One counter serves all tables of a test, so a bookmark is unique across them and depends on
  // the order of the inserts.
  std::string columns = "bookmark", literals = std::to_string(++bookmark_);
  for (const auto& [column, value] : values) {
    columns += std::string(", ") + column;
    // A null pointer stores NULL, whereas "" stores an empty text; several tests depend on the
    // difference.
    if (!value) {
      literals += ", NULL";
      continue;
    }
    literals += ", '";
    for (const char* c = value; *c; ++c) literals += *c == '\'' ? std::string("''") : std::string(1, *c);
    literals += "'";
  }
  setup_->Execute("INSERT INTO " + table + " (" + columns + ") VALUES (" + literals + ")");
}

std::vector<std::string> SqlBackendTest::Rows(Connection& connection, const std::string& sql) {
  Recordset records;
  records.Open(sql, connection);
  std::vector<std::string> rows;
  for (; !records.Eof(); records.MoveNext()) {
    std::string row;
    for (int i = 0; i < records.FieldCount(); ++i) {
      if (i) row += "|";
      row += records.Field(i).value_or("<null>");
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace brev::ado::testing
