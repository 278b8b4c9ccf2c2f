// Signed-on people when the records server is restarted under them, on
// installations laid out as the README's "Several workstations" says (the
// staff group role, a login role per workstation, one shared data folder):
// the installed programs of two workstations on a desktop each search again
// without restarting anything, and a launcher whose server stays away says
// so, naming the server. The server is the test's own, so that stopping it
// ends no other test's sessions.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "launcher/sign_on_rules.h"
#include "two_desktops_road.h"
#include "pg_test_database.h"
#include "testsupport/files.h"
#include "testsupport/private_pg_server.h"
#include "testsupport/temp_dir.h"
#include "workstation_runner.h"

namespace brev::launcher {
namespace {

namespace fs = std::filesystem;
using testing::PgTestDatabase;
using testkit::WorkstationProcess;
using testsupport::PrivatePgServer;
using testsupport::ReadFileBytes;

class ServerRestartUnderUsers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = std::make_unique<PrivatePgServer>(PG_CLUSTER_SCRIPT); }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    if (!server_->started()) GTEST_SKIP() << "no PostgreSQL server of the test's own could be started";
    database_ = std::make_unique<PgTestDatabase>();
    // README step 1, as the server's administrator: the staff group, then
    // a login role per workstation in it.
    const fs::path log = dir_ / "staff.log";
    ASSERT_EQ(std::system(("psql -X -q -h 127.0.0.1 -p " + server_->port() + " -U brevwin -d " + database_->name() +
                           " -v ON_ERROR_STOP=1 -f '" STAFF_ROLE_SCRIPT "' > '" + log.string() + "' 2>&1")
                              .c_str()),
              0)
        << ReadFileBytes(log);
    for (int n : {1, 2}) {
      database_->Command("CREATE ROLE " + Role(n) + " LOGIN PASSWORD '" + Password(n) + "' IN ROLE brevwin_staff");
      std::ofstream(PasswordFile(n)) << Password(n) << "\n";
      fs::permissions(PasswordFile(n), fs::perms::owner_read | fs::perms::owner_write);
    }
  }

  // The cluster lives as long as the test program: each test's roles are its own.
  std::string Role(int n) const { return "brevrestart" + std::to_string(test_) + "_" + std::to_string(n); }
  static std::string Password(int n) { return "pw-of-restart-" + std::to_string(n); }
  fs::path PasswordFile(int n) const { return dir_ / ("ws" + std::to_string(n) + ".password"); }
  std::string LayoutOptions(int n) const {
    return "--postgresql --pg-host 127.0.0.1 --pg-port " + server_->port() + " --pg-database " + database_->name() +
           " --pg-user " + Role(n) + " --pg-role brevwin_staff --pg-password-file '" + PasswordFile(n).string() +
           "' --shared-data '" + (dir_ / "shared").string() + "'";
  }
  static void Restart() {
    ASSERT_TRUE(server_->Stop());
    ASSERT_TRUE(server_->Start());
  }

  inline static std::unique_ptr<PrivatePgServer> server_;
  inline static int tests_ = 0;
  int test_ = ++tests_;
  testsupport::TempDir dir_;
  std::unique_ptr<PgTestDatabase> database_;
};

// A word search of the documents' abstracts through the search menu: the
// estimate the search window gives and the lines of its result list.
struct WordSearch {
  std::string estimate;
  std::vector<std::string> rows;
};
WordSearch SearchDocumentsFor(const road::Desktop& desktop, const std::string& word) {
  using road::kSearch;
  WordSearch search;
  EXPECT_TRUE(desktop.PickMenu(kSearch, "SearchMenu", "documents", "doctext"));
  if (!desktop.WaitForForm(kSearch, "sak0")) {
    ADD_FAILURE() << road::Dump(desktop, kSearch);
    return search;
  }
  EXPECT_TRUE(road::WaitFor([&] { return desktop.Ask(kSearch, "FOCUS") == "sak0|Text1|"; }, 10));
  desktop.Type(word);
  EXPECT_TRUE(desktop.ClickControl(kSearch, "sak0", "ok"));
  road::WaitFor([&] {
    const auto status = desktop.Control(kSearch, "sak0", "status_msg");
    search.estimate = status ? status->text : "";
    return search.estimate.starts_with("An estimate of");
  });
  if (!search.estimate.starts_with("An estimate of")) {
    ADD_FAILURE() << road::Dump(desktop, kSearch);
    return search;
  }
  EXPECT_TRUE(desktop.ClickControl(kSearch, "sak0", "List"));
  EXPECT_TRUE(desktop.WaitForForm(kSearch, "sal0")) << road::Dump(desktop, kSearch);
  road::WaitFor([&] { return !(search.rows = desktop.Rows(kSearch, "sal0", "lsvTable")).empty(); });
  return search;
}

// Whether the installation's search program runs on the desktop.
bool SearchProgramRuns(const road::Desktop& desktop) { return desktop.ProcessOf("tellurn") != 0; }

// Two people signed on, their search programs open, when the server is
// stopped and started again: their next searches find what is there, and the
// launcher, reading the user's rights again, starts a search program that
// was closed.
TEST_F(ServerRestartUnderUsers, SignedOnPeopleSearchAgainWithoutRestartingAnything) {
  road::Desktop officer(LAYOUT_SCRIPT, BUILD_DIR, LayoutOptions(1));
  ASSERT_TRUE(officer.laid_out()) << officer.layout_log();
  road::Desktop admin(LAYOUT_SCRIPT, BUILD_DIR, LayoutOptions(2));
  ASSERT_TRUE(admin.laid_out()) << admin.layout_log();
  ASSERT_NO_FATAL_FAILURE(road::SignOnAndStartSearch(officer, "OFFICER", "officer7"));
  ASSERT_NO_FATAL_FAILURE(road::SignOnAndStartSearch(admin, "ADMIN", "records1"));

  Restart();
  for (const road::Desktop* desktop : {&officer, &admin}) {
    const WordSearch search = SearchDocumentsFor(*desktop, "lease");
    EXPECT_FALSE(search.rows.empty()) << search.estimate << "\n" << road::Dump(*desktop, road::kSearch);
  }
  EXPECT_GT(road::TextSearchHits(admin, road::kIndexedWord).size(), 1u) << road::Dump(admin, road::kSearch);

  ASSERT_TRUE(officer.PickMenu(road::kSearch, "SearchMenu", "file", "finish"));
  ASSERT_TRUE(road::WaitFor([&] { return !SearchProgramRuns(officer); })) << road::Dump(officer, road::kSearch);
  ASSERT_TRUE(officer.ClickControl(road::kLauncher, "Brevwin", "Toolbar", "0"));
  EXPECT_TRUE(road::WaitFor([&] { return SearchProgramRuns(officer); })) << road::Dump(officer, road::kLauncher);
  EXPECT_TRUE(officer.WaitForForm(road::kSearch, "SearchMenu")) << road::Dump(officer, road::kSearch);
}

// OFFICER, who holds modules beyond the search and so may sign on at one
// workstation at a time, is signed on at the first desktop; the second
// desktop, on the same installation, is not signed on yet.
class SignOnRuleOverARestart : public ServerRestartUnderUsers {
 protected:
  void SetUp() override {
    ServerRestartUnderUsers::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    first_ = std::make_unique<road::Desktop>(LAYOUT_SCRIPT, BUILD_DIR, LayoutOptions(1));
    ASSERT_TRUE(first_->laid_out()) << first_->layout_log();
    second_ = std::make_unique<road::Desktop>(road::InstalledAt{first_->prefix(), ""});
    ASSERT_TRUE(second_->laid_out());
    ASSERT_NO_FATAL_FAILURE(road::SignOnAndStartSearch(*first_, "OFFICER", "officer7"));
    launcher_ = first_->ProcessOf("dovrane");
    ASSERT_NE(launcher_, 0);
  }
  void TearDown() override {
    if (launcher_ != 0) kill(launcher_, SIGCONT);
    first_.reset();
    second_.reset();
  }
  // The advisory locks the launcher's records session holds on the server.
  std::string LocksOfTheLauncher() const {
    return database_->Query("SELECT count(*) FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid"
                            " WHERE l.locktype = 'advisory' AND l.granted AND a.application_name = "
                            "'brevwin-records-" + std::to_string(launcher_) + "'");
  }

  std::unique_ptr<road::Desktop> first_, second_;
  pid_t launcher_ = 0;
};

// Once the server is back, the idle launcher takes its sign-on lock again by
// itself: a second workstation is refused as before the restart.
TEST_F(SignOnRuleOverARestart, AnIdleLauncherTakesItsSignOnAgainOnceTheServerIsBack) {
  const std::string held = LocksOfTheLauncher();
  ASSERT_NE(held, "0|");
  Restart();
  EXPECT_TRUE(road::WaitFor([&] { return LocksOfTheLauncher() == held; }, 20))
      << "the launcher holds " << LocksOfTheLauncher() << " locks again, " << held << " before";
  ASSERT_NO_FATAL_FAILURE(road::SubmitLogin(*second_, "OFFICER", "officer7"));
  EXPECT_TRUE(road::WaitFor([&] {
    return second_->Ask(road::kLauncher, "TEXTS").find("That User is Already Signed On.") != std::string::npos;
  })) << road::Dump(*second_, road::kLauncher);
  EXPECT_FALSE(second_->WaitForForm(road::kLauncher, "Brevwin", 2)) << road::Dump(*second_, road::kLauncher);
}

// A second workstation that signs the user on while the first's launcher
// could not take its lock again (held still here, as a busy machine might):
// the first's user is told.
TEST_F(SignOnRuleOverARestart, ASignOnElsewhereWhileTheServerWasAwayIsToldToTheUser) {
  ASSERT_EQ(kill(launcher_, SIGSTOP), 0);
  Restart();
  ASSERT_NO_FATAL_FAILURE(road::SubmitLogin(*second_, "OFFICER", "officer7"));
  ASSERT_TRUE(second_->WaitForForm(road::kLauncher, "Brevwin")) << road::Dump(*second_, road::kLauncher);
  ASSERT_EQ(kill(launcher_, SIGCONT), 0);
  EXPECT_TRUE(road::WaitFor([&] {
    return first_->Ask(road::kLauncher, "TEXTS").find(kSignedOnElsewhereText) != std::string::npos;
  })) << road::Dump(*first_, road::kLauncher);
}

// A launcher whose server stays away: starting the search program gives one
// message, which names the server and its status, not a refusal of rights;
// once the server is back the search program starts.
TEST_F(ServerRestartUnderUsers, ALauncherWhoseServerStaysAwaySaysSoAndStartsOnceItIsBack) {
  const fs::path layout_log = dir_ / "layout.log";
  const fs::path prefix = dir_ / "ws1";
  ASSERT_EQ(std::system(("XDG_DATA_HOME='" + (prefix / "xdg").string() + "' XDG_CONFIG_HOME='" +
                         (prefix / "config").string() + "' bash '" LAYOUT_SCRIPT "' '" + prefix.string() +
                         "' --build '" BUILD_DIR "' " + LayoutOptions(1) + " > '" + layout_log.string() + "' 2>&1")
                            .c_str()),
            0)
      << ReadFileBytes(layout_log);
  const fs::path runtime = dir_ / "run";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  WorkstationProcess officer(prefix / "DOVRANE", "OFFICER", "officer7", "GENERAL",
                             {{"XDG_DATA_HOME", (prefix / "xdg").string()},
                              {"XDG_CONFIG_HOME", (prefix / "config").string()},
                              {"XDG_RUNTIME_DIR", runtime.string()}});
  ASSERT_TRUE(officer.WaitForLine("signed-on")) << officer.Output();

  ASSERT_TRUE(server_->Stop());
  const size_t before = officer.Output().size();
  officer.Send("search");
  ASSERT_TRUE(officer.WaitForLine("search-failed")) << officer.Output();
  const std::string said = officer.Output().substr(before);
  const std::vector<std::string> messages = [&] {
    std::vector<std::string> lines;
    for (const std::string& line : road::Lines(said))
      if (line.starts_with("message: ")) lines.push_back(line);
    return lines;
  }();
  ASSERT_EQ(messages.size(), 1u) << said;
  EXPECT_NE(messages[0].find("records server " + server_->address()), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("Erc = 94"), std::string::npos) << messages[0];
  EXPECT_EQ(said.find("do not have access"), std::string::npos) << said;

  ASSERT_TRUE(server_->Start());
  officer.Send("search");
  EXPECT_TRUE(officer.WaitForLine("search-window ")) << officer.Output();
  officer.Send("exit");
  EXPECT_EQ(officer.Wait(), 0) << officer.Output();
}

}  // namespace
}  // namespace brev::launcher
