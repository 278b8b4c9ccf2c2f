// Several workstations on one PostgreSQL server: each laid out by the
// installation script with --postgresql against one database of the test
// server (BREVWIN_PG_*), the sample made once by the first; skips without a
// server.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "ado/ado.h"
#include "details/freeze_reason.h"
#include "pg_test_database.h"
#include "recordio/recordio.h"
#include "testsupport/files.h"
#include "testsupport/outside_needs.h"
#include "testsupport/temp_dir.h"

namespace fs = std::filesystem;

using brev::testing::PgTestDatabase;
using brev::testsupport::ReadFileBytes;

namespace {

class Workstations : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PgTestDatabase::ServerNamed()) BREV_SKIP_MISSING(::brev::testsupport::kNoPgServer);
    database_ = std::make_unique<PgTestDatabase>();
  }
  fs::path Prefix(int workstation) const { return dir_.path() / ("ws" + std::to_string(workstation)); }
  fs::path ProgramDir(int workstation) const { return Prefix(workstation) / "DOVRANE"; }
  fs::path Log(int workstation) const { return dir_.path() / ("ws" + std::to_string(workstation) + ".log"); }
  // Lays out workstation `n` (its own prefix and data folder) on the server.
  int Layout(int n, const std::string& extra = "", const std::string& port = PgTestDatabase::Env("BREVWIN_PG_PORT")) {
    const std::string command =
        "XDG_DATA_HOME='" + (Prefix(n) / "xdg").string() + "' XDG_CONFIG_HOME='" + (Prefix(n) / "config").string() +
        "' bash '" LAYOUT_SCRIPT "' '" + Prefix(n).string() +
        "' --build '" BUILD_DIR "' --postgresql --pg-host '" + PgTestDatabase::Env("BREVWIN_PG_HOST") +
        "' --pg-port '" + port + "' --pg-user '" + PgTestDatabase::Env("BREVWIN_PG_USER") + "' --pg-database '" +
        database_->name() + "' " + extra + " > '" + Log(n).string() + "' 2>&1";
    return std::system(command.c_str());
  }
  std::string Count(const std::string& table) const { return database_->Query("SELECT count(*) FROM " + table); }

  brev::testsupport::TempDir dir_;
  std::unique_ptr<PgTestDatabase> database_;
};

// The record library of this process, run from a workstation's program folder.
class RecordSession {
 public:
  explicit RecordSession(const fs::path& program_dir) {
    setenv("BREVWIN_PROGRAM_DIR", program_dir.c_str(), 1);
    fs::current_path(program_dir);
    EXPECT_EQ(io_connect(1, &handle_), IO_OK);
    EXPECT_EQ(io_setDirectory(handle_, "DATA", "STD"), IO_OK);
    std::memcpy(uid_.file_code, "UID ", 4);
    uid_.connection = handle_;
    open_status_ = io_open(&uid_, "");
  }
  short open_status() const { return open_status_; }
  ~RecordSession() {
    io_close(&uid_);
    io_disconnect(1, handle_);
    io_appTerminate();
  }
  short ReadUser(const char* id, short lock) {
    std::memset(uid_.record, ' ', sizeof uid_.record);
    std::memcpy(uid_.record, id, std::strlen(id));
    const short status = io_read(&uid_, 0, lock);
    if (lock && status == IO_OK) io_unlock(&uid_);
    return status;
  }
  short HoldUser(const char* id) {
    std::memset(uid_.record, ' ', sizeof uid_.record);
    std::memcpy(uid_.record, id, std::strlen(id));
    return io_read(&uid_, 0, 1);
  }

 private:
  short handle_ = 0;
  short open_status_ = -1;
  FileControlBlock uid_{};
};

TEST_F(Workstations, TheSecondJoinsTheSampleOnTheServerAndWaitsForTheFirstsRecordLock) {
  ASSERT_EQ(Layout(1), 0) << ReadFileBytes(Log(1));
  EXPECT_EQ(Count("std_uid"), "3|");
  const std::string documents = Count("gen_doc");
  // The second workstation finds the sample on the server and leaves it alone.
  ASSERT_EQ(Layout(2), 0) << ReadFileBytes(Log(2));
  EXPECT_NE(ReadFileBytes(Log(2)).find("left alone"), std::string::npos) << ReadFileBytes(Log(2));
  EXPECT_EQ(Count("std_uid"), "3|");
  EXPECT_EQ(Count("gen_doc"), documents);

  // Workstation 1 (a process of its own) holds ADMIN's user record.
  int to_child[2], to_parent[2];
  ASSERT_EQ(pipe(to_child), 0);
  ASSERT_EQ(pipe(to_parent), 0);
  const pid_t child = fork();
  if (child == 0) {
    char answer = 'x';
    {
      RecordSession first(ProgramDir(1));
      if (first.open_status() == IO_OK && first.HoldUser("ADMIN") == IO_OK) answer = 'l';
      if (write(to_parent[1], &answer, 1) != 1) _exit(2);
      char go;
      if (read(to_child[0], &go, 1) != 1) _exit(2);
    }
    _exit(0);
  }
  char answer = 0;
  ASSERT_EQ(read(to_parent[0], &answer, 1), 1);
  ASSERT_EQ(answer, 'l');
  const fs::path here = fs::current_path();
  {
    RecordSession second(ProgramDir(2));
    ASSERT_EQ(second.open_status(), IO_OK);
    EXPECT_EQ(second.ReadUser("ADMIN", 1), IO_LOCKED);
    EXPECT_EQ(second.ReadUser("ADMIN", 0), IO_OK);
    EXPECT_EQ(second.ReadUser("CLERK", 1), IO_OK);
    ASSERT_EQ(write(to_child[1], "g", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(second.ReadUser("ADMIN", 1), IO_OK) << "the lock ends with the first workstation's session";
  }
  fs::current_path(here);
}

// The SQL data source of the installation's BREVWIN.INI is the same server
// database: a statement reaches the sample's prefixed tables.
TEST_F(Workstations, TheSqlDataSourceOfTheInstallationReadsTheRecordsOnTheServer) {
  ASSERT_EQ(Layout(1), 0) << ReadFileBytes(Log(1));
  setenv("BREVWIN_PROGRAM_DIR", ProgramDir(1).c_str(), 1);
  brev::ado::Connection connection;
  connection.Open("DSN=xewcpbd7;UID=CLERK;PWD=unused");
  brev::ado::Recordset rows;
  rows.Open("SELECT count(*) AS n FROM gen_doc", connection);
  ASSERT_FALSE(rows.Eof());
  EXPECT_EQ(rows.Field("n").value_or("") + "|", Count("gen_doc"));
  EXPECT_NE(rows.Field("n").value_or("0"), "0");
}

// The folder window's freeze statements, through the second workstation's own
// BREVWIN.INI: they find a sample folder on the server and the freeze the
// workstation filed for it through the record library.
TEST_F(Workstations, TheFolderWindowsFreezeStatementsRunOnTheServer) {
  ASSERT_EQ(Layout(1), 0) << ReadFileBytes(Log(1));
  ASSERT_EQ(Layout(2), 0) << ReadFileBytes(Log(2));
  const std::string folder =
      database_->Query("SELECT file_no, file_part_no, file_internal_no FROM gen_file ORDER BY bookmark LIMIT 1");
  const size_t bar = folder.find('|'), bar2 = folder.find('|', bar + 1);
  ASSERT_NE(bar2, std::string::npos) << "a folder of the sample";
  const std::string number = folder.substr(0, bar), part = folder.substr(bar + 1, bar2 - bar - 1),
                    internal_no = folder.substr(bar2 + 1, folder.size() - bar2 - 2);
  const fs::path here = fs::current_path();
  setenv("BREVWIN_PROGRAM_DIR", ProgramDir(2).c_str(), 1);
  fs::current_path(ProgramDir(2));
  {
    short handle = 0;
    ASSERT_EQ(io_connect(1, &handle), IO_OK);
    ASSERT_EQ(io_setDirectory(handle, "data\\general", "GEN"), IO_OK);
    FileControlBlock freeze{};
    std::memcpy(freeze.file_code, "FRZ ", 4);
    freeze.connection = handle;
    if (io_open(&freeze, "") != IO_OK) {
      ASSERT_EQ(io_create(&freeze, ""), IO_OK);
    }
    std::memset(freeze.record, ' ', sizeof freeze.record);
    freeze.record[0] = 'F';
    std::memcpy(freeze.record + 2, internal_no.data(), std::min<size_t>(internal_no.size(), 8));
    std::memcpy(freeze.record + 48, "Court order", 11);
    ASSERT_EQ(io_add(&freeze), IO_OK);
    io_close(&freeze);
    io_disconnect(1, handle);
    io_appTerminate();
  }
  brev::ado::Connection connection;
  connection.Open("DSN=xewcpbd7;UID=CLERK;PWD=unused");
  EXPECT_EQ(brev::details::HoldingFreezeReason(connection, "S", "gen", number, part), "Court order");
  EXPECT_EQ(brev::details::HoldingFreezeReason(connection, "S", "gen", "NO SUCH FOLDER", "0001"), std::nullopt);
  fs::current_path(here);
}

TEST_F(Workstations, ARecreatedSampleReplacesTheOldOneWhole) {
  ASSERT_EQ(Layout(1), 0) << ReadFileBytes(Log(1));
  const std::string documents = Count("gen_doc"), boxes = Count("gen_box");
  database_->Command("INSERT INTO std_uid (record) SELECT record FROM std_uid LIMIT 1", true);
  ASSERT_EQ(Layout(1, "--recreate-sample"), 0) << ReadFileBytes(Log(1));
  EXPECT_EQ(Count("std_uid"), "3|");
  EXPECT_EQ(Count("gen_doc"), documents);
  EXPECT_EQ(Count("gen_box"), boxes);
}

// The password reaches the settings only as the name of an owner-only file;
// a file others may read is refused by name, and nothing is laid out.
TEST_F(Workstations, ThePasswordStaysInAnOwnerOnlyFile) {
  const fs::path password = dir_.path() / "pg-password";
  // The server's own password where it checks passwords.
  std::string secret = "pw-not-in-settings";
  if (const std::string file = PgTestDatabase::Env("BREVWIN_PG_PASSWORD_FILE"); !file.empty())
    std::getline(std::ifstream(file), secret);
  std::ofstream(password) << secret << "\n";
  chmod(password.c_str(), 0644);
  EXPECT_NE(Layout(1, "--pg-password-file '" + password.string() + "'"), 0);
  EXPECT_NE(ReadFileBytes(Log(1)).find(password.string() + " may be read by others"), std::string::npos)
      << ReadFileBytes(Log(1));
  EXPECT_FALSE(fs::exists(Prefix(1) / "BREVWIN.INI"));

  chmod(password.c_str(), 0600);
  ASSERT_EQ(Layout(1, "--pg-password-file '" + password.string() + "'"), 0) << ReadFileBytes(Log(1));
  const std::string settings = ReadFileBytes(Prefix(1) / "BREVWIN.INI");
  EXPECT_EQ(settings.find(secret), std::string::npos);
  EXPECT_NE(settings.find("PgPasswordFile=Z:"), std::string::npos) << settings;
  EXPECT_EQ(ReadFileBytes(Log(1)).find(secret), std::string::npos);
}

// The TLS settings reach libpq for the records and the SQL data source: with
// verify-full and a CA file that is not there, neither connects.
TEST_F(Workstations, VerifyFullWithoutItsCertificateKeepsBothClientsOff) {
  ASSERT_EQ(Layout(1), 0) << ReadFileBytes(Log(1));
  const fs::path ini = Prefix(1) / "BREVWIN.INI";
  std::string settings = ReadFileBytes(ini);
  for (const std::string key : {"PgSslMode=", "\nSslMode="}) {
    const size_t at = settings.find(key + "\n");
    ASSERT_NE(at, std::string::npos) << key;
    settings.insert(at + key.size(), "verify-full");
  }
  for (const std::string key : {"PgSslRootCert=", "\nSslRootCert="}) {
    const size_t at = settings.find(key + "\n");
    ASSERT_NE(at, std::string::npos) << key;
    settings.insert(at + key.size(), "Z:\\missing\\ca.crt");
  }
  std::ofstream(ini, std::ios::trunc) << settings;

  const fs::path here = fs::current_path();
  EXPECT_EQ(RecordSession(ProgramDir(1)).open_status(), IO_UNREACHABLE);
  fs::current_path(here);

  brev::ado::Connection connection;
  EXPECT_THROW(connection.Open("DSN=xewcpbd7;UID=CLERK;PWD=unused"), brev::ado::Error);
}

// A server that does not answer fails the layout with its address and leaves
// no sample behind.
// A database laid out by another version of the programs: a workstation
// neither joins it nor lays anything out, and the record library refuses it
// with its status for a database that is not a records database of its own.
TEST_F(Workstations, ADatabaseOfAnotherLayoutVersionIsRefusedWhole) {
  ASSERT_EQ(Layout(1), 0) << ReadFileBytes(Log(1));
  EXPECT_EQ(database_->Query("SELECT version FROM brevwin_layout"), "1|");
  database_->Query("UPDATE brevwin_layout SET version = 7");
  EXPECT_NE(Layout(2), 0);
  EXPECT_NE(ReadFileBytes(Log(2)).find("was laid out by another version of the programs (layout 7"),
            std::string::npos)
      << ReadFileBytes(Log(2));
  EXPECT_FALSE(fs::exists(Prefix(2) / "xdg" / "brevwin" / "data"));
  EXPECT_EQ(Count("std_uid"), "3|") << "the other version's records stay as they were";
  const fs::path here = fs::current_path();
  {
    RecordSession first(ProgramDir(1));
    EXPECT_EQ(first.open_status(), IO_DAMAGED);
  }
  fs::current_path(here);
}

TEST_F(Workstations, AnUnreachableServerFailsTheSampleWithItsAddress) {
  EXPECT_NE(Layout(1, "", "1"), 0);
  EXPECT_NE(ReadFileBytes(Log(1)).find("cannot be reached"), std::string::npos) << ReadFileBytes(Log(1));
  EXPECT_FALSE(fs::exists(Prefix(1) / "xdg" / "brevwin" / "data"));
}

}  // namespace
