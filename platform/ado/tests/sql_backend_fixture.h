// A records database's SQL tables on one back end, for statement tests:
// tables made from the storage schema, a BREVWIN.INI that maps the data
// source "xewcpbd7" to them, and connections opened in either dialect.
//
// Built twice: for SQLite (the database file of the folder dir_), and with
// ADO_TEST_POSTGRES for the PostgreSQL server named by
// BREVWIN_PG_HOST/PORT/USER/DATABASE (each test gets a database of its own;
// the test is skipped when no server is named). In both, the record library
// keeps its files in the same database.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "ado/ado.h"
#include "pg_test_database.h"
#include "testsupport/temp_dir.h"

namespace brev::ado::testing {

inline constexpr const char* kSqlServerForm =
    "Provider=MSDASQL.1;Persist Security Info=False;User ID=brevant;Password=pw;Data Source=xewcpbd7";
inline constexpr const char* kDsnForm = "DSN=xewcpbd7;UID=brevant;PWD=pw";

class SqlBackendTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new connection: dialect 'S' through the ODBC provider string, 'O'
  // through the DSN string.
  std::unique_ptr<Connection> Connect(char dialect);
  // Creates the tables of the file codes under the prefix.
  void CreateTables(const std::string& prefix, std::initializer_list<const char*> codes);
  // One row; values are texts in the column's SQL form (dates YYYY-MM-DD).
  void Insert(const std::string& table, std::initializer_list<std::pair<const char*, const char*>> values);
  // Runs a statement on the set-up connection (dialect "S").
  void Setup(const std::string& sql) { setup_->Execute(sql); }
  // All rows of a query, each row's fields joined by "|" (NULL as "<null>").
  std::vector<std::string> Rows(Connection& connection, const std::string& sql);

  // On PostgreSQL, a default the test database gives the connections opened
  // after it ("standard_conforming_strings = off"); nothing on SQLite.
  void SetDatabaseDefault(const std::string& setting);

  bool postgres() const;
  testsupport::TempDir dir_;

 private:
  std::unique_ptr<brev::testing::PgTestDatabase> server_database_;
  std::unique_ptr<Connection> setup_;
  int bookmark_ = 0;
};

// Hexadecimal digits of a text padded with blanks to `width`.
std::string Hex(std::string text, size_t width = 0);

}  // namespace brev::ado::testing
