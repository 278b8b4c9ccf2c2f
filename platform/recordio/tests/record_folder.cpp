/*
 * Gives each test its own temporary folder, settings file and library connection, and removes them
 * afterwards. The same fixture serves two back ends, chosen at compile time: an SQLite file in the
 * folder, or a separate PostgreSQL database. Tests drive the library through blocks whose records
 * are raw bytes, while the SQL helpers open their own connections, so they see the data as an
 * outside client would.
 */
#include "record_folder.h"

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "recordio/recordio_config.h"
#ifdef RECORDIO_TEST_POSTGRES
#include "pg_test_database.h"
#include "testsupport/outside_needs.h"
#endif
#include "testsupport/wait.h"

namespace brev::recordio::testing {

void RecordFolder::SetUp() {
  // mkdtemp writes the final name into this buffer, so it must be a writable array.
  char pattern[] = "/tmp/recordio-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  folder_ = pattern;
  // The program folder's BREVWIN.INI, which peer processes read as well.
  // Waits on another session's transaction are kept short for the tests.
  const std::string program = folder_ + "/program";
  std::filesystem::create_directory(program);
  std::ofstream ini(program + "/BREVWIN.INI");
  ini << "[DATABASE]\nLockWait=" << kTestLockWaitMs << "\n";
#ifdef RECORDIO_TEST_POSTGRES
  using brev::testing::PgTestDatabase;
  if (!PgTestDatabase::ServerNamed()) BREV_SKIP_MISSING(::brev::testsupport::kNoPgServer);
  auto database = std::make_shared<PgTestDatabase>();
  // Stored as void, yet the shared pointer keeps the deleter for the real type, so letting it go
  // still drops the database.
  server_database_ = database;
  ini << "RecordStore=PostgreSQL\nPgHost=" << PgTestDatabase::Env("BREVWIN_PG_HOST")
      << "\nPgPort=" << PgTestDatabase::Env("BREVWIN_PG_PORT") << "\nPgDatabase=" << database->name()
      << "\nPgUser=" << PgTestDatabase::Env("BREVWIN_PG_USER") << "\n";
#endif
  // Closing flushes the buffered settings to disk before the library or a peer process can look
  // for them.
  ini.close();
  setenv("BREVWIN_PROGRAM_DIR", program.c_str(), 1);
  SetLayoutSource(FixtureLayout);
  ASSERT_EQ(io_connect(1, &handle_), IO_OK);
  ASSERT_EQ(io_setDirectory(handle_, folder_.c_str(), "TST"), IO_OK);
}

// The library's session ends before its database and folder are removed. Googletest also calls
// this after a SetUp that failed or skipped, so the handle may still be 0 and the database pointer
// empty.
void RecordFolder::TearDown() {
  io_disconnect(1, handle_);
  io_appTerminate();
  server_database_.reset();
  std::filesystem::remove_all(folder_);
}

// Rows have no separator of their own: two rows of two values give "a|b|c|d|", and a count of zero
// gives "0|". A refused statement fails the test but still returns, so callers need no error path.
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
    // Finalized before the close, since sqlite3_close refuses a connection with open statements;
    // on a failed prepare the pointer is null, which is harmless here.
    sqlite3_finalize(stmt);
  } else {
    ADD_FAILURE() << "cannot open " << DatabasePath();
  }
  sqlite3_close(db);
  return rows;
#endif
}

std::shared_ptr<void> RecordFolder::OutsideTransaction(const std::string& statement) {
#ifdef RECORDIO_TEST_POSTGRES
  using brev::testing::PgTestDatabase;
  const std::string host = PgTestDatabase::Env("BREVWIN_PG_HOST"), port = PgTestDatabase::Env("BREVWIN_PG_PORT"),
                    user = PgTestDatabase::Env("BREVWIN_PG_USER"),
                    database = static_cast<PgTestDatabase*>(server_database_.get())->name();
  const char* keys[] = {"host", "port", "user", "dbname", nullptr};
  const char* values[] = {host.c_str(), port.c_str(), user.c_str(), database.c_str(), nullptr};
  PGconn* conn = PQconnectdbParams(keys, values, 0);
  // The statement must be one that returns no rows: a SELECT would report PGRES_TUPLES_OK and
  // count as a failure.
  for (const std::string& sql : {std::string("BEGIN"), statement}) {
    PGresult* result = PQexec(conn, sql.c_str());
    if (PQresultStatus(result) != PGRES_COMMAND_OK) ADD_FAILURE() << sql << ": " << PQerrorMessage(conn);
    PQclear(result);
  }
  return std::shared_ptr<void>(conn, [](void* c) { PQfinish(static_cast<PGconn*>(c)); });
#else
  sqlite3* db = nullptr;
  if (sqlite3_open(DatabasePath().c_str(), &db) != SQLITE_OK) ADD_FAILURE() << "cannot open " << DatabasePath();
  // BEGIN IMMEDIATE takes the write lock at once, so other writers are held off even before the
  // statement runs.
  for (const std::string& sql : {std::string("BEGIN IMMEDIATE"), statement})
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
  // Closing the connection with its transaction still open rolls it back.
  return std::shared_ptr<void>(db, [](void* d) { sqlite3_close_v2(static_cast<sqlite3*>(d)); });
#endif
}

// Library sessions carry their process id in the application name, so this process's own session
// is left out of the count.
void RecordFolder::AwaitOtherSessionsEnd() {
  if (!OnServer()) return;
  const std::string others =
      "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND application_name LIKE "
      "'brevwin-records-%' AND application_name <> 'brevwin-records-" + std::to_string(getpid()) + "'";
  testsupport::WaitUntil([&] { return Sql(others) == "0|"; }, std::chrono::seconds(5));
}

void RecordFolder::AwaitSessionsOfEnd(pid_t process) {
  if (!OnServer()) return;
  const std::string sessions =
      "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND application_name = "
      "'brevwin-records-" + std::to_string(process) + "'";
  testsupport::WaitUntil([&] { return Sql(sessions) == "0|"; }, std::chrono::seconds(5));
}

bool RecordFolder::OnServer() {
#ifdef RECORDIO_TEST_POSTGRES
  return true;
#else
  return false;
#endif
}

// The code may be at most four characters; shorter ones keep their blank padding, so "CFG" is
// passed as "CFG ".
FileControlBlock RecordFolder::Open(const char* code) {
  FileControlBlock block{};
  std::memset(block.file_code, ' ', 4);
  std::memcpy(block.file_code, code, std::strlen(code));
  Blank(block);
  block.connection = handle_;
  EXPECT_EQ(io_create(&block, ""), IO_OK);
  return block;
}

// Copies without a terminator or a bounds check, so offset plus text length must stay within the
// record.
void RecordFolder::Put(FileControlBlock& block, int offset, std::string_view text) {
  std::memcpy(block.record + offset, text.data(), text.size());
}

// For "W1", bytes 0-1 hold the number, 2-9 stay blank and 10-13 hold the part. The whole record is
// blanked first, so set other fields after this call.
void RecordFolder::KeyFold(FileControlBlock& fold, const std::string& number) {
  Blank(fold);
  Put(fold, 0, number);
  Put(fold, 10, "0001");
}

short RecordFolder::ReadFold(FileControlBlock& fold, const std::string& number, short lock) {
  KeyFold(fold, number);
  return io_read(&fold, 0, lock);
}

std::string RecordFolder::Get(const FileControlBlock& block, int offset, int length) {
  return std::string(block.record + offset, static_cast<size_t>(length));
}

}  // namespace brev::recordio::testing
