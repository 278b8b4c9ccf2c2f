#include "record_folder.h"

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "recordio/recordio_config.h"
#ifdef RECORDIO_TEST_POSTGRES
#include "pg_test_database.h"
#endif

namespace brev::recordio::testing {

void RecordFolder::SetUp() {
  char pattern[] = "/tmp/recordio-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  folder_ = pattern;
#ifdef RECORDIO_TEST_POSTGRES
  using brev::testing::PgTestDatabase;
  if (!PgTestDatabase::ServerNamed()) GTEST_SKIP() << "no PostgreSQL server named (BREVWIN_PG_HOST unset)";
  auto database = std::make_shared<PgTestDatabase>();
  server_database_ = database;
  // The program folder's BREVWIN.INI, which peer processes read as well.
  const std::string program = folder_ + "/program";
  std::filesystem::create_directory(program);
  std::ofstream(program + "/BREVWIN.INI") << "[DATABASE]\nRecordStore=PostgreSQL\nPgHost="
                                          << PgTestDatabase::Env("BREVWIN_PG_HOST")
                                          << "\nPgPort=" << PgTestDatabase::Env("BREVWIN_PG_PORT")
                                          << "\nPgDatabase=" << database->name()
                                          << "\nPgUser=" << PgTestDatabase::Env("BREVWIN_PG_USER") << "\n";
  setenv("BREVWIN_PROGRAM_DIR", program.c_str(), 1);
#endif
  SetLayoutSource(FixtureLayout);
  ASSERT_EQ(io_connect(1, &handle_), IO_OK);
  ASSERT_EQ(io_setDirectory(handle_, folder_.c_str(), "TST"), IO_OK);
}

void RecordFolder::TearDown() {
  io_disconnect(1, handle_);
  io_appTerminate();
  server_database_.reset();
  std::filesystem::remove_all(folder_);
}

std::string RecordFolder::Sql(const std::string& statement) {
#ifdef RECORDIO_TEST_POSTGRES
  try {
    return static_cast<brev::testing::PgTestDatabase*>(server_database_.get())->Query(statement);
  } catch (const std::exception& error) {
    ADD_FAILURE() << error.what();
    return {};
  }
#else
  sqlite3* db = nullptr;
  std::string rows;
  if (sqlite3_open(DatabasePath().c_str(), &db) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, statement.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
      int rc;
      while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
          const unsigned char* text = sqlite3_column_text(stmt, i);
          rows += (text ? reinterpret_cast<const char*>(text) : "NULL") + std::string("|");
        }
      if (rc != SQLITE_DONE) ADD_FAILURE() << statement << ": " << sqlite3_errmsg(db);
    } else {
      ADD_FAILURE() << statement << ": " << sqlite3_errmsg(db);
    }
    sqlite3_finalize(stmt);
  } else {
    ADD_FAILURE() << "cannot open " << DatabasePath();
  }
  sqlite3_close(db);
  return rows;
#endif
}

void RecordFolder::AwaitOtherSessionsEnd() {
  if (!OnServer()) return;
  const std::string others =
      "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND application_name LIKE "
      "'brevwin-records-%' AND application_name <> 'brevwin-records-" + std::to_string(getpid()) + "'";
  for (int i = 0; i < 500 && Sql(others) != "0|"; ++i) usleep(10000);
}

bool RecordFolder::OnServer() {
#ifdef RECORDIO_TEST_POSTGRES
  return true;
#else
  return false;
#endif
}

FileControlBlock RecordFolder::Open(const char* code) {
  FileControlBlock block{};
  std::memset(block.file_code, ' ', 4);
  std::memcpy(block.file_code, code, std::strlen(code));
  Blank(block);
  block.connection = handle_;
  EXPECT_EQ(io_create(&block, ""), IO_OK);
  return block;
}

void RecordFolder::Put(FileControlBlock& block, int offset, std::string_view text) {
  std::memcpy(block.record + offset, text.data(), text.size());
}

std::string RecordFolder::Get(const FileControlBlock& block, int offset, int length) {
  return std::string(block.record + offset, static_cast<size_t>(length));
}

}  // namespace brev::recordio::testing
