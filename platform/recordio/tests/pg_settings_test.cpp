// How the record library reaches the server: BREVWIN.INI names it, and a
// password file is used only when nobody but its owner may read it.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "record_folder.h"
#include "testsupport/outside_needs.h"
#include "testsupport/wait.h"

namespace brev::recordio::testing {
namespace {

class ServerSettings : public RecordFolder {
 protected:
  // Opens FOLD in a new folder (a new store) after setting `line` (key=value)
  // in the [DATABASE] section of BREVWIN.INI.
  short OpenWith(const std::string& line, const std::string& folder) {
    const std::string ini = folder_ + "/program/BREVWIN.INI";
    std::ifstream in(ini);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string key = "\n" + line.substr(0, line.find('=') + 1);
    if (const size_t at = text.find(key); at != std::string::npos) text.erase(at + 1, text.find('\n', at + 1) - at);
    std::ofstream(ini) << text << line << "\n";
    std::filesystem::create_directory(folder_ + "/" + folder);
    EXPECT_EQ(io_setDirectory(handle_, (folder_ + "/" + folder).c_str(), "tst"), IO_OK);
    FileControlBlock block{};
    std::memcpy(block.file_code, "FOLD", 4);
    block.connection = handle_;
    return io_create(&block, "");
  }
  // A count of pg_stat_user_tables for FOLD, once the library's session has
  // ended (the server counts a session's work for others when it ends); the
  // fixture's connection is made again.
  long EndedSessionCount(const std::string& column) {
    io_disconnect(1, handle_);
    io_appTerminate();
    testsupport::WaitUntil([this] {
      return Sql("SELECT count(*) FROM pg_stat_activity WHERE application_name LIKE 'brevwin-records-%' AND "
                 "datname = current_database()") == "0|";
    }, std::chrono::seconds(5));
    const std::string count = Sql("SELECT " + column + " FROM pg_stat_user_tables WHERE relname = 'tst_fold'");
    EXPECT_EQ(io_connect(1, &handle_), IO_OK);
    EXPECT_EQ(io_setDirectory(handle_, folder_.c_str(), "TST"), IO_OK);
    return std::stol(count);
  }
  // A password file with the server's password (from the file the test
  // server's start named, when it checks passwords) or the one given.
  std::string PasswordFile(mode_t mode, std::string password = "") {
    if (password.empty()) password = ServerPassword();
    const std::string path = folder_ + "/password";
    std::ofstream(path, std::ios::trunc) << password << "\n";
    chmod(path.c_str(), mode);
    return path;
  }
  static std::string ServerPassword() {
    const char* file = std::getenv("BREVWIN_PG_PASSWORD_FILE");
    std::string password = "secret";
    if (file && *file) std::getline(std::ifstream(file), password);
    return password;
  }
  static std::string OpenFailure() {
    char reason[600] = "x";
    EXPECT_EQ(io_open_failure(reason, sizeof reason), IO_OK);
    return reason;
  }
};

TEST_F(ServerSettings, APasswordFileOthersCanReadIsRefused) {
  const std::string file = PasswordFile(0644);
  EXPECT_EQ(OpenWith("PgPasswordFile=" + file, "a"), IO_UNREACHABLE);
  EXPECT_EQ(OpenFailure(), "the password file " + file + " may be read by others (make it owner-only: chmod 600)");
  EXPECT_EQ(OpenWith("PgPasswordFile=" + PasswordFile(0600), "b"), IO_OK);
  EXPECT_EQ(OpenFailure(), "") << "the reason goes with the next open that goes through";
}

// A server that refuses the login: the reason names the server and gives its
// own words, never the password.
TEST_F(ServerSettings, ARefusedLoginIsToldInTheServersWords) {
  if (!std::getenv("BREVWIN_PG_PASSWORD_FILE"))
    BREV_SKIP_MISSING("the test server may not check passwords (BREVWIN_PG_PASSWORD_FILE unset)");
  EXPECT_EQ(OpenWith("PgPasswordFile=" + PasswordFile(0600, "wrong-pass-7731"), "a"), IO_UNREACHABLE);
  const std::string reason = OpenFailure();
  const std::string server = std::string(std::getenv("BREVWIN_PG_HOST")) + ":" + std::getenv("BREVWIN_PG_PORT");
  EXPECT_NE(reason.find("the records server " + server), std::string::npos) << reason;
  EXPECT_NE(reason.find("password authentication failed"), std::string::npos) << reason;
  EXPECT_EQ(reason.find("wrong-pass-7731"), std::string::npos) << reason;
  char small[8] = "xxxxxxx";
  ASSERT_EQ(io_open_failure(small, sizeof small), IO_OK);
  EXPECT_STREQ(small, reason.substr(0, 7).c_str()) << "cut to the buffer, NUL included";
}

// The library's own session runs with bounded waits, whatever the server's
// defaults: a trigger notes the settings in force when the library writes.
TEST_F(ServerSettings, TheSessionBoundsItsWaits) {
  FileControlBlock fold = Open("FOLD");
  Put(fold, 0, "W1        0001");
  ASSERT_EQ(io_add(&fold), IO_OK);
  Sql("CREATE TABLE seen (lock_wait text, statement_limit text)");
  Sql("CREATE FUNCTION note() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN INSERT INTO seen VALUES "
      "(current_setting('lock_timeout'), current_setting('statement_timeout')); RETURN NEW; END$$");
  Sql("CREATE TRIGGER note AFTER UPDATE ON tst_fold FOR EACH ROW EXECUTE FUNCTION note()");
  ASSERT_EQ(io_rewrite(&fold), IO_OK);
  EXPECT_EQ(Sql("SELECT lock_wait, statement_limit FROM seen"), std::to_string(kTestLockWaitMs) + "ms|1min|");
}

// Every keyed read also tells whether an outside client left rows stale. On
// a table the server has no statistics for yet (as after an installation's
// first records), that check must still come from the stale index: a scan of
// the whole table on each read is what made sessions queue for the server.
TEST_F(ServerSettings, KeyedReadsScanNoTable) {
  FileControlBlock fold = Open("FOLD");
  ASSERT_EQ(io_transtart(handle_, 0), IO_OK);
  for (int i = 0; i < 2000; ++i) {
    Blank(fold);
    Put(fold, 0, "K" + std::to_string(10000 + i) + "    0001");
    ASSERT_EQ(io_add(&fold), IO_OK);
  }
  ASSERT_EQ(io_tranend(handle_, 1), IO_OK);
  const long before = EndedSessionCount("seq_scan");
  fold = Open("FOLD");
  for (int i = 0; i < 200; ++i) {
    Blank(fold);
    Put(fold, 0, "K" + std::to_string(10000 + i * 7) + "    0001");
    ASSERT_EQ(io_read(&fold, 0, i % 2), IO_OK);
    if (i % 2) {
      ASSERT_EQ(io_unlock(&fold), IO_OK);
    }
  }
  EXPECT_LT(EndedSessionCount("seq_scan") - before, 5);
}

// A rewrite changes the row in place (no new entry in any index), so that
// sessions writing at once do not queue for the indexes' pages.
TEST_F(ServerSettings, RewritesChangeRowsInPlace) {
  FileControlBlock fold = Open("FOLD");
  ASSERT_EQ(io_transtart(handle_, 0), IO_OK);
  for (int i = 0; i < 200; ++i) {
    Blank(fold);
    Put(fold, 0, "K" + std::to_string(10000 + i) + "    0001");
    ASSERT_EQ(io_add(&fold), IO_OK);
  }
  ASSERT_EQ(io_tranend(handle_, 1), IO_OK);
  for (int i = 0; i < 100; ++i) {
    Blank(fold);
    Put(fold, 0, "K" + std::to_string(10000 + i) + "    0001");
    ASSERT_EQ(io_read(&fold, 0, 1), IO_OK);
    Put(fold, 48, std::to_string(100000 + i));
    ASSERT_EQ(io_rewrite(&fold), IO_OK);
    ASSERT_EQ(io_unlock(&fold), IO_OK);
  }
  EXPECT_GE(EndedSessionCount("n_tup_hot_upd"), 90) << "of 100 rewrites";
}

TEST_F(ServerSettings, AServerThatIsNotThereIsUnreachable) {
  EXPECT_EQ(OpenWith("PgPort=1", "c"), IO_UNREACHABLE);
}

}  // namespace
}  // namespace brev::recordio::testing
