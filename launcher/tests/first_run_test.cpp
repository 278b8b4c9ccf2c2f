// A new user's first run, end to end: the installation laid out by its own
// script into a temporary prefix, with the sample records database in a
// temporary data folder; the launcher's start-up and sign-on through its
// login form; the installed search program started from the launcher and
// closed by the launcher's exit; and the keyword search over each sample
// database.
//
// The launcher and the search program keep their open files and connections
// in the one record layer of a process, so the search runs in a test case of
// its own. Every test case runs in a process of its own (ctest starts one per
// case) and lays out its own installation the same way.
//
// Built with FIRST_RUN_ON_SERVER, the installation keeps its records and its
// SQL data source on a database of its own on the test PostgreSQL server
// (BREVWIN_PG_*), laid out with --postgresql; without a server it skips. A
// second workstation (its own prefix and data folder) then joins the sample
// there, and the sign-on and the search run on both.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "app/keyword_search.h"
#include "app_fixture.h"
#include "brantel32/brantel32.h"
#include "core/module_windows.h"
#include "core/texts.h"
#include "core/title_keys.h"
#include "core/locations.h"
#include "launcher/launcher_state.h"
#include "launcher/launcher_files.h"
#include "launcher/main_window.h"
#include "launcher/pick_commands.h"
#include "launcher/module_supervisor.h"
#include "launcher/module_table.h"
#include "launcher/session_values.h"
#include "launcher/sign_on_forms.h"
#include "launcher/splash_form.h"
#include "launcher/start_up.h"
#include "mail/testing/smtp_sink.h"
#include "message_recorder.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "formcontrol/test_control.h"
#include "recordio/recordio.h"
#include "sample_text.h"
#include "testsupport/files.h"
#include "testsupport/private_x_server.h"
#include "testsupport/temp_dir.h"
#ifdef FIRST_RUN_ON_SERVER
#include "pg_test_database.h"
#endif
#include "testsupport/outside_needs.h"
#include "testsupport/wait.h"
#include "winmsg/command_window.h"
#include "winmsg/qt_event_loop.h"
#include "sound/testing/recording_player.h"

namespace brev::launcher {
namespace {

namespace fs = std::filesystem;
using app::testing::ProcessSession;

struct LauncherEnded {
  int status;
};

// The installation of this test process: XDG_DATA_HOME and XDG_CONFIG_HOME
// point into its temporary folder for the whole run (the programs started
// from here inherit them), so the user's own data and settings stay untouched.
class Installation {
 public:
  static Installation& Get() {
    static auto* installation = new Installation();
    return *installation;
  }
  const fs::path& prefix() const { return prefix_; }
  // The program folder of workstation 1, or of the second one that joined
  // the first's sample on the server.
  fs::path program_dir(int workstation = 1) const {
    return (workstation == 1 ? prefix_ : dir_.path() / "install2") / "DOVRANE";
  }
  fs::path data_home(int workstation) const { return dir_.path() / (workstation == 1 ? "xdg" : "xdg2"); }
  const std::string& log() const { return log_; }
  bool ok() const { return status_ == 0; }
  bool skipped() const { return skipped_; }

 private:
  Installation()
      : prefix_(dir_.path() / "install"),
        data_env_("XDG_DATA_HOME", (dir_.path() / "xdg").string()),
        config_env_("XDG_CONFIG_HOME", (dir_.path() / "config").string()),
        trace_env_("BREVWIN_TRACE_FILE", (dir_.path() / "trace.trc").string()) {
    testsupport::RemoveAtExit(dir_.path());
    fs::create_directories(dir_.path() / "config");
    const fs::path log = dir_.path() / "layout.log";
    std::string server_options;
#ifdef FIRST_RUN_ON_SERVER
    using testing::PgTestDatabase;
    if (!PgTestDatabase::ServerNamed()) {
      skipped_ = true;
      return;
    }
    // Dropped when the process ends.
    static PgTestDatabase database;
    server_options = " --postgresql --pg-host '" + PgTestDatabase::Env("BREVWIN_PG_HOST") + "' --pg-port '" +
                     PgTestDatabase::Env("BREVWIN_PG_PORT") + "' --pg-user '" + PgTestDatabase::Env("BREVWIN_PG_USER") +
                     "' --pg-database '" + database.name() + "'";
#endif
    const std::string command = "bash '" LAYOUT_SCRIPT "' '" + prefix_.string() + "' --build '" BUILD_DIR "'" +
                                server_options + " > '" + log.string() + "' 2>&1";
    status_ = std::system(command.c_str());
    log_ = testsupport::ReadFileBytes(log);
#ifdef FIRST_RUN_ON_SERVER
    // The sample's users are on the server, not in a file of the data folder.
    if (status_ == 0 && database.Query("SELECT count(*) FROM std_uid") != "3|") {
      status_ = -1;
      log_ += "\nthe sample's users are not on the server";
    }
    if (fs::exists(dir_.path() / "xdg/brevwin/data/records.db")) {
      status_ = -1;
      log_ += "\nthe standard database was made as a SQLite file";
    }
    if (status_ == 0) {
      const fs::path log2 = dir_.path() / "layout2.log";
      const std::string second = "XDG_DATA_HOME='" + data_home(2).string() + "' bash '" LAYOUT_SCRIPT "' '" +
                                 (dir_.path() / "install2").string() + "' --build '" BUILD_DIR "'" + server_options +
                                 " > '" + log2.string() + "' 2>&1";
      status_ = std::system(second.c_str());
      log_ += testsupport::ReadFileBytes(log2);
    }
#endif
  }
  testsupport::TempDir dir_;
  fs::path prefix_;
  testsupport::ScopedEnv data_env_, config_env_, trace_env_;
  int status_ = -1;
  bool skipped_ = false;
  std::string log_;
};

// Runs from the installed program folder, as the start script does, in the
// process's one session.
// The parameter is the workstation: 1, and on the server also 2.
class FirstRun : public ::testing::TestWithParam<int> {
 protected:
  FirstRun()
      : program_env_("BREVWIN_PROGRAM_DIR", Installation::Get().program_dir(GetParam()).string()),
        data_env_("XDG_DATA_HOME", Installation::Get().data_home(GetParam()).string()) {
    previous_dir_ = fs::current_path();
    // Sounds are recorded, never played: test machines have no sound card.
    sound::testing::RecordingPlayer::Install();
  }
  void SetUp() override {
    if (Installation::Get().skipped()) BREV_SKIP_MISSING(::brev::testsupport::kNoPgServer);
    ASSERT_TRUE(Installation::Get().ok()) << Installation::Get().log();
    fs::current_path(Installation::Get().program_dir(GetParam()));
  }
  ~FirstRun() override {
    sound::SetPlayer(nullptr);
    fs::current_path(previous_dir_);
  }

  // Lets events run until `done` or 30 seconds have passed.
  bool WaitFor(const std::function<bool()>& done) {
    return testsupport::WaitUntil([&] {
      h_.Process();
      return done();
    }, std::chrono::seconds(30));
  }

  // The session first: the forms' application starts inside it.
  ipcstore::testing::PrivateSession& session_ = ProcessSession();
  testsupport::ScopedEnv program_env_, data_env_;
  fs::path previous_dir_;
  forms::testing::Harness h_;
};

// The child processes of this process that run the given program file.
std::set<pid_t> ChildrenRunning(const fs::path& program) {
  const fs::path file = fs::weakly_canonical(program);
  std::set<pid_t> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream status(entry.path() / "status");
    pid_t parent = -1;
    for (std::string line; std::getline(status, line);)
      if (line.starts_with("PPid:")) parent = std::stoi(line.substr(5));
    if (parent != getpid()) continue;
    std::error_code link_error;
    if (fs::read_symlink(entry.path() / "exe", link_error) == file) found.insert(std::stoi(name));
  }
  return found;
}

bool ProcessGone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

// The search program's test control window (formcontrol/test_control.h),
// served by a program started with the switch; it answers this process, which
// holds the program's session.
std::string AskSearch(const std::string& command) {
  const std::string program = "TELLURN";
  return winmsg::AskCommandWindow(formcontrol::kTestControlClass, program,
                                  std::string(formcontrol::kTestControlClass) + "." + program, command, 20000);
}

// The text of a control of one of the search program's forms.
std::string SearchControlText(const std::string& form, const std::string& control) {
  std::istringstream lines(AskSearch("CONTROLS|" + form));
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with(control + "|")) {
      const std::size_t index_end = line.find('|', control.size() + 1);
      return line.substr(index_end + 1, line.find('|', index_end + 1) - index_end - 1);
    }
  return {};
}

// Ends what a failed run left of the program, so that no test leaves a
// process behind.
struct EndLeftovers {
  fs::path program;
  ~EndLeftovers() {
    for (pid_t pid : ChildrenRunning(program)) kill(pid, SIGKILL);
  }
};

// The launcher's forms go when the test ends, whatever became of it.
class LauncherRun : public FirstRun {
 protected:
  // The launcher's start-up and sign-on on GENERAL through the login form.
  void SignOn(core::testkit::MessageRecorder& messages, const std::string& command_line = "/D",
              const std::string& user = "CLERK", const std::string& password = "search22") {
    SetProcessEnder([](int status) { throw LauncherEnded{status}; });
    SetProgramFileName(kLauncherProgramName);
    SetModuleWaitLimit(std::chrono::seconds(30));
    ASSERT_TRUE(winmsg::qt::ConnectEventLoop());

    // The operating-system user is no sample user, so /D goes straight to the
    // login form, which is filled in as a user would.
    ASSERT_TRUE(Main(command_line)) << ::testing::PrintToString(messages.Prompts());
    EXPECT_TRUE(QueryLauncherMode) << "runs under the launcher's name";
    h_.OnModal("login", [user, password](forms::Form& form) {
      auto& login = dynamic_cast<LoginForm&>(form);
      login.UID->SetText(user);
      login.PWD->SetText(password);
      login.Combo1->GotFocus.Raise();
      for (int i = 0; i < login.Combo1->ListCount(); ++i)
        if (login.Combo1->List(i).starts_with("GENERAL")) login.Combo1->SetListIndex(i);
      login.ok->Click.Raise();
    });
    auto& splash = h_.Load<SplashForm>();
    EXPECT_TRUE(splash.Image1->HasPicture());
    EXPECT_EQ(splash.Image1->Width(), splash.Width()) << "the picture covers the window";
    h_.Activate(splash);
    ASSERT_TRUE(WaitFor([&] { return splash.Timer1->Enabled(); })) << "the splash hands on to the sign-on";
    splash.Timer1->Elapsed.Raise();  // at once, not after the splash's five seconds
    ASSERT_EQ(SignedOn, 1) << ::testing::PrintToString(messages.Prompts()) << ::testing::PrintToString(h_.ScriptErrors());
    EXPECT_EQ(ReadValue("USER_ID"), user);
    EXPECT_EQ(ReadValue("DATABASENAME"), "GENERAL");
  }

  void TearDown() override {
    SetProcessEnder([](int) {});
    forms::Forms().UnloadAll();
    SetProcessEnder(nullptr);
    SetModuleView(nullptr);
  }
};

TEST_P(LauncherRun, SignOnStartTheSearchProgramAndCloseEverythingWithTheLauncher) {
  core::testkit::MessageRecorder messages;
  ASSERT_NO_FATAL_FAILURE(SignOn(messages));
  Brevwin* main = LoadedBrevwin();
  ASSERT_NE(main, nullptr);

  const fs::path tellurn = Installation::Get().program_dir(GetParam()) / "tellurn";
  const EndLeftovers leftovers{tellurn};
  StartApplication(0);
  EXPECT_TRUE(messages.shown.empty()) << ::testing::PrintToString(messages.Prompts());
  winmsg::HWND window = 0;
  ASSERT_TRUE(IsModuleRunning(0, &window)) << "the search window within the wait";
  EXPECT_EQ(winmsg::GetWindowText(window), core::kSearchMainWindowCaption);
  EXPECT_TRUE(main->ButtonMarked(0));
  EXPECT_TRUE(main->ModuleEntry[0]->Checked());
  const std::set<pid_t> running = ChildrenRunning(tellurn);
  ASSERT_EQ(running.size(), 1u) << "the installed copy runs, started from here";
  EXPECT_EQ(ReadHandle("hWndSRCH"), window);
  const std::vector<winmsg::HWND> windows = winmsg::ChildWindows(0);
  EXPECT_NE(std::find(windows.begin(), windows.end(), window), windows.end()) << "a window of the session";

  // Exit asks the search program (1131), closes it (1124, WM_CLOSE), waits
  // for it to go and ends the launcher.
  EXPECT_THROW(main->OnExit->Click.Raise(), LauncherEnded);
  EXPECT_TRUE(messages.shown.empty()) << ::testing::PrintToString(messages.Prompts());
  const pid_t pid = *running.begin();
  EXPECT_TRUE(WaitFor([&] { return ProcessGone(pid); })) << "tellurn " << pid << " still runs";
  EXPECT_TRUE(ChildrenRunning(tellurn).empty());
  EXPECT_FALSE(winmsg::IsWindow(window));
  EXPECT_EQ(winmsg::FindWindow(core::kSearchMainWindowClass, ""), 0);
  EXPECT_FALSE(ReadValue("hWndSRCH")) << "the search program took its window value with it";
  EXPECT_FALSE(IsModuleRunning(0));

  // The launcher's own window goes with its form: no window is left in the
  // session.
  TearDown();
  h_.Process();
  EXPECT_TRUE(winmsg::ChildWindows(0).empty()) << ::testing::PrintToString(winmsg::ChildWindows(0));
}

// The launcher started with a document on its command line hands it to the
// modules; the search program runs beside it; Pick Document stores the
// document in the officer's picking list and E-mail sends its profile and
// attachment files from the sample's image folder to an SMTP server.
// The sample's image files lie on the first workstation: the cases that use
// them run there alone.
class FirstWorkstationRun : public LauncherRun {};

TEST_P(FirstWorkstationRun, PickAndMailTheDocumentHandedToTheModules) {
  mail::testing::SmtpSink sink;
  core::testkit::MessageRecorder messages;
  // The officer holds module switches beyond the search: the picking list is his.
  ASSERT_NO_FATAL_FAILURE(SignOn(messages, "/D -T DOC -R 0", "OFFICER", "officer7"));
  Brevwin* main = LoadedBrevwin();
  ASSERT_NE(main, nullptr);

  // The sample's mailed document: the one the tender report's first version
  // belongs to, by its stored name.
  core::db_io_open(kComp, "");
  core::ClearRecordBuffer(kComp);
  core::SetField(core::COMP_filename, std::string("00000001\\00010001.TXT"));
  core::db_io_read(kComp, 2, 0);
  ASSERT_EQ(core::db_io_erc, 0);
  const int32_t mailed = core::FieldNumber(core::COMP_docintno);
  core::db_io_close(kComp);
  CommandLineSwitches.number = std::to_string(mailed);
  HandOnStartRecord();
  const auto handed = ReadValue("DFAULT-REGNO");
  ASSERT_TRUE(handed);
  const std::string registration = core::TrimRight(*handed);

  const fs::path tellurn = Installation::Get().program_dir(GetParam()) / "tellurn";
  const EndLeftovers leftovers{tellurn};
  StartApplication(0);
  ASSERT_TRUE(IsModuleRunning(0)) << "the search window within the wait";

  SetPickClock([now = 0.0]() mutable { return now += 0.5; });
  main->PickDoc->Click.Raise();
  SetPickClock(nullptr);
  core::ClearRecordBuffer(kPl);
  core::SetField(core::PL18_x4, std::string("D"));
  core::SetField(core::PL18_file_no, *handed);
  core::SetField(core::PL18_x25, std::string("    "));
  core::SetField(core::PL18_x29, std::string("OFFICER"));
  core::SetField(core::PL18_x0, std::string("    "));
  core::db_io_read(kPl, 1, 0);
  EXPECT_EQ(core::db_io_erc, 0) << "the picked document in the officer's picking list";

  core::db_io_open(kConf, "");
  ReadConfigurationRecord(1);
  ASSERT_EQ(core::db_io_erc, 0);
  core::SetField(core::CONF_email_method, std::string("SMTP"));
  core::SetField(core::CONF_smtp_server, sink.Server());
  core::db_io_rewrite(kConf);
  ASSERT_EQ(core::db_io_erc, 0);
  core::db_io_close(kConf);
  h_.OnModal("frmSmtpMail", [this](forms::Form& form) {
    form.FindControl("txtTo")->SetText("registry@example.org");
    h_.Click(form, "cmdSend");
  });
  main->mnuEmailDocument->Click.Raise();
  EXPECT_EQ(messages.Prompts(), (std::vector<std::string>{
                                    "Click OK to record Document in Picking List\rDocument " + registration,
                                    "Click OK to email document " + registration}));
  const auto mails = sink.Messages();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].mail_from, "AO002@records.example");
  EXPECT_EQ(mails[0].rcpt_to, std::vector<std::string>{"registry@example.org"});
  EXPECT_NE(mails[0].data.find("Subject: " + registration + "\r\n"), std::string::npos);
  const std::string metadata = mail::testing::PartBytes(mails[0].data, "filename=\"metadata.txt\"");
  // The first line: the registration caption and the number as handed over.
  EXPECT_TRUE(metadata.substr(0, metadata.find("\r\n")).ends_with(": " + *handed)) << metadata;
  EXPECT_NE(metadata.find("WORKFLOW\r\n"), std::string::npos) << metadata;
  // The attachments are named as the stored components' original names: upper case.
  EXPECT_EQ(mail::testing::PartBytes(mails[0].data, "filename=\"SITE PLAN.TXT\""), "Site plan of the road works.\r\n");
  EXPECT_EQ(mail::testing::PartBytes(mails[0].data, "filename=\"TENDER REPORT.TXT\""),
            "Tender report as sent to the council.\r\n");

  EXPECT_THROW(main->OnExit->Click.Raise(), LauncherEnded);
  EXPECT_TRUE(WaitFor([&] { return ChildrenRunning(tellurn).empty(); })) << "tellurn still runs";
}

// A folder part of the sample as the search program's lookups find it.
struct SampleFolder {
  std::string number, part, disposition;
  std::array<std::string, 4> titles;
  bool withheld = false;  // from the clerk
};

// The folder parts of the sample in number and part order.
std::vector<SampleFolder> FolderParts() {
  const auto& title_fields = core::FILE_title_rows;
  std::vector<SampleFolder> parts;
  core::db_io_open(kFile, "");
  core::ClearRecordBuffer(kFile);
  core::db_io_start(kFile, 0, 0, 1);
  for (core::db_io_next(kFile, 0); core::db_io_erc == 0; core::db_io_next(kFile, 0)) {
    SampleFolder folder{core::TrimRight(core::FieldText(core::FILE_no)), core::FieldText(core::FILE_part_no),
                        core::TrimRight(core::FieldText(core::FILE_disposition)), {},
                        core::FieldNumber(core::FILE_sec) != 0};
    for (int level = 0; level < 4; ++level) folder.titles[level] = core::TrimRight(core::FieldText(*title_fields[level]));
    parts.push_back(std::move(folder));
  }
  core::db_io_endstart(kFile);
  core::db_io_close(kFile);
  return parts;
}

// The first disposition code of the sample: the one the title search
// selects when it opens.
std::string FirstDispositionCode() {
  core::db_io_open(kCode, "");
  core::ClearRecordBuffer(kCode);
  core::SetField(core::CODE_type, std::string("D"));
  core::SetField(core::CODE_code, std::string(" "));
  core::db_io_start(kCode, 0, 0, 1);
  core::db_io_next(kCode, 0);
  const bool found = core::db_io_erc == 0 && core::TrimRight(core::FieldText(core::CODE_type)) == "D";
  const std::string code = found ? core::FieldText(core::CODE_code) : "";
  core::db_io_endstart(kCode);
  core::db_io_close(kCode);
  return code;
}

// A part the title search finds alone by its four title levels typed in
// full: the only part on file under the first disposition with those titles
// (as the title keys compare them), its titles plain words, of a folder other
// than `other`. Empty number when the sample has none.
SampleFolder FolderFoundAloneByItsTitles(const std::vector<SampleFolder>& parts, const std::string& other) {
  const std::string disposition = core::TrimRight(FirstDispositionCode());
  auto comparable = [](const SampleFolder& folder) {
    std::string key = folder.disposition;
    for (const std::string& title : folder.titles) key += "|" + core::MakeTitleKeys(title).normalised;
    return key;
  };
  // Withheld parts count too: the single match must not depend on access.
  std::map<std::string, int> parts_by_titles;
  for (const SampleFolder& folder : parts) ++parts_by_titles[comparable(folder)];
  auto plain = [](const std::string& title) {
    return !title.empty() && title.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ") == std::string::npos;
  };
  for (const SampleFolder& folder : parts)
    if (!folder.withheld && folder.number != other && folder.disposition == disposition && parts_by_titles[comparable(folder)] == 1 &&
        std::all_of(folder.titles.begin(), folder.titles.end(), plain))
      return folder;
  return {};
}

// The search program started from the launcher on an X server of its own and
// driven by keys as a user drives it: File > File Folder Number, a folder's
// number typed into the list, Enter: the folder's window opens and the folder
// is handed back to the session for the other modules. Then File > File
// Folder Title, the four levels of another folder's title typed in, Enter:
// the single match opens its folder's window, which hands it back.
TEST_P(LauncherRun, KeysTypedIntoTheSearchProgramHandAFolderBackByItsNumber) {
  BREV_SKIP_UNLESS_INSTALLED("xdotool");
  const testsupport::PrivateXServer x_server("1024x768x24");
  ASSERT_FALSE(x_server.Name().empty()) << "the X server did not start";
  core::testkit::MessageRecorder messages;
  ASSERT_NO_FATAL_FAILURE(SignOn(messages));
  Brevwin* main = LoadedBrevwin();
  ASSERT_NE(main, nullptr);

  // The first folder of the sample that the clerk may see whose latest part
  // open to him lies in a box (the folder's window hands the box back; the
  // list does not).
  std::vector<SampleFolder> parts = FolderParts();
  std::vector<SampleFolder> visible;
  std::copy_if(parts.begin(), parts.end(), std::back_inserter(visible), [](auto& p) { return !p.withheld; });
  std::string number, part, box;
  for (size_t i = 0; i < visible.size() && box.empty(); ++i) {
    if (i + 1 < visible.size() && visible[i + 1].number == visible[i].number) continue;
    number = visible[i].number;
    part = visible[i].part;
    core::FindBoxOfFilePart(number, part, box, "GENERAL");
    box = core::TrimRight(box);
  }
  ASSERT_FALSE(box.empty()) << "the sample has a folder in a box open to every user";
  const SampleFolder titled = FolderFoundAloneByItsTitles(parts, number);
  ASSERT_FALSE(titled.number.empty()) << "the sample has another folder found alone by its titles";

  const fs::path tellurn = Installation::Get().program_dir(GetParam()) / "tellurn";
  const EndLeftovers leftovers{tellurn};
  const testsupport::TempDir control;
  {
    // Only the program started from here goes to the X server, and it serves
    // its test control window, through which the keys are paced.
    testsupport::ScopedEnv display("DISPLAY", x_server.Name()), authority("XAUTHORITY", x_server.AuthorityFile()),
        platform("QT_QPA_PLATFORM", "xcb"), test_control(std::string(formcontrol::kTestSwitch), control.path().string());
    StartApplication(0);
  }
  ASSERT_TRUE(IsModuleRunning(0)) << "the search window within the wait";
  ASSERT_NE(ReadValue("DFAULT-FILE-NO"), core::PadToLength(number, 20)) << "nothing handed back before the keys";
  ASSERT_NE(ReadValue("DFAULT-BOX-NO"), box);
  ASSERT_EQ(x_server.Run(std::string("timeout 30 xdotool search --sync --onlyvisible --name '^") +
                         core::kSearchMainWindowCaption + "$' windowfocus --sync >/dev/null"),
            0)
      << "the search window is shown and takes the keys";
  // Each key goes once the window it is meant for has the focus.
  const auto menu_open = [] { return AskSearch("WINDOWS").find("QMenu|") != std::string::npos; };
  const auto focus_in = [](const std::string& form_and_control) {
    return [form_and_control] { return AskSearch("FOCUS").starts_with(form_and_control + "|"); };
  };
  ASSERT_EQ(x_server.Run("xdotool key alt+f"), 0);
  ASSERT_TRUE(WaitFor(menu_open)) << "the File menu opens: " << AskSearch("WINDOWS");
  ASSERT_EQ(x_server.Run("xdotool key n"), 0);
  ASSERT_TRUE(WaitFor(focus_in("FileNumberList|file_no"))) << "the number list takes the keys: " << AskSearch("FOCUS");
  ASSERT_EQ(x_server.Run("xdotool key ctrl+a type '" + number + "'"), 0);
  ASSERT_TRUE(WaitFor([&] { return SearchControlText("FileNumberList", "file_no") == number; }))
      << SearchControlText("FileNumberList", "file_no");
  ASSERT_EQ(x_server.Run("xdotool key Return"), 0);
  EXPECT_TRUE(WaitFor([&] { return ReadValue("DFAULT-FILE-NO") == core::PadToLength(number, 20); }))
      << "handed back: " << ReadValue("DFAULT-FILE-NO").value_or("(nothing)");
  EXPECT_EQ(ReadValue("DFAULT-PART-NO"), core::PadToLength(std::to_string(std::stoi(part)), 4))
      << "the latest part open to the clerk";
  EXPECT_TRUE(WaitFor([&] { return ReadValue("DFAULT-BOX-NO") == box; }))
      << "the folder's window opened and handed its box back: " << ReadValue("DFAULT-BOX-NO").value_or("(nothing)");

  // The title search opens over the maximised folder window; its first
  // level box takes the keys, and Tab goes on to the next level.
  ASSERT_EQ(x_server.Run("xdotool key alt+f"), 0);
  ASSERT_TRUE(WaitFor(menu_open)) << "the File menu opens: " << AskSearch("WINDOWS");
  ASSERT_EQ(x_server.Run("xdotool key t"), 0);
  ASSERT_TRUE(WaitFor(focus_in("stl0|tit1"))) << "the title search takes the keys: " << AskSearch("FOCUS");
  for (int level = 0; level < 4; ++level)
    ASSERT_EQ(x_server.Run(std::string("xdotool ") + (level > 0 ? "key Tab " : "") + "type '" + titled.titles[level] + "'"),
              0);
  ASSERT_TRUE(WaitFor([&] { return SearchControlText("stl0", "tit4") == titled.titles[3]; }))
      << "every level typed: " << SearchControlText("stl0", "tit4");
  ASSERT_EQ(x_server.Run("xdotool key Return"), 0);
  EXPECT_TRUE(WaitFor([&] { return ReadValue("DFAULT-FILE-NO") == core::PadToLength(titled.number, 20); }))
      << "the single match's window handed its folder back: " << ReadValue("DFAULT-FILE-NO").value_or("(nothing)");
  EXPECT_EQ(ReadValue("DFAULT-PART-NO"), core::PadToLength(std::to_string(std::stoi(titled.part)), 4));
  EXPECT_TRUE(messages.shown.empty()) << ::testing::PrintToString(messages.Prompts());

  EXPECT_THROW(main->OnExit->Click.Raise(), LauncherEnded);
  EXPECT_TRUE(WaitFor([&] { return ChildrenRunning(tellurn).empty(); })) << "tellurn still runs";
}

// Another process holds OFFICER's sign-on on workstation 1, as its launcher
// does (the picking list's sign-on lock): this launcher is refused the same
// user until that process ends, and then signs the user on.
TEST_P(LauncherRun, TheSameUserIsRefusedWhileAnotherWorkstationHoldsTheSignOn) {
  int to_holder[2], from_holder[2];
  ASSERT_EQ(pipe(to_holder), 0);
  ASSERT_EQ(pipe(from_holder), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    const fs::path first = Installation::Get().program_dir(1);
    setenv("BREVWIN_PROGRAM_DIR", first.c_str(), 1);
    setenv("XDG_DATA_HOME", Installation::Get().data_home(1).c_str(), 1);
    fs::current_path(first);
    short handle = 0;
    FileControlBlock picking_list{};
    std::memcpy(picking_list.file_code, "PL  ", 4);
    char status = 'x';
    if (io_connect(1, &handle) == IO_OK && io_setDirectory(handle, "data\\general", "GEN") == IO_OK) {
      picking_list.connection = handle;
      status = io_TestAndSet(&picking_list, "OFFICER") == IO_OK ? 'l' : 'r';
    }
    char go;
    if (write(from_holder[1], &status, 1) != 1 || read(to_holder[0], &go, 1) != 1) _exit(2);
    io_appTerminate();
    _exit(0);
  }
  char held = 0;
  ASSERT_EQ(read(from_holder[0], &held, 1), 1);
  ASSERT_EQ(held, 'l') << "the other workstation holds the sign-on";

  core::testkit::MessageRecorder messages;
  SetProcessEnder([](int status) { throw LauncherEnded{status}; });
  SetProgramFileName(kLauncherProgramName);
  ASSERT_TRUE(Main("/D"));
  bool refused = false, holder_ended = false;
  h_.OnModal("login", [&](forms::Form& form) {
    auto& login = dynamic_cast<LoginForm&>(form);
    auto sign_on = [&] {
      login.UID->SetText("OFFICER");
      login.PWD->SetText("officer7");
      login.Combo1->GotFocus.Raise();
      for (int i = 0; i < login.Combo1->ListCount(); ++i)
        if (login.Combo1->List(i).starts_with("GENERAL")) login.Combo1->SetListIndex(i);
      login.ok->Click.Raise();
    };
    sign_on();
    refused = messages.Prompts() == std::vector<std::string>{"That User is Already Signed On."};
    messages.shown.clear();
    // Once the other process has ended, its lock goes with its session (on a
    // server a moment later): a new attempt succeeds.
    holder_ended = write(to_holder[1], "g", 1) == 1 && waitpid(holder, nullptr, 0) == holder;
    testsupport::WaitUntil([&] {
      messages.shown.clear();
      sign_on();
      return SignedOn == 1;
    }, std::chrono::seconds(5), std::chrono::milliseconds(100));
  });
  auto& splash = h_.Load<SplashForm>();
  h_.Activate(splash);
  ASSERT_TRUE(WaitFor([&] { return splash.Timer1->Enabled(); }));
  splash.Timer1->Elapsed.Raise();
  EXPECT_TRUE(refused) << "while the other workstation holds OFFICER";
  EXPECT_TRUE(holder_ended);
  EXPECT_EQ(SignedOn, 1) << ::testing::PrintToString(messages.Prompts());
  EXPECT_EQ(ReadValue("USER_ID"), "OFFICER");
}

// The session values the launcher writes for the administrator, who may
// search all three sample databases, and a stand-in for its window.
class InstalledSearch : public FirstRun {
 protected:
  void SetUp() override {
    FirstRun::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    core::InstallFormServices();
    launcher_ = winmsg::RegisterWindow({"Dovrane", "Launcher", 0, [](const winmsg::Message&) -> intptr_t { return 0; }, {}});
    ipc_write("hWndBREVWIN", &launcher_, sizeof launcher_);
    for (const auto& [name, value] : app::testing::SignOnValues("ADMIN")) app::testing::AppFixture::Set(name, value);
    core::MainConnection = -1;
    core::StartupComplete = -1;
    app::ResetQuitRequest();
    app::init(h_.Load<app::SearchMenu>());
  }
  void TearDown() override {
    forms::Forms().UnloadAll();
    h_.Process();
    core::db_io_appTerminate();
    core::DatabaseList.clear();
    core::MainConnection = -1;
    if (launcher_ != 0) winmsg::DestroyWindow(launcher_);
  }
  static int16_t Row(const std::string& name) {
    for (size_t i = 0; i < core::DatabaseList.size(); ++i)
      if (core::SameText(core::DatabaseList[i].Name, name)) return static_cast<int16_t>(i);
    return -1;
  }
  winmsg::HWND launcher_ = 0;
};

TEST_P(InstalledSearch, EachSampleDatabaseFindsTheSubjectsOfItsTitles) {
  ASSERT_EQ(core::StartupComplete, -1) << ::testing::PrintToString(h_.Ui().Prompts());
  app::GlobalWords2.clear();
  app::GlobalOperator = "1";
  app::GlobalTargets = {0, 0, 0, 0, 0};
  // Folders in the records databases, boxes in the standard one.
  const std::pair<const char*, int16_t> searches[] = {{"GENERAL", 0}, {"ARCHIVE", 0}, {"STANDARD", 2}};
  for (const auto& [database, kind] : searches) {
    SCOPED_TRACE(database);
    int16_t row = Row(database);
    ASSERT_GE(row, 0) << "a database of the administrator";
    const core::DatabaseRow entry = core::DatabaseList[static_cast<size_t>(row)];
    // Every title and box description draws from these subjects, so the
    // subjects together find something, and each hit count is the set the
    // index library hands out.
    int32_t total = 0;
    for (std::string_view subject : sample::TitleSubjects()) {
      app::GlobalWords1 = std::string(subject.substr(0, subject.find(' ')));
      int16_t searched_kind = kind;
      int32_t estimate = -7;
      ASSERT_EQ(app::SearchDatabase_New(entry.DataDir, entry.Prefix, searched_kind, estimate, row), -1)
          << app::GlobalWords1 << ::testing::PrintToString(h_.Ui().Prompts());
      int32_t listed = 0;
      for (int32_t record = 0; index_next(&record) == 0 && record > 0;) ++listed;
      EXPECT_EQ(listed, estimate) << app::GlobalWords1;
      total += estimate;
    }
    EXPECT_GT(total, 0);

    // A word of no sample text finds nothing.
    app::GlobalWords1 = "zebra";
    int16_t searched_kind = kind;
    int32_t estimate = -7;
    ASSERT_EQ(app::SearchDatabase_New(entry.DataDir, entry.Prefix, searched_kind, estimate, row), -1);
    EXPECT_EQ(estimate, 0);
  }
  EXPECT_TRUE(h_.Ui().Prompts().empty()) << ::testing::PrintToString(h_.Ui().Prompts());
}

#ifdef FIRST_RUN_ON_SERVER
constexpr int kWorkstations[] = {1, 2};
#else
constexpr int kWorkstations[] = {1};
#endif
std::string WorkstationName(const ::testing::TestParamInfo<int>& info) {
  return info.param == 1 ? "First" : "Second";
}
INSTANTIATE_TEST_SUITE_P(Workstation, LauncherRun, ::testing::ValuesIn(kWorkstations), WorkstationName);
INSTANTIATE_TEST_SUITE_P(Workstation, FirstWorkstationRun, ::testing::Values(1), WorkstationName);
INSTANTIATE_TEST_SUITE_P(Workstation, InstalledSearch, ::testing::ValuesIn(kWorkstations), WorkstationName);

}  // namespace
}  // namespace brev::launcher
