// Signed-on people when the records server is restarted under them, on
// installations laid out as the README's "Several workstations" says (the
// staff group role, a login role per workstation, one shared data folder):
// the installed programs of two workstations on a desktop each search again
// without restarting anything, and a launcher whose server stays away says
// so, naming the server. The server is the test's own, so that stopping it
// ends no other test's sessions.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>


#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "launcher/sign_on_rules.h"
#include "text_search_window.h"
#include "two_desktops_road.h"
#include "pg_test_database.h"
#include "testsupport/files.h"
#include "testsupport/outside_needs.h"
#include "testsupport/private_pg_server.h"
#include "testsupport/temp_dir.h"
#include "workstation_runner.h"

namespace brev::launcher {
namespace {

namespace fs = std::filesystem;
using testing::PgTestDatabase;
using testing::TableHeldElsewhere;
using testkit::WorkstationProcess;
using testsupport::PrivatePgServer;
using testsupport::ReadFileBytes;

// The README's count of the sessions of a workstation at work.
constexpr int kSessionsOfAWorkstation = 3;

class ServerRestartUnderUsers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = std::make_unique<PrivatePgServer>(PG_CLUSTER_SCRIPT); }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    if (!PrivatePgServer::ProgramsInstalled()) BREV_SKIP_MISSING(testsupport::kNoPgServerPrograms);
    ASSERT_TRUE(server_->started()) << server_->log();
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

  // A case that failed while its server was stopped leaves it running for the
  // next, with the server's own number of sessions.
  void TearDown() override {
    server_->Start();
    if (!max_connections_set_) return;
    try {
      database_->Command("ALTER SYSTEM RESET max_connections");
    } catch (const std::exception& error) {
      ADD_FAILURE() << error.what();
    }
    Restart();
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
  // Workstation 1 laid out by the layout script, its launcher started in a
  // process of its own with a runtime folder of its own (Runtime()).
  std::unique_ptr<WorkstationProcess> LaunchWorkstation(const std::map<std::string, std::string>& environment = {}) {
    const fs::path layout_log = dir_ / "layout.log";
    const fs::path prefix = dir_ / "ws1";
    if (!fs::exists(prefix / "DOVRANE")) {
      EXPECT_EQ(std::system(("XDG_DATA_HOME='" + (prefix / "xdg").string() + "' XDG_CONFIG_HOME='" +
                             (prefix / "config").string() + "' bash '" LAYOUT_SCRIPT "' '" + prefix.string() +
                             "' --build '" BUILD_DIR "' " + LayoutOptions(1) + " > '" + layout_log.string() + "' 2>&1")
                                .c_str()),
                0)
          << ReadFileBytes(layout_log);
    }
    fs::create_directories(Runtime());
    fs::permissions(Runtime(), fs::perms::owner_all);
    std::map<std::string, std::string> all = {{"XDG_DATA_HOME", (prefix / "xdg").string()},
                                              {"XDG_CONFIG_HOME", (prefix / "config").string()},
                                              {"XDG_RUNTIME_DIR", Runtime().string()}};
    all.insert(environment.begin(), environment.end());
    return std::make_unique<WorkstationProcess>(prefix / "DOVRANE", "OFFICER", "officer7", "GENERAL", all);
  }
  fs::path Runtime() const { return dir_ / "run"; }
  // The document of the sample's survey attachment.
  road::AttachedDocument Survey() const {
    const auto fields = road::Split(
        database_->Query("SELECT trim(d.doc_file_no) || ';' || trim(d.doc_file_part_no) || ';' || "
                         "trim(d.doc_registration) FROM gen_atts a JOIN gen_doc d ON d.doc_internal_no = "
                         "a.atts_docintno WHERE a.atts_description = '" + std::string(road::kSurvey) + "'"),
        ';');
    EXPECT_EQ(fields.size(), 3u) << "the survey's document";
    if (fields.size() != 3) return {};
    return {fields[0], fields[1], fields[2].substr(0, fields[2].find('|'))};
  }

  // The server's max_connections, in force from its restart.
  void SetMaxConnections(int sessions) {
    max_connections_set_ = true;
    database_->Command("ALTER SYSTEM SET max_connections = " + std::to_string(sessions));
    Restart();
  }
  // The server's superuser_reserved_connections.
  int ReservedSessions() const {
    std::string reserved = database_->Query("SHOW superuser_reserved_connections");
    reserved.pop_back();  // the value's "|"
    return std::stoi(reserved);
  }

  inline static std::unique_ptr<PrivatePgServer> server_;
  inline static int tests_ = 0;
  bool max_connections_set_ = false;
  int test_ = ++tests_;
  // Under /tmp: the engine keeps the paths of the shared data in fields of a
  // fixed width, which a long TMPDIR would overrun.
  testsupport::TempDir dir_{"/tmp"};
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
  const std::unique_ptr<WorkstationProcess> launched = LaunchWorkstation();
  WorkstationProcess& officer = *launched;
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
  // The client library's reason and its hint are two sentences.
  EXPECT_NE(messages[0].find("refused. Is the server running"), std::string::npos) << messages[0];
  EXPECT_EQ(said.find("do not have access"), std::string::npos) << said;

  ASSERT_TRUE(server_->Start());
  officer.Send("search");
  EXPECT_TRUE(officer.WaitForLine("search-window ")) << officer.Output();
  officer.Send("exit");
  EXPECT_EQ(officer.Wait(), 0) << officer.Output();
  // The server's words to the sessions it ended are not printed on the terminal.
  EXPECT_EQ(officer.Output().find("terminating connection"), std::string::npos) << officer.Output();
  // File > Exit leaves nothing of the programs in the user's runtime folder.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(Runtime())) left.push_back(entry.path().filename().string());
  EXPECT_TRUE(left.empty()) << ::testing::PrintToString(left);
}

// The login form shown while the server was up, the server stopped before
// the user signs on: each try names the server, none counts as a wrong
// password (three tries do not end the launcher, nothing is written for a
// lock-out), and once the server is back the same form signs the user on.
// Left at the form, the launcher ends with a failure status.
TEST_F(ServerRestartUnderUsers, ALoginFormWhoseServerWentAwayNamesItAndCountsNoTry) {
  const std::map<std::string, std::string> at_login = {{"LAUNCHER_WORKSTATION_AT_LOGIN", "1"}};
  const std::unique_ptr<WorkstationProcess> officer = LaunchWorkstation(at_login);
  ASSERT_TRUE(officer->WaitForLine("login-form")) << officer->Output();
  const std::unique_ptr<WorkstationProcess> leaving = LaunchWorkstation(at_login);
  ASSERT_TRUE(leaving->WaitForLine("login-form")) << leaving->Output();

  ASSERT_TRUE(server_->Stop());
  const auto messages_of = [](const std::string& said) {
    std::vector<std::string> lines;
    for (const std::string& line : road::Lines(said))
      if (line.starts_with("message: ")) lines.push_back(line);
    return lines;
  };
  const std::string named = "records server " + server_->address();
  for (int attempt = 1; attempt <= 3; ++attempt) {
    const size_t before = officer->Output().size();
    officer->Send("sign-on");
    ASSERT_TRUE(officer->WaitForLine("login-form")) << "attempt " << attempt << ":\n" << officer->Output();
    const std::vector<std::string> messages = messages_of(officer->Output().substr(before));
    ASSERT_FALSE(messages.empty()) << officer->Output().substr(before);
    for (const std::string& message : messages) EXPECT_NE(message.find(named), std::string::npos) << message;
  }
  EXPECT_EQ(officer->Output().find("Invalid user id"), std::string::npos) << officer->Output();
  EXPECT_EQ(officer->Output().find("Maximum Number of Attempts"), std::string::npos) << officer->Output();

  leaving->Send("sign-on");
  ASSERT_TRUE(leaving->WaitForLine("login-form")) << leaving->Output();
  leaving->Send("exit");
  EXPECT_EQ(leaving->Wait(), 1) << leaving->Output();

  ASSERT_TRUE(server_->Start());
  officer->Send("sign-on");
  ASSERT_TRUE(officer->WaitForLine("signed-on")) << officer->Output();
  officer->Send("exit");
  EXPECT_EQ(officer->Wait(), 0) << officer->Output();
}

// The sessions a signed-on workstation holds on the server while its user
// works (a word search, Search by Text): one for the launcher's records (the
// standard database's and the user's together), one for the search
// program's, and one for its SQL data source. An office's max_connections is
// counted from it (README).
TEST_F(ServerRestartUnderUsers, ASignedOnWorkstationHoldsOneSessionForEachRecordsUser) {
  road::Desktop officer(LAYOUT_SCRIPT, BUILD_DIR, LayoutOptions(1));
  ASSERT_TRUE(officer.laid_out()) << officer.layout_log();
  ASSERT_NO_FATAL_FAILURE(road::SignOnAndStartSearch(officer, "OFFICER", "officer7"));
  EXPECT_FALSE(SearchDocumentsFor(officer, "lease").rows.empty()) << road::Dump(officer, road::kSearch);
  EXPECT_GT(road::TextSearchHits(officer, road::kIndexedWord).size(), 1u) << road::Dump(officer, road::kSearch);
  const std::string of_role = " FROM pg_stat_activity WHERE usename = '" + Role(1) + "'";
  const std::string held = database_->Query("SELECT count(*)" + of_role);
  EXPECT_EQ(held, std::to_string(kSessionsOfAWorkstation) + "|")
      << database_->Query("SELECT application_name, count(*)" + of_role + " GROUP BY 1");
}

// The password store on a server that will not serve it: the login role at
// its connection limit (the store's session refused), then the store's table
// held by another session past the lock wait (its read fails after a good
// open). Each try names the server with its reason (the server's own for the
// refused session, plain words for the lock, never the statement the server
// quotes) and counts no attempt: three of them neither refuse the user's
// password nor end the launcher with a lock-out. Once the server serves it,
// the user signs on.
TEST_F(ServerRestartUnderUsers, APasswordStoreTheServerRefusesCountsNoTry) {
  const std::unique_ptr<WorkstationProcess> officer = LaunchWorkstation({{"LAUNCHER_WORKSTATION_AT_LOGIN", "1"}});
  ASSERT_TRUE(officer->WaitForLine("login-form")) << officer->Output();
  const std::string named = "records server " + server_->address();
  const auto try_to_sign_on = [&](const std::string& reason) {
    const size_t before = officer->Output().size();
    officer->Send("sign-on");
    ASSERT_TRUE(officer->WaitForLine("login-form")) << officer->Output().substr(before);
    const std::string said = officer->Output().substr(before);
    EXPECT_NE(said.find("message: The password store on the " + named), std::string::npos) << said;
    EXPECT_NE(said.find(reason), std::string::npos) << said;
  };

  std::string sessions = database_->Query("SELECT count(*) FROM pg_stat_activity WHERE usename = '" + Role(1) + "'");
  sessions.pop_back();  // the value's "|"
  database_->Command("ALTER ROLE " + Role(1) + " CONNECTION LIMIT " + sessions);
  for (int attempt = 1; attempt <= 3; ++attempt)
    ASSERT_NO_FATAL_FAILURE(try_to_sign_on("too many connections for role")) << "attempt " << attempt;
  database_->Command("ALTER ROLE " + Role(1) + " CONNECTION LIMIT -1");
  {
    const TableHeldElsewhere held(*database_, "brevwin_passwords");
    ASSERT_TRUE(held.held()) << held.error();
    ASSERT_NO_FATAL_FAILURE(try_to_sign_on(" cannot be read: another session is using it."));
  }
  EXPECT_EQ(officer->Output().find("LINE 1"), std::string::npos) << officer->Output();
  EXPECT_EQ(officer->Output().find("Invalid user id"), std::string::npos) << officer->Output();
  EXPECT_EQ(officer->Output().find("Maximum Number of Attempts"), std::string::npos) << officer->Output();

  officer->Send("sign-on");
  ASSERT_TRUE(officer->WaitForLine("signed-on")) << officer->Output();
  officer->Send("exit");
  EXPECT_EQ(officer->Wait(), 0) << officer->Output();
}

// The network sign-on of a user whose grants cannot be read (their table
// held by another session past the lock wait), the launcher started as a
// user starts it: one box tells the read that failed, no log-in form and no
// main window follow, and the launcher ends with a failure status.
TEST_F(ServerRestartUnderUsers, ANetworkSignOnWhoseGrantsCannotBeReadSaysSoAndEndsWithAFailure) {
  road::Desktop desktop(LAYOUT_SCRIPT, BUILD_DIR, LayoutOptions(1));
  ASSERT_TRUE(desktop.laid_out()) << desktop.layout_log();
  // The records officer's account is named as this machine's user, as the
  // network sign-on finds it.
  const passwd* account = getpwuid(getuid());
  ASSERT_NE(account, nullptr);
  const std::string user = account->pw_name;
  database_->Command("UPDATE std_uid SET uid_user_id = '" + user + "' WHERE trim(uid_user_id) = 'OFFICER'", true);
  database_->Command("UPDATE std_udb SET udb_user_id = '" + user + "' WHERE trim(udb_user_id) = 'OFFICER'", true);
  const TableHeldElsewhere held(*database_, "std_udb");
  ASSERT_TRUE(held.held()) << held.error();

  ASSERT_TRUE(desktop.StartLauncher({})) << "the launcher's test control window";
  const pid_t launcher = desktop.ProcessOf("dovrane");
  ASSERT_NE(launcher, 0);
  std::string said;
  ASSERT_NO_FATAL_FAILURE(road::AnswerMessage(desktop, " while reading UDB rec.", &said, road::kLauncher));
  int status = -1;
  EXPECT_TRUE(road::WaitFor([&] {
    int ended = 0;
    if (waitpid(launcher, &ended, WNOHANG) != launcher) return false;
    status = WIFEXITED(ended) ? WEXITSTATUS(ended) : 128 + WTERMSIG(ended);
    return true;
  })) << "the launcher stays\n" << road::Dump(desktop, road::kLauncher);
  EXPECT_EQ(status, 1) << said;
}

// The word list of Search by Text after a search that did not complete: its
// heading, then the one line that says so.
const std::vector<std::string> kSearchDidNotComplete = {"Word\tHits\t", "Search did not complete\t\t"};

// Waits for a message box of the search program that names `named`,
// answers it OK and returns the texts it showed.
std::string AnswerMessageNaming(const road::Desktop& desktop, const std::string& named) {
  std::string texts;
  road::AnswerMessage(desktop, named, &texts);
  return texts;
}

// Answers OK, in the program's own order, each message box of the search
// program that comes after an action while the server is away, until one
// holds `wanted`: a window that reads again as it takes the focus back tells
// its own failure beside the action's, before it or after. Each box must
// name `named` (one that does not stays unanswered and fails the wait).
// Returns the texts of every box answered.
std::vector<std::string> AnswerMessagesNamingUntil(const road::Desktop& desktop, const std::string& named,
                                                   const std::string& wanted) {
  constexpr std::size_t kMostBoxes = 4;
  std::vector<std::string> said;
  while (said.size() < kMostBoxes && (said.empty() || said.back().find(wanted) == std::string::npos)) {
    std::string texts;
    const bool shown = road::WaitFor([&] {
      texts = desktop.Ask(road::kSearch, "TEXTS");
      return texts.find(named) != std::string::npos &&
             desktop.Ask(road::kSearch, "ACTIVE").starts_with("QMessageBox|");
    });
    EXPECT_TRUE(shown) << "a box naming " << named << " after " << said.size() << " box(es)\nactive: "
                       << desktop.Ask(road::kSearch, "ACTIVE") << "\n" << road::Dump(desktop, road::kSearch);
    if (!shown) break;
    said.push_back(texts);
    desktop.Keys("Return");
    // Gone, or followed by a box of other texts at once.
    EXPECT_TRUE(road::WaitFor([&] { return desktop.Ask(road::kSearch, "TEXTS") != texts; }))
        << texts << " stays after Return\n" << road::Dump(desktop, road::kSearch);
  }
  return said;
}

// The search program of a signed-on person whose server then stays away: the
// Version List's Cancel Check Out and Check In and its opening, a word
// search, a phrase search, the global search and Search by Text each name
// the server; nothing says that another user changes the version or that the
// database has no full-text index, and the check-out stays as it was.
TEST_F(ServerRestartUnderUsers, TheSearchProgramNamesAServerThatStaysAway) {
  road::Desktop admin(LAYOUT_SCRIPT, BUILD_DIR, LayoutOptions(1));
  ASSERT_TRUE(admin.laid_out()) << admin.layout_log();
  const road::AttachedDocument survey = Survey();
  ASSERT_FALSE(survey.registration.empty());
  ASSERT_NO_FATAL_FAILURE(road::SignOnAndStartSearch(admin, "ADMIN", "records1"));
  ASSERT_NO_FATAL_FAILURE(road::CheckOutTheSurvey(admin, survey));

  ASSERT_TRUE(server_->Stop());
  const std::string named = "records server " + server_->address();
  for (const char* button : {"cmdUndo", "cmdCheckIn"}) {
    ASSERT_TRUE(admin.ClickControl(road::kSearch, "frmVer", button)) << road::Dump(admin, road::kSearch);
    const std::string said = AnswerMessageNaming(admin, named);
    EXPECT_EQ(said.find("being changed by another user"), std::string::npos) << button << ": " << said;
  }
  // Opened again from the attachment list, the Version List says why it
  // shows the versions as they were loaded.
  ASSERT_NO_FATAL_FAILURE(road::CloseWith(admin, "frmVer", "cmdCancel"));
  ASSERT_TRUE(admin.ClickRow(road::kSearch, "frmAttMaint", "lstAttList", 0));
  ASSERT_TRUE(admin.ClickControl(road::kSearch, "frmAttMaint", "cmdVersions"));
  AnswerMessageNaming(admin, named);
  ASSERT_TRUE(admin.WaitForForm(road::kSearch, "frmVer")) << road::Dump(admin, road::kSearch);
  ASSERT_NO_FATAL_FAILURE(road::CloseAttachments(admin));

  const struct {
    const char* menu;
    const char* item;
    const char* form;
    const char* ok;
  } searches[] = {{"documents", "doctext", "sak0", "ok"}, {"documents", "docphrase", "pak0", "OK"}};
  for (const auto& search : searches) {
    ASSERT_TRUE(admin.PickMenu(road::kSearch, "SearchMenu", search.menu, search.item));
    ASSERT_TRUE(admin.WaitForForm(road::kSearch, search.form)) << road::Dump(admin, road::kSearch);
    ASSERT_TRUE(road::ClickToType(admin, search.form, "Text1")) << admin.Ask(road::kSearch, "FOCUS");
    admin.Type("lease");
    ASSERT_TRUE(admin.ClickControl(road::kSearch, search.form, search.ok));
    const std::string said = AnswerMessageNaming(admin, named);
    EXPECT_NE(said.find("Error reading CONF. record. Erc = 94"), std::string::npos) << search.item << ": " << said;
    // The search window closes after its message.
    EXPECT_TRUE(road::WaitFor([&] { return !admin.WaitForForm(road::kSearch, search.form, 0); }, 10))
        << road::Dump(admin, road::kSearch);
  }

  // The keyword search of the global search, over every database.
  admin.Click(road::ParseRect(admin.Ask(road::kSearch, "MENU|SearchMenu|global")));
  ASSERT_TRUE(admin.WaitForForm(road::kSearch, "GlobalSearch")) << road::Dump(admin, road::kSearch);
  ASSERT_TRUE(road::ClickToType(admin, "GlobalSearch", "Text1")) << admin.Ask(road::kSearch, "FOCUS");
  admin.Type("lease");
  ASSERT_TRUE(admin.ClickControl(road::kSearch, "GlobalSearch", "chkAll"));
  ASSERT_TRUE(admin.ClickControl(road::kSearch, "GlobalSearch", "OptSearch", "0"));
  ASSERT_TRUE(admin.ClickControl(road::kSearch, "GlobalSearch", "ok"));
  const std::string keyword_said = AnswerMessageNaming(admin, named);
  EXPECT_EQ(keyword_said.find("Error opening files"), std::string::npos) << keyword_said;
  ASSERT_NO_FATAL_FAILURE(road::CloseWith(admin, "GlobalSearch", "cancel"));

  ASSERT_TRUE(admin.PickMenu(road::kSearch, "SearchMenu", "atts", "doctarq"));
  const std::string said = AnswerMessageNaming(admin, named);
  EXPECT_EQ(said.find(road::kNoFullTextIndex), std::string::npos) << said;
  EXPECT_FALSE(road::WaitFor([&] { return admin.Ask(road::kSearch, "TEXTS").find(road::kNoFullTextIndex) !=
                                          std::string::npos; }, 2))
      << road::Dump(admin, road::kSearch);

  ASSERT_TRUE(server_->Start());
  EXPECT_EQ(database_->Query("SELECT trim(v.vers_checked_out_by) FROM gen_vers v JOIN gen_atts a ON a.atts_docintno = "
                             "v.vers_docintno AND a.atts_no = v.vers_att_no WHERE a.atts_description = '" +
                             std::string(road::kSurvey) + "'"),
            "ADMIN|");
}

// Windows open when the server goes away, each asked again for what it
// lists while it is the window in front: Search by Text with a search run
// (sorted again, then searched again), a result list opening a record and a
// document's Attach Doc. Each keeps its own words and names the server after
// them; none answers with an empty list of hits or attachments.
TEST_F(ServerRestartUnderUsers, OpenWindowsNameTheServerWhenItGoesAway) {
  road::Desktop admin(LAYOUT_SCRIPT, BUILD_DIR, LayoutOptions(1));
  ASSERT_TRUE(admin.laid_out()) << admin.layout_log();
  const road::AttachedDocument survey = Survey();
  ASSERT_FALSE(survey.registration.empty());
  ASSERT_NO_FATAL_FAILURE(road::SignOnAndStartSearch(admin, "ADMIN", "records1"));
  const std::string named = "records server " + server_->address();

  ASSERT_TRUE(road::OpenTextSearch(admin)) << road::Dump(admin, road::kSearch);
  ASSERT_GT(road::SearchInOpenWindow(admin, road::kIndexedWord).size(), 1u) << road::Dump(admin, road::kSearch);
  ASSERT_TRUE(server_->Stop());
  ASSERT_TRUE(admin.ClickControl(road::kSearch, "frmSearch", "optSort", "2"));
  const std::string sorted = AnswerMessageNaming(admin, named);
  EXPECT_NE(sorted.find("Error #94 while reading COMP rec."), std::string::npos) << sorted;
  EXPECT_EQ(admin.Rows(road::kSearch, "frmSearch", "lstHitList").size(), 1u) << "no hit is listed";
  // Nor is the find's final count left over the empty list.
  EXPECT_EQ(admin.Rows(road::kSearch, "frmSearch", "lstDisplay"), kSearchDidNotComplete)
      << road::Dump(admin, road::kSearch);
  ASSERT_TRUE(admin.ClickControl(road::kSearch, "frmSearch", "cmdall", "0"));
  const std::string searched = AnswerMessageNaming(admin, named);
  EXPECT_NE(searched.find("Error reading CONF. record. Erc = 94"), std::string::npos) << searched;
  EXPECT_EQ(admin.Rows(road::kSearch, "frmSearch", "lstDisplay"), kSearchDidNotComplete)
      << road::Dump(admin, road::kSearch);
  ASSERT_TRUE(server_->Start());
  ASSERT_TRUE(admin.ClickControl(road::kSearch, "frmSearch", "cmdall", "2"));  // Close
  ASSERT_TRUE(road::WaitFor([&] { return !admin.WaitForForm(road::kSearch, "frmSearch", 0); }))
      << road::Dump(admin, road::kSearch);

  ASSERT_FALSE(SearchDocumentsFor(admin, "lease").rows.empty()) << road::Dump(admin, road::kSearch);
  ASSERT_TRUE(server_->Stop());
  ASSERT_TRUE(admin.ClickRow(road::kSearch, "sal0", "lsvTable", 0));
  ASSERT_TRUE(admin.ClickControl(road::kSearch, "sal0", "ok"));
  const std::string opened = AnswerMessageNaming(admin, named);
  EXPECT_NE(opened.find("Error #94 while reading doc. rec."), std::string::npos) << opened;
  ASSERT_TRUE(server_->Start());
  ASSERT_NO_FATAL_FAILURE(road::CloseWith(admin, "sal0", "goback"));

  // The survey's document, its attachment list closed again, and the
  // document window holding the focus once more (it reads its folder as it
  // takes it) before the server goes.
  ASSERT_NO_FATAL_FAILURE(road::OpenAttachmentsOf(admin, survey));
  ASSERT_NO_FATAL_FAILURE(road::CloseWith(admin, "frmAttMaint", "cmdCancel"));
  ASSERT_TRUE(road::ClickToType(admin, "ADV0", "regno")) << admin.Ask(road::kSearch, "FOCUS");
  ASSERT_TRUE(server_->Stop());
  ASSERT_TRUE(admin.ClickControl(road::kSearch, "ADV0", "ShowImage"));
  // Show Image tells that the attachments cannot be read, in one box that
  // names the server; the program stays, with no empty Attachment List.
  const std::vector<std::string> attached =
      AnswerMessagesNamingUntil(admin, named, "Error #94 while reading ATTS rec.");
  ASSERT_EQ(attached.size(), 1u) << ::testing::PrintToString(attached);
  EXPECT_NE(attached.back().find("Error #94 while reading ATTS rec."), std::string::npos)
      << ::testing::PrintToString(attached);
  EXPECT_TRUE(road::WaitFor([&] { return !admin.WaitForForm(road::kSearch, "frmAttMaint", 0); }))
      << "an empty Attachment List stays open\n" << road::Dump(admin, road::kSearch);
  EXPECT_TRUE(SearchProgramRuns(admin));
  EXPECT_TRUE(admin.WaitForForm(road::kSearch, "ADV0", 0)) << road::Dump(admin, road::kSearch);
}

// The search program started while the server turns it away (the login role
// at its connection limit): it says why in a box, the server's own reason as
// the log-in form gives it, and ends; once the server serves it, the
// launcher's Search starts it.
TEST_F(ServerRestartUnderUsers, ASearchProgramTheServerTurnsAwaySaysWhy) {
  road::Desktop officer(LAYOUT_SCRIPT, BUILD_DIR, LayoutOptions(1));
  ASSERT_TRUE(officer.laid_out()) << officer.layout_log();
  ASSERT_NO_FATAL_FAILURE(road::SignOn(officer, "OFFICER", "officer7"));
  std::string sessions = database_->Query("SELECT count(*) FROM pg_stat_activity WHERE usename = '" + Role(1) + "'");
  sessions.pop_back();  // the value's "|"
  database_->Command("ALTER ROLE " + Role(1) + " CONNECTION LIMIT " + sessions);

  ASSERT_TRUE(officer.ClickControl(road::kLauncher, "Brevwin", "Toolbar", "0"));
  std::string said;
  ASSERT_NO_FATAL_FAILURE(road::AnswerMessage(officer, "too many connections for role", &said));
  EXPECT_NE(said.find("records server " + server_->address()), std::string::npos) << said;
  EXPECT_NE(said.find("Erc = 94"), std::string::npos) << said;
  EXPECT_TRUE(road::WaitFor([&] { return !SearchProgramRuns(officer); })) << road::Dump(officer, road::kSearch);

  database_->Command("ALTER ROLE " + Role(1) + " CONNECTION LIMIT -1");
  ASSERT_TRUE(officer.ClickControl(road::kLauncher, "Brevwin", "Toolbar", "0"));
  EXPECT_TRUE(officer.WaitForForm(road::kSearch, "SearchMenu")) << road::Dump(officer, road::kSearch);
}

// The README's sizing rule: an administrator's own sessions (psql, a
// monitoring agent) take ordinary slots first, the reserved ones only once
// the ordinary are taken. With max_connections at 3 x N + 1 plus the
// reserved slots for one workstation, three such sessions leave the search
// program no slot, and it says so with the server's reason; with them
// counted in, the workstation's three sessions beside them all work.
TEST_F(ServerRestartUnderUsers, AnAdministratorsOwnSessionsTakeOrdinarySlotsFirst) {
  constexpr int kWorkstations = 1, kAdministratorSessions = 3;
  road::Desktop officer(LAYOUT_SCRIPT, BUILD_DIR, LayoutOptions(1));
  ASSERT_TRUE(officer.laid_out()) << officer.layout_log();
  const int without_administrators = kSessionsOfAWorkstation * kWorkstations + 1 + ReservedSessions();
  struct AdministratorSessions {
    std::vector<PGconn*> held;
    ~AdministratorSessions() { Close(); }
    void Close() {
      for (PGconn* conn : held) PQfinish(conn);
      held.clear();
    }
  } psql;
  const auto open_administrator_sessions = [&] {
    for (int n = 0; n < kAdministratorSessions; ++n) {
      psql.held.push_back(database_->Connect());
      ASSERT_EQ(PQstatus(psql.held.back()), CONNECTION_OK) << PQerrorMessage(psql.held.back());
    }
  };

  ASSERT_NO_FATAL_FAILURE(SetMaxConnections(without_administrators));
  ASSERT_NO_FATAL_FAILURE(road::SignOn(officer, "OFFICER", "officer7"));
  ASSERT_NO_FATAL_FAILURE(open_administrator_sessions());
  ASSERT_TRUE(officer.ClickControl(road::kLauncher, "Brevwin", "Toolbar", "0"));
  std::string said;
  ASSERT_NO_FATAL_FAILURE(road::AnswerMessage(officer, "remaining connection slots are reserved", &said));
  EXPECT_NE(said.find("records server " + server_->address()), std::string::npos) << said;
  EXPECT_TRUE(road::WaitFor([&] { return !SearchProgramRuns(officer); })) << road::Dump(officer, road::kSearch);

  psql.Close();
  ASSERT_NO_FATAL_FAILURE(SetMaxConnections(without_administrators + kAdministratorSessions));
  ASSERT_NO_FATAL_FAILURE(open_administrator_sessions());
  ASSERT_TRUE(officer.ClickControl(road::kLauncher, "Brevwin", "Toolbar", "0"));
  ASSERT_TRUE(officer.WaitForForm(road::kSearch, "SearchMenu")) << road::Dump(officer, road::kSearch);
  EXPECT_GT(road::TextSearchHits(officer, road::kIndexedWord).size(), 1u) << road::Dump(officer, road::kSearch);
}

// Search by Text whose hits cannot be read (their attachments' table held by
// another session past the lock wait): the failure is told, and the window
// does not keep the find's final count over an empty hit list: its word
// list says the search did not complete. Searched again once the table is
// free, it lists the hits under their counts.
TEST_F(ServerRestartUnderUsers, HitsThatCannotBeReadLeaveNoFinalCountOverAnEmptyList) {
  road::Desktop admin(LAYOUT_SCRIPT, BUILD_DIR, LayoutOptions(1));
  ASSERT_TRUE(admin.laid_out()) << admin.layout_log();
  ASSERT_NO_FATAL_FAILURE(road::SignOnAndStartSearch(admin, "ADMIN", "records1"));
  ASSERT_TRUE(road::OpenTextSearch(admin)) << road::Dump(admin, road::kSearch);
  ASSERT_GT(road::SearchInOpenWindow(admin, road::kIndexedWord).size(), 1u) << road::Dump(admin, road::kSearch);
  {
    const TableHeldElsewhere held(*database_, "gen_atts");
    ASSERT_TRUE(held.held()) << held.error();
    ASSERT_TRUE(admin.ClickControl(road::kSearch, "frmSearch", "cmdall", "0"));
    ASSERT_NO_FATAL_FAILURE(road::AnswerMessage(admin, "while reading ATTS rec."));
  }
  EXPECT_EQ(admin.Rows(road::kSearch, "frmSearch", "lstHitList").size(), 1u) << road::Dump(admin, road::kSearch);
  EXPECT_EQ(admin.Rows(road::kSearch, "frmSearch", "lstDisplay"), kSearchDidNotComplete)
      << road::Dump(admin, road::kSearch);
  EXPECT_GT(road::SearchInOpenWindow(admin, road::kIndexedWord).size(), 1u) << road::Dump(admin, road::kSearch);
}

// Change Password when the store refuses the new password after the old one
// was checked (the user's row held by another session past the lock wait):
// the box gives the server's reason, as a refused check of the old password
// does; the old password stays, and the window waits for another try.
TEST_F(ServerRestartUnderUsers, AChangeOfPasswordTheStoreRefusesSaysWhy) {
  road::Desktop officer(LAYOUT_SCRIPT, BUILD_DIR, LayoutOptions(1));
  ASSERT_TRUE(officer.laid_out()) << officer.layout_log();
  ASSERT_NO_FATAL_FAILURE(road::SignOn(officer, "OFFICER", "officer7"));
  const std::string stored_hash = "SELECT hash FROM brevwin_passwords WHERE user_id = 'OFFICER'";
  const std::string before = database_->Query(stored_hash);
  ASSERT_FALSE(before.empty());

  ASSERT_TRUE(officer.PickMenu(road::kLauncher, "Brevwin", "mnuSignon", "OnChangePassword"));
  ASSERT_TRUE(officer.WaitForForm(road::kLauncher, "ChangePassword")) << road::Dump(officer, road::kLauncher);
  for (const auto& [box, text] : {std::pair{"Password2", "officer7"}, {"NewPassword2", "harbour9"},
                                  {"ConfirmPassword2", "harbour9"}}) {
    ASSERT_TRUE(road::ClickToType(officer, "ChangePassword", box, "", road::kLauncher))
        << officer.Ask(road::kLauncher, "FOCUS");
    officer.Type(text);
  }
  std::string said;
  {
    // Reads of the row go on; its change waits on the other session.
    const TableHeldElsewhere held(*database_, "brevwin_passwords", "EXCLUSIVE");
    ASSERT_TRUE(held.held()) << held.error();
    ASSERT_TRUE(officer.ClickControl(road::kLauncher, "ChangePassword", "ok"));
    ASSERT_NO_FATAL_FAILURE(road::AnswerMessage(officer, "The password was not changed.", &said, road::kLauncher));
  }
  EXPECT_NE(said.find("The password store on the records server " + server_->address()), std::string::npos) << said;
  // In the user's words: the server's error and the statement it quotes are
  // the trace's.
  EXPECT_NE(said.find(" cannot be written: another session is using it. Please try again in a moment."),
            std::string::npos)
      << said;
  for (const char* server_words : {"lock timeout", "LINE 1", "INSERT INTO"})
    EXPECT_EQ(said.find(server_words), std::string::npos) << said;
  EXPECT_EQ(said.find("could not be stored"), std::string::npos) << said;
  EXPECT_EQ(database_->Query(stored_hash), before) << "the old password stays";
  EXPECT_TRUE(officer.WaitForForm(road::kLauncher, "ChangePassword", 0)) << "the window waits for another try";
}

// File > File Folder Number with the server stopped: OK on an existing
// folder tells the read that failed, with the server's reason, not "Record
// not found"; once the server is back, a folder that is not there is
// "Record not found" without the server's reason, and the existing one opens.
TEST_F(ServerRestartUnderUsers, ALookupThatCannotReadItsRecordSaysSoNotRecordNotFound) {
  road::Desktop admin(LAYOUT_SCRIPT, BUILD_DIR, LayoutOptions(1));
  ASSERT_TRUE(admin.laid_out()) << admin.layout_log();
  const road::AttachedDocument survey = Survey();
  ASSERT_FALSE(survey.file_no.empty());
  ASSERT_NO_FATAL_FAILURE(road::SignOnAndStartSearch(admin, "ADMIN", "records1"));
  const std::string named = "records server " + server_->address();
  ASSERT_TRUE(admin.PickMenu(road::kSearch, "SearchMenu", "file", "FileNo"));
  ASSERT_TRUE(admin.WaitForForm(road::kSearch, "FileNumberList")) << road::Dump(admin, road::kSearch);
  const auto look_up = [&](const std::string& number, const std::string& part) {
    ASSERT_TRUE(road::ClickToType(admin, "FileNumberList", "file_no")) << admin.Ask(road::kSearch, "FOCUS");
    admin.Keys("ctrl+a");
    admin.Type(number);
    ASSERT_TRUE(road::ClickToType(admin, "FileNumberList", "file_part_no")) << admin.Ask(road::kSearch, "FOCUS");
    admin.Keys("ctrl+a");
    admin.Type(part);
    // The page re-keys to the number typed before OK.
    ASSERT_TRUE(road::WaitFor([&] {
      const std::vector<std::string> rows = admin.Rows(road::kSearch, "FileNumberList", "lsvTable");
      return !rows.empty() && road::RowStartingWith(rows, number) >= 0;
    }) || number == "ZZ-NO-SUCH-FOLDER") << road::Dump(admin, road::kSearch);
  };
  ASSERT_NO_FATAL_FAILURE(look_up(survey.file_no, survey.part));

  ASSERT_TRUE(server_->Stop());
  ASSERT_TRUE(admin.ClickControl(road::kSearch, "FileNumberList", "OK"));
  const std::string said = AnswerMessageNaming(admin, named);
  EXPECT_NE(said.find("Error #94 while reading FILE rec."), std::string::npos) << said;
  EXPECT_EQ(said.find("Record not found"), std::string::npos) << said;
  EXPECT_FALSE(admin.WaitForForm(road::kSearch, "FIC0", 0)) << road::Dump(admin, road::kSearch);

  ASSERT_TRUE(server_->Start());
  ASSERT_NO_FATAL_FAILURE(look_up("ZZ-NO-SUCH-FOLDER", "1"));
  ASSERT_TRUE(admin.ClickControl(road::kSearch, "FileNumberList", "OK"));
  std::string missing;
  ASSERT_NO_FATAL_FAILURE(road::AnswerMessage(admin, "Record not found", &missing));
  EXPECT_EQ(missing.find(named), std::string::npos) << "a read that went through names no server\n" << missing;
  ASSERT_NO_FATAL_FAILURE(look_up(survey.file_no, survey.part));
  ASSERT_TRUE(admin.ClickControl(road::kSearch, "FileNumberList", "OK"));
  EXPECT_TRUE(admin.WaitForForm(road::kSearch, "FIC0")) << road::Dump(admin, road::kSearch);
}

// A point of the form's inside where none of its controls is: a click there
// gives the form itself the focus, as a user's click into the window does.
std::optional<std::pair<int, int>> WhereNoControlIs(const road::Desktop& desktop, const std::string& form) {
  const std::optional<road::FormInfo> window = desktop.Form(road::kSearch, form);
  if (!window) return std::nullopt;
  const std::vector<road::ControlInfo> controls = desktop.Controls(road::kSearch, form);
  constexpr int kBelowTheTitle = 40, kInside = 12, kStep = 8;
  for (int y = window->rect.bottom() - kInside; y > window->rect.top + kBelowTheTitle; y -= kStep)
    for (int x = window->rect.left + kInside; x < window->rect.right() - kInside; x += kStep) {
      const road::Rect spot{x - 2, y - 2, 5, 5};
      if (std::none_of(controls.begin(), controls.end(), [&](const road::ControlInfo& control) {
            return control.visible && control.rect.Overlaps(spot);
          }))
        return std::pair{x, y};
    }
  return std::nullopt;
}

// Whether a message box of the search program shows within `seconds`; its
// texts in `texts`.
bool BoxShows(const road::Desktop& desktop, std::string& texts, int seconds) {
  return road::WaitFor([&] {
    texts = desktop.Ask(road::kSearch, "TEXTS");
    return desktop.Ask(road::kSearch, "ACTIVE").starts_with("QMessageBox|");
  }, seconds);
}

// A document window open when the server goes away, the user clicking into
// it again and again, now on one of its boxes, now where no control is (its
// focus hands the folder and its box to the launcher, which reads the box),
// and answering each box: the failure is told once for the outage, naming
// the server, the window closes when asked, and the search program goes on:
// once the server is back its next lookup opens at once.
TEST_F(ServerRestartUnderUsers, AClickIntoADocumentWindowWhileTheServerIsAwayIsToldOnceAndTheWindowCloses) {
  road::Desktop admin(LAYOUT_SCRIPT, BUILD_DIR, LayoutOptions(1));
  ASSERT_TRUE(admin.laid_out()) << admin.layout_log();
  const road::AttachedDocument survey = Survey();
  ASSERT_FALSE(survey.registration.empty());
  ASSERT_NO_FATAL_FAILURE(road::SignOnAndStartSearch(admin, "ADMIN", "records1"));
  ASSERT_NO_FATAL_FAILURE(road::OpenAttachmentsOf(admin, survey));
  ASSERT_NO_FATAL_FAILURE(road::CloseWith(admin, "frmAttMaint", "cmdCancel"));
  // A control of the window holds the focus, so that the click moves it.
  ASSERT_TRUE(road::ClickToType(admin, "ADV0", "regno")) << admin.Ask(road::kSearch, "FOCUS");
  const pid_t search = admin.ProcessOf("tellurn");
  ASSERT_NE(search, 0);
  const std::optional<std::pair<int, int>> spot = WhereNoControlIs(admin, "ADV0");
  ASSERT_TRUE(spot) << road::Dump(admin, road::kSearch);

  ASSERT_TRUE(server_->Stop());
  const std::string named = "records server " + server_->address();
  std::vector<std::string> boxes;
  constexpr int kClicks = 4;
  // A box comes at once after the click that brings it; a second one for the
  // same failure would come the moment the first is answered.
  constexpr int kBoxWaitSeconds = 3;
  for (int click = 0; click < kClicks; ++click) {
    ASSERT_TRUE(road::ClickToType(admin, "ADV0", "regno")) << click << ": " << admin.Ask(road::kSearch, "FOCUS");
    admin.Click(spot->first, spot->second);
    std::string texts;
    while (BoxShows(admin, texts, kBoxWaitSeconds) && boxes.size() <= kClicks) {
      boxes.push_back(texts);
      admin.Keys("Return");
      road::WaitFor([&] { return admin.Ask(road::kSearch, "TEXTS") != texts; });
    }
  }
  ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
  EXPECT_NE(boxes[0].find("Error #94 while reading"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find(named), std::string::npos) << boxes[0];
  // The user takes the window again (no window manager gives it back) and closes it.
  ASSERT_TRUE(road::ClickToType(admin, "ADV0", "regno")) << admin.Ask(road::kSearch, "FOCUS");
  ASSERT_NO_FATAL_FAILURE(road::CloseWith(admin, "ADV0", "Command3"));
  EXPECT_EQ(admin.ProcessOf("tellurn"), search) << "the search program goes on";

  ASSERT_TRUE(server_->Start());
  ASSERT_TRUE(admin.PickMenu(road::kSearch, "SearchMenu", "file", "FileNo"));
  EXPECT_TRUE(admin.WaitForForm(road::kSearch, "FileNumberList")) << road::Dump(admin, road::kSearch);
  EXPECT_EQ(admin.ProcessOf("tellurn"), search);
}

}  // namespace
}  // namespace brev::launcher
