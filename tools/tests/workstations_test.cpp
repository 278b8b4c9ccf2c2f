// Several workstations on one PostgreSQL server: each laid out by the
// installation script with --postgresql against one database of the test
// server (BREVWIN_PG_*), the sample made once by the first; skips without a
// server. And the trial server of the README, started here on ports of its
// own: stopped, started again and deleted, refusing folders it did not make,
// and setting a login role's password from a file.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "ado/ado.h"
#include "details/freeze_reason.h"
#include "pg_test_database.h"
#include "recordio/recordio.h"
#include "testsupport/files.h"
#include "testsupport/fresh_process.h"
#include "testsupport/local_accounts.h"
#include "testsupport/outside_needs.h"
#include "testsupport/private_pg_server.h"
#include "testsupport/temp_dir.h"

namespace fs = std::filesystem;

using brev::testing::PgTestDatabase;
using brev::testsupport::ReadFileBytes;
using brev::testsupport::WriteFileBytes;

namespace {

// Every case runs in a process of its own: the record library and the SQL
// access layer keep the installation they first read for the life of the
// process, and a case's program folder and working folder are its own.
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

  // Under /tmp: the engine keeps the paths of the sample's data in fields of
  // a fixed width, which a long TMPDIR would overrun.
  brev::testsupport::TempDir dir_{"/tmp"};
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
  if (!brev::testsupport::InFreshProcess()) return;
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
  if (!brev::testsupport::InFreshProcess()) return;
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
  if (!brev::testsupport::InFreshProcess()) return;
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
  if (!brev::testsupport::InFreshProcess()) return;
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
  if (!brev::testsupport::InFreshProcess()) return;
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
  if (!brev::testsupport::InFreshProcess()) return;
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
  if (!brev::testsupport::InFreshProcess()) return;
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
  if (!brev::testsupport::InFreshProcess()) return;
  EXPECT_NE(Layout(1, "", "1"), 0);
  EXPECT_NE(ReadFileBytes(Log(1)).find("cannot be reached"), std::string::npos) << ReadFileBytes(Log(1));
  EXPECT_FALSE(fs::exists(Prefix(1) / "xdg" / "brevwin" / "data"));
}

// A port of 127.0.0.1 that nothing listens on just now.
int FreePort() {
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  const bool bound = bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) == 0;
  close(probe);
  return bound ? ntohs(address.sin_port) : 0;
}

// The lines of `text` that start with `prefix`, without it.
std::vector<std::string> LinesAfter(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(prefix)) lines.push_back(line.substr(prefix.size()));
  return lines;
}

// Every occurrence of `from` in `text` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Runs the trial server's script as the README does, from the source folder;
// its exit status, what it said in *said.
int Cluster(const std::string& arguments, std::string* said) {
  brev::testsupport::TempDir out;
  const std::string source = fs::path(PG_CLUSTER_SCRIPT).parent_path().parent_path().string();
  const int status = std::system(("cd '" + source + "' && bash scripts/pg-cluster.sh " + arguments + " > '" +
                                  (out / "said").string() + "' 2>&1")
                                     .c_str());
  *said = ReadFileBytes(out / "said");
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A trial server's folder, deleted with its server when the test ends.
struct DeletesTheServer {
  fs::path folder;
  ~DeletesTheServer() {
    std::string said;
    if (!fs::exists(folder)) return;
    EXPECT_EQ(Cluster("delete '" + folder.string() + "'", &said), 0) << said;
  }
};

// Runs one statement as the trial server's admin, its password from `pgpass`;
// true when it ran.
bool AdminRuns(int port, const fs::path& pgpass, const std::string& statement) {
  return std::system(("PGPASSFILE='" + pgpass.string() + "' psql -X -q -h 127.0.0.1 -p " + std::to_string(port) +
                      " -U brevwin -d postgres -v ON_ERROR_STOP=1 -c '" + statement + "' > /dev/null 2>&1")
                         .c_str()) == 0;
}


// Where the trial servers' folders are made: as root, the server runs as
// the postgres user, who passes through it whatever the caller's TMPDIR is.
constexpr const char* kTrialServersRoot = "/tmp";

// The README's trial server: the commands of step 1 that it prints run as
// printed, with no terminal (a records database, the staff group, a login
// role whose password comes from a file), and they are the README's step 1
// with the server's host, port and admin in place of HOST, PORT and ADMIN.
TEST(TrialServer, PrintsTheReadmesStepOneAndItRunsAsPrinted) {
  if (!brev::testsupport::PrivatePgServer::ProgramsInstalled())
    BREV_SKIP_MISSING(brev::testsupport::kNoPgServerPrograms);
  brev::testsupport::TempDir dir(kTrialServersRoot);
  fs::permissions(dir.path(), fs::perms(0711));  // the server's own account passes through
  const int port = FreePort();
  ASSERT_NE(port, 0);
  const fs::path server = dir.path() / "pg", printed_file = dir.path() / "printed";
  const DeletesTheServer deletes{server};
  ASSERT_EQ(std::system(("bash '" PG_CLUSTER_SCRIPT "' start '" + server.string() + "' " + std::to_string(port) +
                         " --no-fsync > '" + printed_file.string() + "' 2>&1").c_str()),
            0)
      << ReadFileBytes(printed_file);
  const std::string printed = ReadFileBytes(printed_file);
  const std::vector<std::string> commands = LinesAfter(printed, "#   ");
  ASSERT_FALSE(commands.empty()) << printed;

  // As printed, from another folder, in a shell that knows none of the
  // server's variables.
  std::string script;
  for (const std::string& command : commands) script += command + "\n";
  WriteFileBytes(dir.path() / "step1.sh", script);
  const fs::path log = dir.path() / "step1.log";
  ASSERT_EQ(std::system(("cd / && env -u PGPASSFILE -u PGHOST -u PGPORT -u PGUSER -u PGDATABASE -u PGPASSWORD bash -e '" +
                         (dir.path() / "step1.sh").string() + "' < /dev/null > '" + log.string() + "' 2>&1")
                            .c_str()),
            0)
      << script << ReadFileBytes(log);
  std::string password;
  std::getline(std::ifstream(server / "alice.password"), password);
  ASSERT_FALSE(password.empty());
  const fs::path answer = dir.path() / "answer";
  ASSERT_EQ(std::system(("PGPASSFILE=/dev/null PGPASSWORD='" + password + "' psql -X -A -t -h 127.0.0.1 -p " +
                         std::to_string(port) + " -U alice -d brevwin -c \"SELECT rolsuper, pg_has_role("
                         "'brevwin_staff', 'MEMBER') FROM pg_roles WHERE rolname = current_user\" > '" +
                         answer.string() + "' 2>&1")
                            .c_str()),
            0)
      << ReadFileBytes(answer);
  EXPECT_EQ(ReadFileBytes(answer), "f|t\n") << "alice signs on with her password, a member of the staff group";

  // The README's step 1, its placeholders filled in.
  std::set<std::string> readme_commands;
  for (const std::string& line : LinesAfter(ReadFileBytes(README_FILE), "       ")) {
    if (!line.starts_with("createdb ") && !line.starts_with("psql ")) continue;
    if (line.find("-h HOST") == std::string::npos || line.find(" brevwin") == std::string::npos) continue;
    readme_commands.insert(line);
  }
  std::set<std::string> printed_commands;
  const std::string scripts = fs::path(PG_CLUSTER_SCRIPT).parent_path().string() + "/";
  for (std::string command : commands) {
    if (!command.starts_with("createdb ") && !command.starts_with("psql ")) continue;
    command = Replaced(command, "-h 127.0.0.1 -p " + std::to_string(port) + " -U brevwin", "-h HOST -p PORT -U ADMIN");
    command = Replaced(command, scripts, "scripts/");
    printed_commands.insert(Replaced(command, (server / "alice.password").string(), "alice.password"));
  }
  EXPECT_EQ(readme_commands, printed_commands);
}

// The trial server is brought back by start after a stop (a reboot), with its
// password and data; stop only stops it, and only delete removes it.
TEST(TrialServer, StartsAgainWithItsPasswordAndDataAndIsRemovedOnlyByDelete) {
  if (!brev::testsupport::PrivatePgServer::ProgramsInstalled())
    BREV_SKIP_MISSING(brev::testsupport::kNoPgServerPrograms);
  brev::testsupport::TempDir dir(kTrialServersRoot);
  fs::permissions(dir.path(), fs::perms(0711));  // the server's own account passes through
  const fs::path server = dir.path() / "pg", pgpass = server / "pgpass";
  const DeletesTheServer deletes{server};
  const std::string folder = " '" + server.string() + "' ";
  const int port = FreePort();
  std::string said;
  ASSERT_EQ(Cluster("start" + folder + std::to_string(port) + " --no-fsync", &said), 0) << said;
  const std::string password = ReadFileBytes(server / "brevwin.password");
  ASSERT_TRUE(AdminRuns(port, pgpass, "CREATE TABLE kept (x int)"));

  ASSERT_EQ(Cluster("stop" + folder, &said), 0) << said;
  EXPECT_FALSE(AdminRuns(port, pgpass, "SELECT 1")) << "stopped";
  EXPECT_TRUE(fs::exists(server / "data" / "PG_VERSION")) << "stop keeps the server";

  const int again = FreePort();
  ASSERT_EQ(Cluster("start" + folder + std::to_string(again) + " --no-fsync", &said), 0) << said;
  EXPECT_EQ(ReadFileBytes(server / "brevwin.password"), password);
  EXPECT_TRUE(AdminRuns(again, pgpass, "SELECT * FROM kept")) << "its password and data kept";
  EXPECT_NE(Cluster("start" + folder + std::to_string(again), &said), 0);
  EXPECT_NE(said.find("runs already"), std::string::npos) << said;

  // A start that fails before the server writes its log still says so.
  ASSERT_EQ(Cluster("stop" + folder, &said), 0) << said;
  fs::remove(server / "run" / "server.log");
  fs::create_directory(server / "run" / "server.log");
  EXPECT_NE(Cluster("start" + folder + std::to_string(again), &said), 0);
  EXPECT_NE(said.find("pg-cluster: the server did not start on port " + std::to_string(again)), std::string::npos)
      << said;

  ASSERT_EQ(Cluster("delete" + folder, &said), 0) << said;
  EXPECT_FALSE(fs::exists(server));
}

// A folder the script did not make may hold links that another user put
// there, or be one: it is refused with what to do, and nothing is written
// or started in it (as root: nothing there is given to the server's user).
TEST(TrialServer, RefusesAFolderItDidNotMakeAndWritesNothingThere) {
  if (!brev::testsupport::PrivatePgServer::ProgramsInstalled())
    BREV_SKIP_MISSING(brev::testsupport::kNoPgServerPrograms);
  using brev::testsupport::LocalAccounts;
  if (!LocalAccounts::Possible()) BREV_SKIP_MISSING("root's rights to make a second account (useradd)");
  LocalAccounts accounts;
  brev::testsupport::TempDir dir("/tmp");  // the other account reaches it whatever TMPDIR is
  fs::permissions(dir.path(), fs::perms(01777));  // a temporary folder every user shares
  const std::string other = accounts.Add(dir.path() / "home", false);
  ASSERT_FALSE(other.empty());
  // A file of the other user's that anyone may write: a password written
  // through a link to it is theirs to read.
  const fs::path loot = dir.path() / "home" / "loot";
  ASSERT_EQ(LocalAccounts::Run(other, "install -m 666 /dev/null '" + loot.string() + "'"), 0);
  const fs::path roots = dir.path() / "roots";
  fs::create_directory(roots);
  WriteFileBytes(roots / "kept", "root's");

  struct Case {
    const char* what;
    std::string others_command, said;  // the other user's command, given the folder as $1
  };
  const Case cases[] = {
      {"made first by another user, with links to its file",
       "mkdir -m 777 \"$1\" && for f in brevwin.password pgpass initdb.password pg-cluster.folder initdb.log; do "
       "ln -s '" + loot.string() + "' \"$1/$f\"; done",
       "belongs to another user"},
      {"a link to a folder of root's", "ln -s '" + roots.string() + "' \"$1\"", "is a link"},
      {"root's own, that others may write", "", "holds no server of this script"},
      {"root's own, with a file in it", "", "holds no server of this script"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = dir.path() / ("case" + std::to_string(++n));
    if (!c.others_command.empty()) {
      ASSERT_EQ(LocalAccounts::Run(other, "sh -c '" + Replaced(c.others_command, "'", "'\\''") + "' make '" +
                                              folder.string() + "'"),
                0);
    } else {
      fs::create_directory(folder);
      if (n == 3) fs::permissions(folder, fs::perms(0777));
      if (n == 4) WriteFileBytes(folder / "notes", "the administrator's");
    }
    std::string said;
    EXPECT_NE(Cluster("start '" + folder.string() + "' " + std::to_string(FreePort()) + " --no-fsync", &said), 0);
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_NE(said.find("mktemp -d"), std::string::npos) << said;
    EXPECT_EQ(ReadFileBytes(loot), "") << "no password reaches the other user";
    EXPECT_FALSE(fs::exists(fs::path(folder) / "data")) << "no server made there";
    struct stat st {};
    ASSERT_EQ(stat(roots.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u) << "root's folder stays root's";
    EXPECT_EQ(std::distance(fs::directory_iterator(roots), fs::directory_iterator()), 1);
    EXPECT_NE(Cluster("delete '" + folder.string() + "'", &said), 0) << "nor is it deleted";
  }
}

// A name in a folder that every user shares (sticky, world-writable) that
// another user swaps for a link to a folder of root's in the instant between
// the script's look at it and its entry: the script finds it has entered
// another folder than the one named, and deletes nothing. The swap is made
// at that instant by a DEBUG trap of the script's shell (BASH_ENV), right
// before the command that enters the folder itself.
TEST(TrialServer, ADeleteNeverRemovesAFolderSwappedInWhileItIsEntered) {
  using brev::testsupport::LocalAccounts;
  if (!LocalAccounts::Possible()) BREV_SKIP_MISSING("root's rights to make a second account (useradd)");
  LocalAccounts accounts;
  brev::testsupport::TempDir dir(kTrialServersRoot);
  fs::permissions(dir.path(), fs::perms(01777));
  const std::string other = accounts.Add(dir.path() / "home", false);
  ASSERT_FALSE(other.empty());
  // Root's fresh folder, empty and owner-only: one the script would delete.
  const fs::path roots = dir.path() / "roots", named = dir.path() / "trial", swapped = dir.path() / "swapped";
  fs::create_directory(roots);
  fs::permissions(roots, fs::perms::owner_all);
  ASSERT_EQ(LocalAccounts::Run(other, "mkdir -m 700 '" + named.string() + "'"), 0);
  const fs::path trap = dir.path() / "swap.bash";
  WriteFileBytes(trap,
                 "set -o functrace\n"
                 "trap 'case $BASH_COMMAND in \"cd -P -- \"*)\n"
                 "  target=$(eval \"printf %s ${BASH_COMMAND#cd -P -- }\")\n"
                 "  case $target in /*) ;; *) target=$PWD/$target ;; esac\n"
                 "  if [ \"$(realpath -ms -- \"$target\")\" = '\\''" + named.string() + "'\\'' ] && [ ! -e '\\''" +
                     swapped.string() + "'\\'' ]; then\n"
                 "    touch '\\''" + swapped.string() + "'\\''\n"
                 "    runuser -u " + other +
                     " -- sh -c '\\''mv \"$1\" \"$1.kept\" && ln -s \"$2\" \"$1\"'\\'' swap '\\''" +
                     named.string() + "'\\'' '\\''" + roots.string() + "'\\'' || true\n"
                 "  fi ;;\n"
                 "esac' DEBUG\n");
  std::string said;
  {
    const brev::testsupport::ScopedEnv bash_env("BASH_ENV", trap.string());
    EXPECT_NE(Cluster("delete '" + named.string() + "'", &said), 0) << said;
  }
  ASSERT_TRUE(fs::exists(swapped)) << "the name was swapped while the script entered it\n" << said;
  EXPECT_TRUE(fs::is_symlink(named));
  EXPECT_NE(said.find(named.string() + " was replaced by a link while it was entered"), std::string::npos) << said;
  struct stat st {};
  ASSERT_EQ(stat(roots.c_str(), &st), 0) << "root's folder is still there";
  EXPECT_EQ(st.st_uid, 0u);
}

// As root the server runs as its own user, who may put a link to a file
// only root may read in place of the server's log: a start that fails shows
// the log as that user reads it, never the file the link names.
TEST(TrialServer, AFailedStartShowsNoFileTheServersUserLinkedTheLogTo) {
  if (!brev::testsupport::PrivatePgServer::ProgramsInstalled())
    BREV_SKIP_MISSING(brev::testsupport::kNoPgServerPrograms);
  BREV_SKIP_UNLESS_ROOT("the server runs as its own user only where root starts it");
  brev::testsupport::TempDir dir(kTrialServersRoot);
  fs::permissions(dir.path(), fs::perms(0711));
  const fs::path server = dir.path() / "pg", secret = dir.path() / "shadow";
  const DeletesTheServer deletes{server};
  WriteFileBytes(secret, "root:a secret of root's only\n");
  fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
  const std::string folder = " '" + server.string() + "' ";
  std::string said;
  ASSERT_EQ(Cluster("start" + folder + std::to_string(FreePort()) + " --no-fsync", &said), 0) << said;
  ASSERT_EQ(Cluster("stop" + folder, &said), 0) << said;
  ASSERT_EQ(std::system(("runuser -u postgres -- ln -sfn '" + secret.string() + "' '" +
                         (server / "run" / "server.log").string() + "'").c_str()),
            0);

  EXPECT_NE(Cluster("start" + folder + std::to_string(FreePort()) + " --no-fsync", &said), 0) << said;
  EXPECT_NE(said.find("the server did not start"), std::string::npos) << said;
  EXPECT_EQ(said.find("a secret of root's only"), std::string::npos) << said;
  EXPECT_EQ(ReadFileBytes(secret), "root:a secret of root's only\n");
}

// The login role's password file is read as the programs read it (the line
// ends at a carriage return too), and a first line that the server would
// keep as a stored hash is refused, the role's password left as it was.
TEST(TrialServer, TheLoginPasswordIsTheLineTheProgramsReadAndNeverAHash) {
  if (!brev::testsupport::PrivatePgServer::ProgramsInstalled())
    BREV_SKIP_MISSING(brev::testsupport::kNoPgServerPrograms);
  brev::testsupport::TempDir dir(kTrialServersRoot);
  fs::permissions(dir.path(), fs::perms(0711));
  const fs::path server = dir.path() / "pg", pgpass = server / "pgpass", file = dir.path() / "carol.password";
  const DeletesTheServer deletes{server};
  const int port = FreePort();
  std::string said;
  ASSERT_EQ(Cluster("start '" + server.string() + "' " + std::to_string(port) + " --no-fsync", &said), 0) << said;
  ASSERT_TRUE(AdminRuns(port, pgpass, "CREATE ROLE carol LOGIN"));
  const std::string scripts = fs::path(PG_CLUSTER_SCRIPT).parent_path().string();
  auto set_password = [&](const std::string& first_line) {
    WriteFileBytes(file, first_line);
    fs::permissions(file, fs::perms(0600));
    const fs::path out = dir.path() / "said";
    const int status = std::system(("PGPASSFILE='" + pgpass.string() + "' psql -X -q -h 127.0.0.1 -p " +
                                    std::to_string(port) + " -U brevwin -d postgres -v ON_ERROR_STOP=1 -v role=carol "
                                    "-v file='" + file.string() + "' -f '" + scripts + "/pg-login-password.sql' > '" +
                                    out.string() + "' 2>&1").c_str());
    said = ReadFileBytes(out);
    return status == 0;
  };
  auto signs_on = [&](const std::string& password) {
    return std::system(("PGPASSFILE=/dev/null PGPASSWORD='" + password + "' psql -X -q -h 127.0.0.1 -p " +
                        std::to_string(port) + " -U carol -d postgres -c 'SELECT 1' > /dev/null 2>&1")
                           .c_str()) == 0;
  };
  ASSERT_TRUE(set_password("from Windows\r\nsecond line\r\n")) << said;
  EXPECT_TRUE(signs_on("from Windows")) << "the password without its carriage return";

  struct Refused {
    const char* first_line;
    const char* said;
  };
  for (const Refused& refused : {
           Refused{"md50123456789abcdef0123456789abcdef\n", "shaped like a stored password hash"},
           Refused{"SCRAM-SHA-256$4096:c2FsdA==$c3RvcmVk:c2VydmVy\r\n", "shaped like a stored password hash"},
           Refused{"\r\n", "holds no password"},
       }) {
    SCOPED_TRACE(refused.first_line);
    EXPECT_FALSE(set_password(refused.first_line));
    EXPECT_NE(said.find(refused.said), std::string::npos) << said;
    EXPECT_TRUE(signs_on("from Windows")) << "the password stays as it was";
  }
}

}  // namespace
