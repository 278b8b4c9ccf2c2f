/*
 * Checks the bookkeeping of running modules against a recording view, without starting a program.
 * A module counts as running while the window handle stored under its session value belongs to a
 * live window of the expected class and caption, so the tests register windows of this process and
 * store their handles. Marking and unmarking change ConnectionSum and the view together, whether
 * called directly, by RefreshRunningModules or by a window message. The tests share one session
 * and the global module state, so each starts from values that SetUp puts back.
 */
#include <gtest/gtest.h>

#include "core/configuration.h"
#include "core/module_windows.h"
#include "ipcstore/testing/private_session.h"
#include "launcher/launcher_state.h"
#include "launcher/module_supervisor.h"
#include "launcher/module_table.h"
#include "launcher/session_values.h"
#include "message_recorder.h"
#include "recording_view.h"
#include "winmsg/message_hook.h"
#include "winmsg/winmsg.h"

namespace brev::launcher {
namespace {

// Windows of this process belong to the session they were first registered
// in, so the tests of this suite share one session.
class ModuleTableTest : public ::testing::Test {
 protected:
  // The session is made once and never deleted; its folder is left to the removal at exit. The
  // check for null keeps the first session if Google Test sets the suite up again, as it does when
  // repeating tests.
  static void SetUpTestSuite() {
    if (!session_) {
      session_ = new ipcstore::testing::PrivateSession();
      testsupport::RemoveAtExit(session_->runtime_dir());
    }
  }
  void SetUp() override {
    // The session outlives each test, so a handle stored by an earlier one would still be there.
    // Modules without a handle value have nothing to remove.
    for (const Module& module : ModuleTable)
      if (!module.handle_value.empty()) RemoveValue(module.handle_value.c_str());
    QueryLauncherMode = false;
    InitModuleTable();
    SetModuleView(&view_);
    core::SetDefaultCodeSwitches();
  }
  void TearDown() override {
    // The view is a member of the fixture and dies with it, so the global pointer to it must be
    // cleared first.
    SetModuleView(nullptr);
    for (winmsg::HWND window : windows_) winmsg::DestroyWindow(window);
  }
  static inline ipcstore::testing::PrivateSession* session_ = nullptr;
  // A window of this process standing for a running module.
  winmsg::HWND Run(int index, const std::string& class_name, const std::string& caption) {
    const winmsg::HWND window = winmsg::RegisterWindow({class_name, caption, 0, nullptr, {}});
    EXPECT_NE(window, 0);
    windows_.push_back(window);
    // IsModuleRunning starts from this stored handle; registering the window alone would not make
    // the module count as running.
    WriteHandle(ModuleTable[index].handle_value.c_str(), window);
    return window;
  }
  testkit::RecordingView view_;
  std::vector<winmsg::HWND> windows_;
};

TEST_F(ModuleTableTest, TheSearchProgramIsFoundByItsOwnCaptionInBothModes) {
  for (bool launcher_mode : {false, true}) {
    QueryLauncherMode = launcher_mode;
    InitModuleTable();
    EXPECT_EQ(ModuleProgramName(0), launcher_mode ? "TELLURN" : "TELLUR");
    const winmsg::HWND window = Run(0, core::kSearchMainWindowClass, core::kSearchMainWindowCaption);
    winmsg::HWND found = 0;
    EXPECT_TRUE(IsModuleRunning(0, &found)) << launcher_mode;
    EXPECT_EQ(found, window);
    // The stored handle stays behind here, so the next check shows that a handle alone is not
    // enough.
    winmsg::DestroyWindow(window);
    EXPECT_FALSE(IsModuleRunning(0)) << "a window that has closed";
  }
}

TEST_F(ModuleTableTest, ACaptionThatGoesOnCountsAndAnotherClassDoesNot) {
  const winmsg::HWND search = Run(0, core::kSearchMainWindowClass, "Search - Database ARCHIVE");
  EXPECT_TRUE(IsModuleRunning(0));
  // The window is still open at this point; only its stored handle is overwritten.
  WriteValue("hWndSRCH", " ");
  EXPECT_FALSE(IsModuleRunning(0)) << "the one blank written at load";
  winmsg::DestroyWindow(search);
  Run(0, "OtherClass", "Search");
  EXPECT_FALSE(IsModuleRunning(0));
}

// Module 2 adds 2 to the starting 1, giving 3, and the second mark adds nothing. Unmarking takes
// the 2 off once. Module 5 was never marked, so unmarking it subtracts nothing.
TEST_F(ModuleTableTest, ConnectionSumCountsEachMarkOnceAndNeverDropsBelowOne) {
  EXPECT_EQ(ConnectionSum, 1);
  MarkActiveApp(2);
  MarkActiveApp(2);  // the module's own 1134, then its start
  EXPECT_EQ(ConnectionSum, 3);
  EXPECT_TRUE(view_.Checked(2));
  UnMarkActiveApp(2);
  UnMarkActiveApp(2);  // the second close message of a double shutdown
  EXPECT_EQ(ConnectionSum, 1);
  EXPECT_FALSE(view_.Checked(2));
  UnMarkActiveApp(5);
  EXPECT_EQ(ConnectionSum, 1);
}

// A failing step of the unmarking is reported and the procedure goes on.
TEST_F(ModuleTableTest, AFailingStepOfTheUnmarkingIsReportedAndTheRestRuns) {
  core::testkit::MessageRecorder messages;
  MarkActiveApp(2);
  view_.SetButtonMarked(2, true);
  // From here the view fails when a check is changed, which comes before the button is unmarked.
  view_.fail_checks = true;
  UnMarkActiveApp(2);
  EXPECT_EQ(messages.Prompts(), std::vector<std::string>{"UnMarkActiveApp Error, Err no: 91"});
  EXPECT_EQ(ConnectionSum, 1);
  EXPECT_FALSE(view_.ButtonMarked(2)) << "the button is brought in step after the failure";
}

TEST_F(ModuleTableTest, ConnectionLimitTable) {
  struct Case {
    int16_t sum;
    int index;
    bool refused;
  };
  // A start is refused when the sum plus the module's own share would pass 12. Module 2 adds 2, so
  // 11 becomes 13 and is refused; module 1 adds 1 and just fits. Module 0 adds 5: 7 gives 12 and
  // passes, 8 gives 13 and does not.
  const Case cases[] = {{11, 2, true}, {11, 1, false}, {12, 1, true}, {12, 16, true}, {7, 0, false}, {8, 0, true}};
  for (const Case& c : cases) {
    ConnectionSum = c.sum;
    EXPECT_EQ(ExceedsConnectionLimit(c.index), c.refused) << "sum " << c.sum << " module " << c.index;
  }
}

TEST_F(ModuleTableTest, GroupAndPairExclusions) {
  struct Case {
    std::vector<int> running;
    int start;
    std::optional<std::string> message;
  };
  // Search (0) and Indexing (17) exclude each other in both directions, with different wording.
  // The last row shows that running modules alone do not bar a start.
  const Case cases[] = {
      {{}, 0, std::nullopt},
      {{20, 18}, 16, "Before starting a new Administration module, please close 'User Maintenance' module."},
      {{21}, 3, "Before starting a new Active module, please close 'Audit' module."},
      {{21}, 11, "Before starting a new Inactive module, please close 'Audit' module."},
      {{21}, 14, "Before starting a new Workflow module, please close 'Audit' module."},
      {{0}, 17, "Before starting Indexing module please close Search module"},
      {{17}, 0, "Before starting a new Active module, please close 'Indexing' module."},
      {{0}, 16, "Before starting Codes module please close Search module"},
      {{0, 4}, 5, std::nullopt},
  };
  for (const Case& c : cases) {
    // The rule asks this predicate what is running, so no windows or stored handles are needed.
    auto running = [&](int i) { return std::find(c.running.begin(), c.running.end(), i) != c.running.end(); };
    EXPECT_EQ(ExclusionMessage(c.start, running), c.message) << "start " << c.start;
  }
}

TEST_F(ModuleTableTest, UnmarkingTheLastModuleGivesAdministrationBackOnlyToAnAdministrator) {
  for (bool administrator : {false, true}) {
    core::SetDefaultCodeSwitches();
    // This switch is what makes the user an administrator here; the defaults are restored on each
    // pass so that it cannot carry over.
    if (administrator) core::CodeSwitches1[18] = "Y";
    view_.administration_enabled = true;
    MarkActiveApp(3);
    EXPECT_EQ(view_.administration_enabled, !administrator);
    // Set by hand so that a true value afterwards can only come from the unmarking.
    view_.administration_enabled = false;
    UnMarkActiveApp(3);
    EXPECT_EQ(view_.administration_enabled, administrator);
  }
  MarkActiveApp(20);
  EXPECT_FALSE(view_.function_enabled);
  UnMarkActiveApp(20);
  EXPECT_TRUE(view_.function_enabled);
}

TEST_F(ModuleTableTest, RefreshUnmarksAModuleWhoseWindowIsGone) {
  const winmsg::HWND window = Run(4, "Resubmit", "Resubmit");
  MarkActiveApp(4);
  EXPECT_TRUE(view_.ButtonMarked(4));
  winmsg::DestroyWindow(window);
  RefreshRunningModules();
  EXPECT_FALSE(view_.ButtonMarked(4));
  EXPECT_EQ(ConnectionSum, 1);
  EXPECT_FALSE(ReadValue("hWndRESUB")) << "the stale handle is removed";
}

TEST_F(ModuleTableTest, CloseMessagesWithAnIndexOutsideTheTableChangeNothing) {
  MarkActiveApp(1);
  // 28 is already past the table's last index, and -1 lies before its first.
  for (intptr_t bad : {-1, 28, 1000}) {
    winmsg::MessageHook::Event event{winmsg::USER_MSG_CLOSE, bad, 0, {}, 0, 0};
    HandleModuleMessage(event);
    EXPECT_EQ(event.handled, -1);
    EXPECT_EQ(event.result, 0);
  }
  EXPECT_EQ(ConnectionSum, 2);
  // Module 1 adds 1, so its close brings the sum from 2 to 1; the mark of module 2 below then
  // makes it 3.
  winmsg::MessageHook::Event close{winmsg::USER_MSG_CLOSE, 1, 0, {}, 0, 0};
  HandleModuleMessage(close);
  EXPECT_EQ(ConnectionSum, 1);
  winmsg::MessageHook::Event mark{winmsg::USER_MSG_1134, 2, 0, {}, 0, 0};
  HandleModuleMessage(mark);
  EXPECT_EQ(mark.handled, 0);
  EXPECT_EQ(ConnectionSum, 3);
}

}  // namespace
}  // namespace brev::launcher
