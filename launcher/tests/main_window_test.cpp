// The main window's shape from the user's switches and its place on the
// work area.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "core/configuration.h"
#include "core/dictionary_fields.h"
#include "forms/run_time_error.h"
#include "forms/testing/harness.h"
#include "ipcstore/session.h"
#include "launcher/colours_form.h"
#include "launcher/main_window.h"
#include "launcher/splash_form.h"
#include "launcher/module_supervisor.h"
#include "launcher/module_table.h"
#include "launcher/session_values.h"
#include "launcher/sign_on_forms.h"
#include "launcher_fixture.h"
#include "testsupport/fresh_process.h"
#include "winmsg/qt_event_loop.h"

namespace brev::launcher {
namespace {

using testkit::LauncherEnded;

// Checks how the main window takes its shape from CodeSwitches1 and its place from the WORKSPACE
// values. The fixture publishes a work area, and Shaped sets the switches, loads the window and
// runs ConfigBrevwin; the tests then read buttons, tabs and menus back, or pass window messages to
// HandleModuleMessage and compare the window's place with the FormPosX and FormPosY values that
// modules read. A module window inside the test process answers hide and show requests, and a
// derived fixture adds a user record for the colour form. Scripts for modal forms are registered
// before the action that opens them.
class MainWindow : public testkit::LauncherFixture {
 protected:
  MainWindow() {
    // These must stand before Shaped loads the window, because the tests expect a strip placed
    // from them: top 450, left 0 and width 19200.
    WriteValue("WORKSPACE_TOP", "00000450");
    WriteValue("WORKSPACE_LEFT", "00000000");
    WriteValue("WORKSPACE_WIDTH", "00019200");
    WriteValue("WORKSPACE_HEIGHT", "00014400");
  }
  ~MainWindow() override {
    // The base fixture's process ender throws LauncherEnded, and an exception leaving a destructor
    // would terminate the test program. It is therefore replaced by one that does nothing before
    // the forms unload; the base destructor removes it afterwards.
    SetProcessEnder([](int) {});
    forms::Forms().UnloadAll();
  }
  Brevwin& Shaped(const std::vector<int>& allowed) {
    // Starting from the defaults keeps the switches of an earlier shaping from adding to this one.
    // The switches are set before ConfigBrevwin, which reads them, so a test that changes a switch
    // later has to call ConfigBrevwin again.
    core::SetDefaultCodeSwitches();
    for (int m : allowed) core::CodeSwitches1[m] = "Y";
    Brevwin& main = LoadBrevwin();
    main.ConfigBrevwin();
    return main;
  }
  forms::testing::Harness h_;
};

// Buttons the user can reach: shown, on a shown tab.
std::vector<int> VisibleButtons(Brevwin& main) {
  std::vector<int> shown;
  for (int i = 0; i < kModuleCount; ++i) {
    // Buttons 0 to 9 lie on tab 1, 10 to 12 on tab 2, 13 to 15 on tab 3 and the rest on tab 4; 11,
    // 14 and 27 thus give tabs 2, 3 and 4. A button that is shown on a hidden tab does not count.
    const int tab = i <= 9 ? 1 : i <= 12 ? 2 : i <= 15 ? 3 : 4;
    if (main.Toolbar[i]->Visible() && main.SSActiveTabs1->TabVisible(tab)) shown.push_back(i);
  }
  return shown;
}

std::vector<int> VisibleTabs(Brevwin& main) {
  std::vector<int> shown;
  // Tabs are numbered from 1, unlike the buttons and menu groups.
  for (int tab = 1; tab <= 4; ++tab)
    if (main.SSActiveTabs1->TabVisible(tab)) shown.push_back(tab);
  return shown;
}

// A failure while the window is shaped is reported with the routine's text
// and ends the shaping; what was set before keeps its new state.
TEST_F(MainWindow, AFailureWhileShapingIsReportedAndEndsTheShaping) {
  // With module 16 alone only tab 4 is shown and selected. Allowing module 2 later brings tab 1
  // back in front, and that change from 4 to 1 is what raises the failing handler.
  Brevwin& main = Shaped({16});
  ASSERT_EQ(main.SSActiveTabs1->SelectedTab(), 4);
  main.SSActiveTabs1->OnChange = [] {
    throw forms::RunTimeError(forms::kErrObjectNotSet, "Object variable or With block variable not set");
  };
  // Cleared so that the comparison below sees only what the failing call reports.
  messages_.shown.clear();
  core::CodeSwitches1[2] = "Y";
  main.ConfigBrevwin();  // tab 1 comes first again: the change of tab fails
  EXPECT_EQ(messages_.Prompts(),
            std::vector<std::string>{"Error in ConfigBrevwin- Object variable or With block variable not set"});
  EXPECT_TRUE(main.Toolbar[2]->Visible()) << "set before the failure";
}

TEST_F(MainWindow, ConfigBrevwinLayoutTable) {
  struct Case {
    bool launcher_mode;
    std::vector<int> allowed;
    std::vector<int> buttons;
    std::vector<int> tabs;
    int selected;
    std::vector<int> lefts;  // of the shown buttons, in order
    bool pick;
  };
  // Shown buttons close up from the left of their tab: 2 and 5 stand at 0 and 885 with no gap for
  // 3 and 4, while 1, 11, 14 and 27 each start a tab of their own at 0. In launcher mode the
  // switches for 2 and 16 count for nothing and button 0 alone remains.
  const Case cases[] = {
      {false, {2, 5}, {2, 5}, {1}, 1, {0, 885}, false},
      {false, {16}, {16}, {4}, 4, {0}, false},
      {false, {1, 11, 14, 27}, {1, 11, 14, 27}, {1, 2, 3, 4}, 1, {0, 0, 0, 0}, true},
      {true, {2, 16}, {0}, {1}, 1, {0}, false},
  };
  for (const Case& c : cases) {
    QueryLauncherMode = c.launcher_mode;
    // The pick menu is hidden before each row, so a row that expects it proves that this shaping
    // showed it, and no row depends on what the one before left.
    LoadBrevwin().SetPickMenuVisible(false);
    Brevwin& main = Shaped(c.allowed);
    SCOPED_TRACE(::testing::PrintToString(c.allowed) + (c.launcher_mode ? " launcher mode" : ""));
    EXPECT_EQ(VisibleButtons(main), c.buttons);
    EXPECT_EQ(VisibleTabs(main), c.tabs);
    EXPECT_EQ(main.SSActiveTabs1->SelectedTab(), c.selected);
    std::vector<int> lefts;
    for (int i : c.buttons) lefts.push_back(main.Toolbar[i]->Left());
    EXPECT_EQ(lefts, c.lefts);
    EXPECT_EQ(main.mnuPick->Visible(), c.pick);
  }
}

TEST_F(MainWindow, SubmenusFollowTheSwitchesAndKeepTheirFirstEntryUnlessItIsN) {
  Brevwin& main = Shaped({2, 5});
  EXPECT_TRUE(main.GroupMenu[0]->Visible());
  EXPECT_FALSE(main.ModuleEntry[0]->Visible()) << "switch 0 is N";
  EXPECT_TRUE(main.ModuleEntry[2]->Visible());
  EXPECT_TRUE(main.ModuleEntry[5]->Visible());
  EXPECT_FALSE(main.ModuleEntry[3]->Visible());
  // None of the allowed modules belongs to groups 1 to 3, so these menus disappear as a whole.
  for (int g = 1; g < 4; ++g) EXPECT_FALSE(main.GroupMenu[g]->Visible()) << g;
  // Neither Y nor N: only N hides the first entry, so shaping the same window again brings it
  // back.
  core::CodeSwitches1[0] = " ";
  main.ConfigBrevwin();
  EXPECT_TRUE(main.ModuleEntry[0]->Visible()) << "a blank switch leaves the first entry";
}

TEST_F(MainWindow, TheWindowIsAStripAcrossTheWorkAreaAndPublishesWhereModulesGo) {
  Brevwin& main = Shaped({0});
  EXPECT_EQ(main.Left(), 0);
  EXPECT_EQ(main.Top(), 450);
  EXPECT_EQ(main.Width(), 19200);
  ASSERT_GT(main.ComputedHeight(), 1185);
  unsigned char bytes[2] = {};
  short length = 0;
  ASSERT_EQ(ipc_read_cap("FormPosY", bytes, 2, &length), IPC_OK);
  EXPECT_EQ(length, 2);
  // The value is two bytes, low byte first, and names the line just under the strip. With a
  // computed height of 1200 it would be 1650, stored as 0x72 0x06.
  EXPECT_EQ(bytes[0] | bytes[1] << 8, 450 + main.ComputedHeight());
  EXPECT_TRUE(ReadHandle("hWndBREVWIN"));
}

// The 2-byte position value a module reads.
std::optional<int> Position(const char* name) {
  unsigned char bytes[2] = {};
  short length = 0;
  // A value that is absent or not exactly two bytes long gives nullopt, which compares unequal to
  // any expected number.
  if (ipc_read_cap(name, bytes, 2, &length) != IPC_OK || length != 2) return std::nullopt;
  // The cast restores the sign: bytes 0xFF 0x7F give 32767, and 0xFF 0xFF give -1.
  return static_cast<int16_t>(bytes[0] | bytes[1] << 8);
}

TEST_F(MainWindow, AWorkAreaChangeRepositionsTheStripAndItsPositionValues) {
  struct Case {
    const char* top;
    const char* left;
    const char* width;  // the work area's right edge
    int x, y_over_height, window_width;  // FormPosY = y_over_height + the computed height
    bool clamped_y;
  };
  // The width value is a right edge, so left 1500 and right 19200 leave a window 17700 wide. In
  // the last row a height above 772 takes 31995 past 32767, the largest signed 2-byte number;
  // FormPosY then stops at 32767 while the window itself still goes to 31995.
  const Case cases[] = {
      {"00000600", "00001500", "00019200", 1500, 600, 17700, false},
      {"00000000", "00000000", "00012000", 0, 0, 12000, false},
      {"00031995", "00000000", "00019200", 0, 0, 19200, true},  // its foot beyond the last 2-byte twip
  };
  // One window serves all rows, and the check after the loop relies on the place the last row gave
  // it.
  Brevwin& main = Shaped({0});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.top) + "/" + c.left + "/" + c.width);
    WriteValue("WORKSPACE_TOP", c.top);
    WriteValue("WORKSPACE_LEFT", c.left);
    WriteValue("WORKSPACE_WIDTH", c.width);
    winmsg::MessageHook::Event event{};
    event.msg = winmsg::WM_SETTINGCHANGE;
    HandleModuleMessage(event);
    EXPECT_EQ(main.Left(), c.x);
    EXPECT_EQ(main.Top(), std::stoi(c.top));
    EXPECT_EQ(main.Width(), c.window_width);
    EXPECT_EQ(Position("FormPosX"), c.x);
    EXPECT_EQ(Position("FormPosY"), c.clamped_y ? 32767 : c.y_over_height + main.ComputedHeight());
  }
  // Without a complete work area the strip stays where it is.
  RemoveValue("WORKSPACE_LEFT");
  // A new top makes the check tell: had the strip been placed from the incomplete values, it would
  // stand at 900 and not at the last row's 31995.
  WriteValue("WORKSPACE_TOP", "00000900");
  winmsg::MessageHook::Event paint{};
  paint.msg = winmsg::WM_PAINT;
  HandleModuleMessage(paint);
  EXPECT_EQ(main.Top(), 31995);
  EXPECT_EQ(Position("FormPosY"), 32767);
}

TEST_F(MainWindow, MovingOrSizingTheStripSnapsItBack) {
  Brevwin& main = Shaped({0});
  h_.Activate(main);
  // Each of the four numbers differs from the strip's own place and size, so every check below
  // fails unless the strip was really put back.
  main.Move(1500, 3000, 6000, 4000);
  h_.Process();
  EXPECT_EQ(main.Left(), 0);
  EXPECT_EQ(main.Top(), 450);
  EXPECT_EQ(main.Width(), 19200);
  EXPECT_EQ(main.Height(), main.ComputedHeight());
}

TEST_F(MainWindow, AFailedPositionWriteIsToldOnceThoughTheScreenRepaintsUnderTheMessage) {
  Brevwin& main = Shaped({0});
  // A folder in the value's place makes its write fail.
  const std::filesystem::path value = std::filesystem::path(ipcstore::SessionFolder()) / "v.FormPosX";
  // Makes sure the value is kept as this file; otherwise the folder made below would block nothing
  // and the test would prove nothing.
  ASSERT_TRUE(std::filesystem::exists(value));
  std::filesystem::remove(value);
  // The folder is given content so that it can be neither overwritten by a file nor removed by a
  // plain delete.
  std::filesystem::create_directories(value / "in-the-way");
  std::vector<std::string> shown;
  core::SetMessageHandler([&](const std::string& prompt, int, const std::string&) {
    shown.push_back(prompt);
    // The message box lets the desktop's repaint reach the window underneath.
    if (shown.size() < 5) {
      winmsg::MessageHook::Event paint{};
      paint.msg = winmsg::WM_PAINT;
      HandleModuleMessage(paint);
    }
    return 1;
  });
  WriteValue("WORKSPACE_TOP", "00000600");
  winmsg::MessageHook::Event change{};
  change.msg = winmsg::WM_SETTINGCHANGE;
  HandleModuleMessage(change);
  EXPECT_EQ(shown, std::vector<std::string>{"IPC_WRITE error"});
  EXPECT_EQ(main.Top(), 600) << "placed all the same";
  // Once the box is gone, the next repaint repositions again.
  HandleModuleMessage(change);
  // The second message again sends a repaint from inside the box, so a count of 2 shows both that
  // reporting resumed and that it is still held to one message at a time.
  EXPECT_EQ(shown.size(), 2u);
}

// A module window of this process that answers the launcher's hide and show
// requests as it is told and notes what it was asked. The process serves its
// windows in the first session it joins, so a case using one runs in a fresh
// process of its own (testsupport/fresh_process.h).
class InProcessModule {
 public:
  InProcessModule(int index, intptr_t hide_answer, intptr_t show_answer) {
    // The window takes its title from the module table and its handle is published under the
    // module's own value name, which is how the launcher comes to count it as running. The handler
    // keeps a pointer to this object, so the object must stay where it is while the window exists.
    window_ = winmsg::RegisterWindow({"ModuleMain", ModuleTable[index].title, 0,
                                      [this, hide_answer, show_answer](const winmsg::Message& m) -> intptr_t {
                                        if (m.msg == winmsg::USER_MSG_HIDE) return Note("hide", hide_answer);
                                        if (m.msg == winmsg::USER_MSG_SHOW) return Note("show", show_answer);
                                        return winmsg::DefWindowProc(m);
                                      },
                                      {}});
    WriteHandle(ModuleTable[index].handle_value.c_str(), window_);
  }
  ~InProcessModule() { winmsg::DestroyWindow(window_); }
  const std::string& log() const { return log_; }

 private:
  // Requests are joined in order of arrival, so a log such as "hide;show;" proves the sequence as
  // well as the number.
  intptr_t Note(const char* what, intptr_t answer) {
    log_ += std::string(what) + ";";
    return answer;
  }
  winmsg::HWND window_ = 0;
  std::string log_;
};

TEST_F(MainWindow, MinimiseHidesTheModulesAndRestoreShowsThem) {
  if (!testsupport::InFreshProcess()) return;
  struct Case {
    intptr_t hide_answer, show_answer;
    int state_when_minimised;
    const char* asked_on_minimise;
    const char* asked_after_restore;
  };
  // An answer of -1 agrees and 0 refuses. The log is never cleared within a row, so the second
  // text includes the first. In the second row the refusal has already returned the window to
  // normal and shown the module, so the later restore asks nothing more.
  const Case cases[] = {
      {-1, -1, forms::vbMinimized, "hide;", "hide;show;"},
      // A module that refuses to hide keeps the launcher from staying minimised.
      {0, -1, forms::vbNormal, "hide;show;", "hide;show;"},
      // A module that refuses to show is hidden again.
      {-1, 0, forms::vbMinimized, "hide;", "hide;show;hide;"},
  };
  Brevwin& main = Shaped({0, 2});
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::vector<intptr_t>{c.hide_answer, c.show_answer}));
    InProcessModule module(2, c.hide_answer, c.show_answer);
    // Without a module that counts as running, no request would be sent and the logs would stay
    // empty for the wrong reason.
    ASSERT_TRUE(IsModuleRunning(2));
    main.SetWindowState(forms::vbMinimized);
    EXPECT_EQ(main.WindowState(), c.state_when_minimised);
    EXPECT_EQ(module.log(), c.asked_on_minimise);
    main.SetWindowState(forms::vbNormal);
    EXPECT_EQ(module.log(), c.asked_after_restore);
    EXPECT_EQ(main.Top(), 450) << "back in its place";
  }
}

TEST_F(MainWindow, SignOnAndDatabaseCommandsWaitUntilNoModuleRuns) {
  if (!testsupport::InFreshProcess()) return;
  Brevwin& main = Shaped({0, 2});
  InProcessModule module(2, -1, -1);
  for (forms::Menu* command : {main.OnSignon, main.OnChangeDatabase}) {
    SCOPED_TRACE(command->Caption());
    messages_.shown.clear();
    // Set anew for each command, so that its survival shows this command stopped before dropping
    // anything.
    WriteValue("DFAULT-REGNO", "R1");
    command->Click.Raise();
    EXPECT_TRUE(h_.UnansweredModals().empty()) << "no sign-on or database form opens";
    EXPECT_EQ(messages_.Prompts(), std::vector<std::string>{"There are running modules. Please close them."});
    EXPECT_EQ(Value("DFAULT-REGNO"), "R1") << "nothing handed over is dropped";
    EXPECT_TRUE(main.Toolbar[2]->Visible());
  }
}

TEST_F(MainWindow, TheAboutBoxOpensBelowTheMainWindow) {
  Brevwin& main = Shaped({0});
  int top = -1;
  std::string version;
  bool title_picture = false;
  // The script is registered before the click because it has to read the form while it is open and
  // then unload it to end the modal run.
  h_.OnModal("Brevabout", [&](forms::Form& form) {
    top = form.Top();
    version = dynamic_cast<AboutForm&>(form).lblVersion->Caption();
    title_picture = dynamic_cast<AboutForm&>(form).imgTitle->HasPicture();
    form.Unload();
  });
  main.OnAbout->Click.Raise();
  // The expected top is the strip's height alone, without the 450 of the work area's top.
  EXPECT_EQ(top, main.ComputedHeight());
  EXPECT_EQ(version, RememberedVersion());
  EXPECT_TRUE(title_picture);
}

// A module button shows its grey picture, the hot one under the mouse, and
// keeps the hot one while its module is marked running.
TEST_F(MainWindow, ModuleButtonsShowTheirGreyOrHotPicture) {
  Brevwin& main = Shaped({0, 2});
  EXPECT_EQ(main.ButtonPicture(0), ":/launcher/grey00.png");
  EXPECT_EQ(main.ButtonPicture(27), ":/launcher/grey27.png");
  main.Toolbar[2]->MouseEnter.Raise();
  EXPECT_EQ(main.ButtonPicture(2), ":/launcher/hot02.png");
  main.Toolbar[2]->MouseLeave.Raise();
  EXPECT_EQ(main.ButtonPicture(2), ":/launcher/grey02.png");
  main.SetButtonMarked(2, true);
  EXPECT_EQ(main.ButtonPicture(2), ":/launcher/hot02.png");
  // Entering and leaving again after the mark matters: leaving is the step that turned the button
  // grey above.
  main.Toolbar[2]->MouseEnter.Raise();
  main.Toolbar[2]->MouseLeave.Raise();
  EXPECT_EQ(main.ButtonPicture(2), ":/launcher/hot02.png") << "the running marker keeps it hot";
  main.SetButtonMarked(2, false);
  EXPECT_EQ(main.ButtonPicture(2), ":/launcher/grey02.png");
}

TEST(VersionLine, PatchNumberStandsAsItsFixedField) {
  // A blank patch number drops the bracketed part but leaves two blanks after the version; "12" is
  // filled up to four places inside the brackets.
  EXPECT_EQ(VersionLine("5.0.0A", "    "), "Version 5.0.0A  ");
  EXPECT_EQ(VersionLine("5.0.0A", "12"), "Version 5.0.0A   (Patch No 12  )");
}

// Adds a signed-on user without stored colours, opens the configuration file that the base fixture
// left closed, and loads the main window, whose colour changes when the form's OK is pressed.
class ColourPreferences : public MainWindow {
 protected:
  ColourPreferences() {
    AddUser("JSMITH", "SECRET");
    WriteValue("USER_ID", "JSMITH");
    SelectDatabase(Folder(), "STD");
    core::db_io_open(kConf, "");
    Shaped({0});
  }
  // The user's stored colours: ACTIVE, INACTIVE, WORKFLOW, ADMINISTRATION, FOCUS.
  std::vector<std::string> Stored() {
    SelectDatabase(Folder(), "STD");
    core::ClearRecordBuffer(kUid);
    core::SetField(core::UID_user_id, std::string("JSMITH"));
    core::db_io_read(kUid, 0, 0);
    std::vector<std::string> colours;
    // The expected lists in the tests depend on this order.
    for (const core::FieldDescriptor* colour : {&core::UID_colour_active, &core::UID_colour_inactive,
                                                &core::UID_colour_workflow, &core::UID_colour_administration,
                                                &core::UID_colour_focus})
      colours.push_back(core::FieldText(*colour));
    return colours;
  }
  void Edit(const std::function<void(UserColoursForm&)>& script) {
    // EditUserColours runs the form modally, so the script is registered first and has to close
    // the form itself with OK or Cancel. The reference cast throws if a different form turns up
    // under this name.
    h_.OnModal("frmUserColours", [&](forms::Form& form) { script(dynamic_cast<UserColoursForm&>(form)); });
    EditUserColours();
  }
};

TEST_F(ColourPreferences, CancelKeepsEverythingAndOkStoresWhatIsShown) {
  // The queued colour answers the colour dialog that the double click opens, so it must be waiting
  // beforehand. Cancel then has a real choice to discard, and the five fields stay empty.
  h_.Ui().QueueColour(forms::Colour{0x00FF00});
  Edit([](UserColoursForm& form) {
    form.tabColours[0]->DblClick.Raise();
    form.cmdCancel->Click.Raise();
  });
  EXPECT_EQ(Stored(), std::vector<std::string>(5, ""));

  Edit([](UserColoursForm& form) { form.cmdOK->Click.Raise(); });
  // Colours are stored as signed decimal text, so 0x8000000F becomes -2147483633; 16777215 is
  // 0xFFFFFF.
  const std::string face = std::to_string(static_cast<int32_t>(0x8000000F));
  EXPECT_EQ(Stored(), (std::vector<std::string>{face, face, face, face, "16777215"}))
      << "the database's fallback colours, now the user's own";

  h_.Ui().QueueColour(forms::Colour{0x00FF00});
  Edit([](UserColoursForm& form) {
    // Reset comes before the pick, since it sets the colours again and would undo it. Only the
    // third colour then differs, 0x00FF00 stored as 65280, and the focus colour moves from
    // 16777215 to the reset value.
    form.cmdReset->Click.Raise();
    form.tabColours[2]->DblClick.Raise();
    form.cmdOK->Click.Raise();
  });
  EXPECT_EQ(Stored(), (std::vector<std::string>{face, face, "65280", face,
                                                std::to_string(static_cast<int32_t>(0x80000005))}));
  EXPECT_EQ(LoadedBrevwin()->BackColor(), 0x8000000Fu) << "the selected Active tab's colour";
}

TEST_F(ColourPreferences, DefaultWithoutADefinedDatabaseSetChangesNothing) {
  core::InitialiseFieldColours();
  UserColoursForm form;
  // An empty colour set takes the place of the database's defaults, so the Default button finds
  // none defined.
  core::clsColours empty;
  form.cDefaultColours = &empty;
  // Reset first gives the form a known active colour, against which the check can tell that
  // Default changed nothing.
  form.cmdReset->Click.Raise();
  form.cmdDefault->Click.Raise();
  EXPECT_EQ(form.ActiveColour(), static_cast<int32_t>(0x8000000F));
  EXPECT_EQ(messages_.Prompts(),
            std::vector<std::string>{"No default color scheme has been defined for this database."});
}

}  // namespace
}  // namespace brev::launcher
