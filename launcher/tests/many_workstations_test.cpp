// Several people at once on one PostgreSQL database, set up as the README's
// "Several workstations" says: a server that checks passwords, the staff
// group role made by scripts/pg-staff-role.sql, one login role per user
// (neither a superuser), two installations laid out by the layout script
// with one shared data folder, and the launchers of both workstations as
// processes of their own signed on at the same time: the installed programs
// on a private X server each (desktop_driver.h), or the launcher with
// scripted UI services where the test reads its messages
// (workstation_runner.h); as root, also three workstations each laid out
// by a Unix account of its own. Skips without a server (BREVWIN_PG_*).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "pg_test_database.h"
#include "testsupport/outside_needs.h"
#include "two_desktops_road.h"
#include "testsupport/files.h"
#include "testsupport/local_accounts.h"
#include "testsupport/temp_dir.h"
#include "workstation_runner.h"

namespace brev::launcher {
namespace {

namespace fs = std::filesystem;
using testing::PgTestDatabase;
using testkit::WorkstationProcess;
using testsupport::ReadFileBytes;

class ManyWorkstations : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PgTestDatabase::ServerNamed()) BREV_SKIP_MISSING(::brev::testsupport::kNoPgServer);
    database_ = std::make_unique<PgTestDatabase>();
    // Step 1 of the README's commands, as the server's administrator: the
    // staff group on the records database, then a login role per user in
    // it, its password given from a file of the administrator's.
    ASSERT_NO_FATAL_FAILURE(AsAdministrator("-f '" STAFF_ROLE_SCRIPT "'"));
    for (int n : {1, 2, 3}) {
      const fs::path given = dir_.path() / ("given" + std::to_string(n) + ".password");
      std::ofstream(given) << Password(n) << "\n";
      fs::permissions(given, fs::perms::owner_read | fs::perms::owner_write);
      ASSERT_NO_FATAL_FAILURE(AsAdministrator("-c 'CREATE ROLE " + Role(n) + " LOGIN IN ROLE brevwin_staff'"));
      roles_made_ = n;
      ASSERT_NO_FATAL_FAILURE(AsAdministrator("-v role=" + Role(n) + " -v file='" + given.string() +
                                              "' -f '" LOGIN_PASSWORD_SCRIPT "'"));
      WritePasswordFile(n, Password(n));
    }
  }
  // psql on the records database as the server's administrator, with `arguments`.
  void AsAdministrator(const std::string& arguments) const {
    const fs::path log = dir_.path() / "admin.log";
    const std::string psql = "psql -X -q -h '" + Env("BREVWIN_PG_HOST") + "' -p '" + Env("BREVWIN_PG_PORT") +
                             "' -U '" + Env("BREVWIN_PG_USER") + "' -d '" + database_->name() +
                             "' -v ON_ERROR_STOP=1 " + arguments + " > '" + log.string() + "' 2>&1";
    ASSERT_EQ(std::system(psql.c_str()), 0) << arguments << "\n" << ReadFileBytes(log);
  }
  void TearDown() override {
    if (!database_) return;
    // The login roles own nothing: the tables are the staff group's.
    for (int n = 1; n <= roles_made_; ++n) {
      try {
        database_->Command("DROP ROLE IF EXISTS " + Role(n));
      } catch (const std::exception&) {
      }
    }
  }

  static std::string Env(const char* name) { return PgTestDatabase::Env(name); }
  static std::string Role(int n) { return "brevws" + std::to_string(n) + "_" + std::to_string(getpid()); }
  static std::string Password(int n) { return "pw-of-workstation-" + std::to_string(n); }
  fs::path PasswordFile(int n) const { return dir_.path() / ("ws" + std::to_string(n) + ".password"); }
  void WritePasswordFile(int n, const std::string& password) {
    std::ofstream(PasswordFile(n)) << password << "\n";
    fs::permissions(PasswordFile(n), fs::perms::owner_read | fs::perms::owner_write);
  }
  fs::path Prefix(int n) const { return dir_.path() / ("ws" + std::to_string(n)); }
  fs::path ProgramDir(int n) const { return Prefix(n) / "DOVRANE"; }
  fs::path Shared() const { return dir_.path() / "shared"; }
  fs::path Log(int n) const { return dir_.path() / ("layout" + std::to_string(n) + ".log"); }
  fs::path RuntimeDir(int n) const { return dir_.path() / ("run" + std::to_string(n)); }
  std::map<std::string, std::string> Environment(int n) const {
    return {{"XDG_DATA_HOME", (Prefix(n) / "xdg").string()},
            {"XDG_CONFIG_HOME", (Prefix(n) / "config").string()},
            {"XDG_RUNTIME_DIR", RuntimeDir(n).string()},
            {"BREVWIN_TRACE_FILE", (Prefix(n) / "trace.trc").string()}};
  }
  // The layout script's options for workstation n: its own login role and
  // password file, the shared data folder.
  std::string LayoutOptions(int n, const std::string& password_file = "") const {
    return "--postgresql --pg-host '" + Env("BREVWIN_PG_HOST") + "' --pg-port '" + Env("BREVWIN_PG_PORT") +
           "' --pg-database '" + database_->name() + "' --pg-user " + Role(n) +
           " --pg-role brevwin_staff --pg-password-file '" +
           (password_file.empty() ? PasswordFile(n).string() : password_file) + "' --shared-data '" +
           Shared().string() + "'";
  }
  // Lays out workstation n.
  int Layout(int n, const std::string& extra = "") {
    fs::create_directories(RuntimeDir(n));
    fs::permissions(RuntimeDir(n), fs::perms::owner_all);
    std::string command;
    for (const auto& [name, value] : Environment(n)) command += name + "='" + value + "' ";
    command += "bash '" LAYOUT_SCRIPT "' '" + Prefix(n).string() + "' --build '" BUILD_DIR "' " + LayoutOptions(n) +
               " " + extra + " > '" + Log(n).string() + "' 2>&1";
    return std::system(command.c_str());
  }
  std::unique_ptr<WorkstationProcess> SignOn(int n, const std::string& user, const std::string& password) {
    return std::make_unique<WorkstationProcess>(ProgramDir(n), user, password, "GENERAL", Environment(n));
  }
  // The session folders the launchers of user/workstation n left behind.
  int SessionFoldersLeft(int n) const { return testkit::SessionFoldersIn(RuntimeDir(n)); }

  // Under /tmp: the accounts of the case that makes them reach their homes
  // and the shared folder here whatever the caller's TMPDIR is.
  testsupport::TempDir dir_{"/tmp"};
  std::unique_ptr<PgTestDatabase> database_;
  int roles_made_ = 0;
};

TEST_F(ManyWorkstations, TwoLoginRolesWorkOnOneDatabaseAtOnceAndAReindexHoldsOffNewSignOns) {
  ASSERT_EQ(Layout(1), 0) << ReadFileBytes(Log(1));
  ASSERT_EQ(Layout(2), 0) << ReadFileBytes(Log(2));
  EXPECT_NE(ReadFileBytes(Log(2)).find("left alone"), std::string::npos) << "the sample is made once";
  EXPECT_EQ(database_->Query("SELECT rolsuper FROM pg_roles WHERE rolname IN ('" + Role(1) + "', '" + Role(2) + "')"),
            "f|f|");
  EXPECT_EQ(database_->Query("SELECT count(*) FROM pg_tables WHERE schemaname = 'public' AND tableowner <> "
                             "'brevwin_staff'"),
            "0|")
      << "every table belongs to the staff group";
  // The attachments and the engine's databases lie once, in the shared folder.
  for (int n : {1, 2}) {
    EXPECT_EQ(fs::canonical(Prefix(n) / "images"), fs::canonical(Shared() / "images"));
    EXPECT_EQ(fs::canonical(Prefix(n) / "MISC"), fs::canonical(Shared() / "MISC"));
  }
  EXPECT_TRUE(fs::is_directory(Shared() / "MISC" / "TARQ" / "GENERAL"));
  EXPECT_FALSE(fs::is_empty(Shared() / "images" / "general"));

  // Both sign on to GENERAL at the same time, with their own logins.
  auto officer = SignOn(1, "OFFICER", "officer7");
  auto admin = SignOn(2, "ADMIN", "records1");
  ASSERT_TRUE(officer->WaitForLine("signed-on")) << officer->Output();
  ASSERT_TRUE(admin->WaitForLine("signed-on")) << admin->Output();
  // Each starts its installation's search program; a re-index holds off new
  // sign-ons only; File > Exit ends each launcher and its session folder goes.
  testkit::ExpectSearchAndReindexRules(ProgramDir(1), *officer, *admin, [&] { return SignOn(2, "CLERK", "search22"); });
  EXPECT_EQ(SessionFoldersLeft(1), 0);
  EXPECT_EQ(SessionFoldersLeft(2), 0);
}

// The installed programs of both workstations, each on a desktop of its own
// (its own X server, home, installation and login role): OFFICER and ADMIN
// signed on at once see each other's check-out and new version, and Search
// by Text finds the same from both.
TEST_F(ManyWorkstations, OfficerAndAdminOnTheirOwnDesktopsSeeEachOthersAttachmentWorkAndTextHits) {
  road::Desktop officer(LAYOUT_SCRIPT, BUILD_DIR, LayoutOptions(1));
  ASSERT_TRUE(officer.laid_out()) << officer.layout_log();
  road::Desktop admin(LAYOUT_SCRIPT, BUILD_DIR, LayoutOptions(2));
  ASSERT_TRUE(admin.laid_out()) << admin.layout_log();
  const auto fields = road::Split(database_->Query(
      "SELECT trim(d.doc_file_no), trim(d.doc_file_part_no), trim(d.doc_registration) FROM gen_atts a"
      " JOIN gen_doc d ON d.doc_internal_no = a.atts_docintno WHERE a.atts_description = '" +
      std::string(road::kSurvey) + "'"), '|');
  ASSERT_EQ(fields.size(), 4u) << "one document, three values";
  const road::AttachedDocument document{fields[0], fields[1], fields[2]};

  ASSERT_NO_FATAL_FAILURE(road::SignOnAndStartSearch(officer, "OFFICER", "officer7"));
  ASSERT_NO_FATAL_FAILURE(road::SignOnAndStartSearch(admin, "ADMIN", "records1"));
  road::ExpectEachSeesTheOthersWork(officer, "OFFICER", admin, document);
}

// The README's steps word for word for three workstations, each its own Unix
// account (root only) with its own home, login role, password file and
// desktop: the administrator makes the shared folder the staff group's, each
// user writes their password file and lays out their installation, then all
// three sign on at once and Search by Text gives each the same hits.
TEST_F(ManyWorkstations, ThreeWorkstationsEachLaidOutByItsOwnAccountSignOnAndSearch) {
  BREV_NEED_LOCAL_ACCOUNTS("to make the workstations' accounts");
  testsupport::LocalAccounts accounts;
  ASSERT_TRUE(accounts.made_group());
  fs::permissions(dir_.path(), fs::perms(0755));  // the shared folder's parent, as /srv is
  ASSERT_EQ(accounts.MakeGroupFolder(Shared()), 0);
  const struct {
    const char* user;
    const char* password;
  } people[] = {{"ADMIN", "records1"}, {"OFFICER", "officer7"}, {"CLERK", "search22"}};
  std::vector<std::unique_ptr<road::Desktop>> desktops;
  for (int n : {1, 2, 3}) {
    const std::string account = accounts.Add(dir_.path() / ("account" + std::to_string(n)));
    ASSERT_FALSE(account.empty());
    auto desktop = std::make_unique<road::Desktop>(road::OwnAccount{account});
    if (desktop->Shell("test -x '" BUILD_DIR "/bin/dovrane'") != 0)
      BREV_SKIP_MISSING("other accounts may not read the build folder " BUILD_DIR);
    // README step 2, then step 3 (the first) or 4 (the others).
    ASSERT_EQ(desktop->Shell("install -m 600 /dev/null ~/.brevwin-pg && printf '%s\\n' '" + Password(n) +
                             "' > ~/.brevwin-pg"),
              0);
    ASSERT_EQ(desktop->LayOut(LAYOUT_SCRIPT, BUILD_DIR, LayoutOptions(n, (desktop->home() / ".brevwin-pg").string())),
              0)
        << desktop->layout_log();
    EXPECT_EQ(desktop->layout_log().find("left alone") != std::string::npos, n > 1) << desktop->layout_log();
    ASSERT_TRUE(desktop->laid_out());
    desktops.push_back(std::move(desktop));
  }
  std::vector<std::string> first_hits;
  for (int n : {0, 1, 2}) {
    SCOPED_TRACE(people[n].user);
    ASSERT_NO_FATAL_FAILURE(road::SignOnAndStartSearch(*desktops[n], people[n].user, people[n].password));
  }
  for (int n : {0, 1, 2}) {
    const std::vector<std::string> hits = road::TextSearchHits(*desktops[n], road::kIndexedWord);
    if (n == 0) first_hits = hits;
    EXPECT_GT(hits.size(), 1u) << road::Dump(*desktops[n], road::kSearch);
    EXPECT_EQ(hits, first_hits) << people[n].user;
  }
}

// A launcher that cannot reach its records says why, in the record library's
// words, and ends with a failure status.
TEST_F(ManyWorkstations, ALauncherThatCannotReachTheServerSaysWhyAndFails) {
  ASSERT_EQ(Layout(1, "--no-sample"), 0) << ReadFileBytes(Log(1));
  fs::create_directories(Shared() / "data");
  struct Case {
    const char* what;
    std::string password;
    fs::perms mode;
    std::vector<std::string> said;
  };
  const std::string server = Env("BREVWIN_PG_HOST") + ":" + Env("BREVWIN_PG_PORT");
  const Case cases[] = {
      {"a wrong password", "not-the-password", fs::perms::owner_read | fs::perms::owner_write,
       {"message: The records database cannot be opened: the records server " + server, "password authentication failed",
        Role(1)}},
      {"a password file others may read", Password(1), fs::perms::owner_read | fs::perms::owner_write |
                                                           fs::perms::group_read | fs::perms::others_read,
       {"message: The records database cannot be opened: the password file " + PasswordFile(1).string() +
        " may be read by others"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WritePasswordFile(1, c.password);
    fs::permissions(PasswordFile(1), c.mode);
    auto officer = SignOn(1, "OFFICER", "officer7");
    EXPECT_NE(officer->Wait(), 0) << officer->Output();
    for (const std::string& text : c.said) EXPECT_NE(officer->Output().find(text), std::string::npos) << officer->Output();
    EXPECT_EQ(officer->Output().find("not-the-password"), std::string::npos) << "the password is never shown";
    EXPECT_EQ(officer->Output().find("signed-on"), std::string::npos);
  }
}

}  // namespace
}  // namespace brev::launcher
