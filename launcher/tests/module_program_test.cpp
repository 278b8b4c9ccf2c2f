// End to end: the launcher signs a user on, starts a real module program
// from its program folder, sees its window within the wait, marks it, hides
// and shows it with the launcher, and closes it on exit. (Each case in a
// process of its own: the windows of a process belong to the first session
// they join, and each case makes its own.)
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <filesystem>

#include "forms/testing/harness.h"
#include "launcher/main_window.h"
#include "launcher/module_supervisor.h"
#include "launcher/session_values.h"
#include "launcher/sign_on_forms.h"
#include "launcher/sounds.h"
#include "launcher_fixture.h"
#include "recording_view.h"
#include "sound/wave_file.h"
#include "testsupport/fresh_process.h"
#include "testsupport/other_user.h"
#include "testsupport/wait.h"
#include "winmsg/qt_event_loop.h"

namespace brev::launcher {
namespace {

using testkit::LauncherEnded;

class ModuleProgram : public testkit::LauncherFixture {
 protected:
  ModuleProgram() {
    WriteValue("WORKSPACE_TOP", "00000000");
    WriteValue("WORKSPACE_LEFT", "00000000");
    WriteValue("WORKSPACE_WIDTH", "00019200");
    WriteValue("WORKSPACE_HEIGHT", "00014400");
    // A link keeps the program beside the libraries it was built with.
    std::filesystem::create_symlink(FAKE_MODULE, dir_.path() / "c" / "PROG" / "TELLURN");
    winmsg::qt::ConnectEventLoop();
    AddUser("JSMITH", "SECRET");
    AddGrant("JSMITH", "DB1", "SEARCHER");
    AddSwitches("DB1", "SEARCHER", {0});
    WriteValue("BREVWIN_PATH", "C:\\PROG\\");
    QueryLauncherMode = true;
    SetModuleWaitLimit(std::chrono::seconds(20));
    SetInstanceRegistrar([this](const std::string& name) { registered_.push_back(name); });
  }
  ~ModuleProgram() override {
    SetInstanceRegistrar(nullptr);
    SetProcessEnder([](int) {});
    forms::Forms().UnloadAll();
  }
  forms::testing::Harness h_;
  bool WaitFor(const std::function<bool()>& done) {
    return testsupport::WaitUntil([&] {
      h_.Process();
      return done();
    }, std::chrono::seconds(10));
  }
  // Signs JSMITH on through the login form.
  void SignOn() {
    auto& login = h_.Load<LoginForm>();
    login.UID->SetText("JSMITH");
    login.PWD->SetText("SECRET");
    login.Combo1->GotFocus.Raise();
    login.Combo1->SetListIndex(0);
    login.ok->Click.Raise();
  }
  std::vector<std::string> registered_;
};

TEST_F(ModuleProgram, StartHideShowAndCloseWithTheLauncher) {
  if (!testsupport::InFreshProcess()) return;
  SignOn();
  ASSERT_EQ(SignedOn, 1) << ::testing::PrintToString(messages_.Prompts());
  Brevwin& main = *LoadedBrevwin();
  main.Show();
  // With sounds on, the started module's sound plays.
  WriteFile("PROG/sounds/Classic/search.wav", sound::WriteWave({1, 8000, 8, std::string(80, '\x80')}));
  Sounds().IsSoundActivated = true;
  Sounds().SoundDirectory = "Classic";

  StartApplication(0);
  EXPECT_TRUE(messages_.shown.empty()) << ::testing::PrintToString(messages_.Prompts());
  ASSERT_TRUE(IsModuleRunning(0));
  EXPECT_TRUE(main.ButtonMarked(0));
  EXPECT_TRUE(main.ModuleEntry[0]->Checked());
  EXPECT_EQ(ConnectionSum, 6);
  EXPECT_EQ(registered_, std::vector<std::string>{"AppIdxInst00"});
  EXPECT_EQ(played_->played.size(), 1u);

  StartApplication(0);  // a second start brings the running one forward
  EXPECT_EQ(ConnectionSum, 6);
  EXPECT_EQ(played_->played.size(), 1u);
  Sounds() = clsSounds{};

  EXPECT_FALSE(ShowHideModules(false));
  EXPECT_FALSE(ShowHideModules(true));
  EXPECT_EQ(Value("FAKE_MODULE"), "started;hide;show;");

  // Exit asks the module, closes it (its own close message comes back while
  // the launcher's request waits), waits for it to go, and ends the launcher.
  EXPECT_THROW(main.OnExit->Click.Raise(), LauncherEnded);
  EXPECT_TRUE(WaitFor([&] { return Value("FAKE_MODULE").ends_with("ended;"); }));
  EXPECT_EQ(Value("FAKE_MODULE"), "started;hide;show;prepare;close;wm_close;ended;");
  EXPECT_FALSE(IsModuleRunning(0));
  EXPECT_EQ(ConnectionSum, 1) << "unmarked once, though told twice";
}

// A module that ends before its window shows, telling the launcher (the
// search program when the server turns it away): the start ends with it,
// long before the wait would, nothing of it is marked, and the next start
// runs at once.
TEST_F(ModuleProgram, AModuleThatEndsAtItsStartEndsTheWaitForIt) {
  if (!testsupport::InFreshProcess()) return;
  SetModuleWaitLimit(std::chrono::seconds(120));
  SignOn();
  ASSERT_EQ(SignedOn, 1) << ::testing::PrintToString(messages_.Prompts());
  Brevwin& main = *LoadedBrevwin();
  main.Show();
  WriteValue("FAKE_MODULE_REFUSED", "Y");
  const auto started = std::chrono::steady_clock::now();
  StartApplication(0);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60)) << "the start waited on";
  EXPECT_EQ(Value("FAKE_MODULE"), "refused;");
  EXPECT_FALSE(IsModuleRunning(0));
  EXPECT_FALSE(main.ButtonMarked(0));
  EXPECT_EQ(ConnectionSum, 1);
  EXPECT_TRUE(registered_.empty());

  RemoveValue("FAKE_MODULE_REFUSED");
  StartApplication(0);
  EXPECT_TRUE(IsModuleRunning(0)) << Value("FAKE_MODULE");
  EXPECT_EQ(Value("FAKE_MODULE"), "started;");  // the log of the program started anew
}

// An unexpected failure inside a start is reported with the procedure's
// name and ends that start only: the next start runs.
TEST_F(ModuleProgram, AFailureInsideAStartIsReportedAndTheNextStartRuns) {
  if (!testsupport::InFreshProcess()) return;
  SignOn();
  ASSERT_EQ(SignedOn, 1) << ::testing::PrintToString(messages_.Prompts());
  Brevwin& main = *LoadedBrevwin();
  main.Show();
  testkit::RecordingView failing;
  failing.fail_entries = true;
  SetModuleView(&failing);
  StartApplication(0);
  SetModuleView(&main);
  EXPECT_EQ(messages_.Prompts(),
            std::vector<std::string>{"StartApplication - Object variable or With block variable not set\n Line = 0"});
  EXPECT_FALSE(IsModuleRunning(0));

  // The next start gets past the guard of a start in progress: here it
  // finds no program in a folder without one. (A module started here could
  // not be seen: this process's windows belong to an earlier test's session.)
  std::filesystem::create_directories(dir_.path() / "c" / "EMPTY");
  ProgramPath = "C:\\EMPTY\\";
  messages_.shown.clear();
  StartApplication(0);
  EXPECT_EQ(messages_.Prompts(), std::vector<std::string>{"Windows Error starting module - File TELLURN.EXE not found "
                                                          "in C:\\EMPTY\\ or PATH."});
}

// An installation folder with a blank, whose module program is missing:
// another user's program at the folder's first word never runs as the
// signed-on user; the start fails as a missing program does.
TEST_F(ModuleProgram, AProgramPlantedAtTheFolderNamesFirstWordNeverRuns) {
  using testsupport::OtherUser;
  BREV_NEED_OTHER_USER();
  if (!testsupport::InFreshProcess()) return;
  namespace fs = std::filesystem;
  const fs::path drive = dir_.path() / "c", marker_folder = dir_.path() / "shared";
  fs::create_directories(drive / "Program Files" / "BREV");
  fs::create_directory(marker_folder);
  fs::permissions(dir_.path(), fs::perms(0711));
  fs::permissions(drive, fs::perms(01777));
  fs::permissions(marker_folder, fs::perms(01777));
  const fs::path marker = marker_folder / "ran";
  ASSERT_EQ(OtherUser::Run("printf '#!/bin/sh\\ntouch " + marker.string() + "\\n' > '" + (drive / "Program").string() +
                           "' && chmod 755 '" + (drive / "Program").string() + "'"),
            0);
  ProgramPath = "C:\\Program Files\\BREV\\";
  WriteValue("BREVWIN_PATH", ProgramPath);

  SignOn();
  ASSERT_EQ(SignedOn, 1) << ::testing::PrintToString(messages_.Prompts());
  LoadedBrevwin()->Show();

  StartApplication(0);
  EXPECT_EQ(messages_.Prompts(), std::vector<std::string>{"Windows Error starting module - File TELLURN.EXE not found "
                                                          "in C:\\Program Files\\BREV\\ or PATH."});
  // Whatever the start ran has ended (this process has no child left) before
  // the marker is looked for.
  EXPECT_TRUE(WaitFor([] { return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }));
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_FALSE(IsModuleRunning(0));
}

}  // namespace
}  // namespace brev::launcher
