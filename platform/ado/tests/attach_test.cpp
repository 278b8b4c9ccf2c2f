// The SQL tables of several records databases, each in a database file of its
// own folder, reached on one connection by their prefixed names.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "ado/ado.h"
#include "paths/paths.h"
#include "testsupport/temp_dir.h"

namespace {

using brev::testsupport::ScopedEnv;
using brev::testsupport::TempDir;

// Creates the file if needed and closes it before a test connects. A failed ASSERT leaves only
// this helper, not the calling test.
void MakeDatabase(const std::string& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

// Each test gets its own folder with a settings file and the database files. The folder must stay
// the first member: the others are initialised from its path, and it is destroyed after them.
class AttachTest : public ::testing::Test {
 protected:
  void WriteSettings(const std::string& attach) {
    // The unnamed stream is closed at the end of the statement, so the settings are complete on
    // disk before a connection reads them. The section carries the DSN the tests connect with.
    std::ofstream(dir_ / "BREVWIN.INI") << "[SQL xewcpbd7]\nDatabase=" << brev::paths::ToWindows(standard_) << "\n"
                                        << "Attach=" << attach << "\n";
  }
  TempDir dir_;
  ScopedEnv program_dir_{"BREVWIN_PROGRAM_DIR", dir_.path().string()};
  std::string standard_ = (dir_ / "records.db").string();
  std::string general_ = (dir_ / "general.db").string();
};

// One table sits in the main file and the other in the attached one; both are queried without a
// database name in front.
TEST_F(AttachTest, TablesOfEveryAttachedDatabaseAnswerToTheirNames) {
  MakeDatabase(standard_, "CREATE TABLE std_doc (doc_title TEXT); INSERT INTO std_doc VALUES ('standard');");
  MakeDatabase(general_, "CREATE TABLE gen_doc (doc_title TEXT); INSERT INTO gen_doc VALUES ('general');");
  WriteSettings(brev::paths::ToWindows(general_));
  brev::ado::Connection connection;
  connection.Open("DSN=xewcpbd7;UID=brevant;PWD=pw");
  for (const auto& [table, title] : {std::pair{"std_doc", "standard"}, std::pair{"gen_doc", "general"}}) {
    brev::ado::Recordset rows;
    rows.Open(std::string("SELECT doc_title FROM ") + table, connection);
    ASSERT_FALSE(rows.Eof()) << table;
    EXPECT_EQ(rows.Field(0).value_or(""), title);
  }
}

// The main database exists, so only the attached one can cause the error. The last check catches
// an attempt that fails but leaves an empty file behind.
TEST_F(AttachTest, AMissingDatabaseIsAnErrorNotANewFile) {
  MakeDatabase(standard_, "CREATE TABLE std_doc (doc_title TEXT);");
  WriteSettings(brev::paths::ToWindows((dir_ / "missing.db").string()));
  brev::ado::Connection connection;
  EXPECT_THROW(connection.Open("DSN=xewcpbd7;UID=brevant;PWD=pw"), brev::ado::Error);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing.db"));
}

}  // namespace
