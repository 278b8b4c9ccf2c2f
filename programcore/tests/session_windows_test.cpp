/*
 * Checks that forms are placed from the position and workspace found in the IPC store, and that
 * help requests reach the help engine with the right file and data. Positions are stored as two
 * raw bytes and workspace measures as text, so the tests write them differently. The harness loads
 * the forms and records the help calls.
 */
#include "core/session_windows.h"

#include <gtest/gtest.h>

#include "core/session.h"
#include "core/show_message.h"
#include "forms/screen.h"
#include "forms/testing/harness.h"
#include "session_fixture.h"

namespace brev::core {
namespace {

class MainWindow : public forms::Form {
 public:
  MainWindow() : Form("MainWindow") {}
};

class SessionWindows : public testkit::SessionFixture {
 protected:
  SessionWindows() : window(h.Load<MainWindow>()) {}
  // Stores the low byte first: 1500 is 0x05DC and is written DC 05. Negative values go as two's
  // complement, so -30 is written E2 FF.
  static void SetPosition(const char* name, int16_t value) {
    const unsigned char bytes[2] = {static_cast<unsigned char>(value & 0xFF),
                                    static_cast<unsigned char>((value >> 8) & 0xFF)};
    ASSERT_EQ(ipc_write(name, bytes, 2), IPC_OK);
  }
  // Has to stay above window, since members are initialised in declaration order and window is
  // obtained from h.Load.
  forms::testing::Harness h;
  MainWindow& window;
};

TEST_F(SessionWindows, PlacedWhereTheLauncherLeftIt) {
  window.Move(0, 0, 3000, 3000);
  ReadFormPosition(window);  // no position: nothing moves
  EXPECT_EQ(window.Left(), 0);

  SetPosition("FormPosX", 1500);
  SetPosition("FormPosY", 900);
  ReadFormPosition(window);
  EXPECT_EQ(window.Left(), 1500);
  EXPECT_EQ(window.Top(), 900);
  // With no workspace stored, the form is stretched to the right edge of the screen.
  EXPECT_EQ(window.Width(), forms::Screen::Width() - 1500);

  for (auto [name, value] : {std::pair{"WORKSPACE_TOP", "0"}, {"WORKSPACE_LEFT", "0"},
                             {"WORKSPACE_WIDTH", "9000.4"}, {"WORKSPACE_HEIGHT", "6000"}})
    SetValue(name, value);
  int32_t top = -1, left = -1, width = -1, height = -1;
  EXPECT_EQ(ReadWorkspace(top, left, width, height), -1);
  // The text 9000.4 is brought to a whole number.
  EXPECT_EQ(width, 9000);
  ReadFormPosition(window);
  // Now the workspace sets the limits: 9000 - 1500 = 7500 wide and 6000 - 900 = 5100 high.
  EXPECT_EQ(window.Width(), 9000 - 1500);
  EXPECT_EQ(window.Height(), 6000 - 900);
  // One measure that is not a number makes the whole read fail.
  SetValue("WORKSPACE_HEIGHT", "tall");
  EXPECT_EQ(ReadWorkspace(top, left, width, height), 0);

  // A negative launcher position places other forms where it says.
  SetPosition("FormPosX", -30);
  auto& other = h.Load<MainWindow>();
  other.Move(0, 0, 2000, 2000);
  PlaceAtLauncherPosition(other);
  EXPECT_EQ(other.Left(), -30);
  EXPECT_EQ(other.Top(), 900);
}

TEST_F(SessionWindows, HelpFile) {
  ChooseHelpFile();
  EXPECT_EQ(HelpFile, "C:\\PROG\\ZIREDAR.OVA");
  std::string stored;
  EXPECT_EQ(ipcReadString("HELPFILE", stored), -1);
  EXPECT_EQ(stored, HelpFile);

  std::string file;
  // An empty file name is filled in with HelpFile, while the name passed in the next call is used
  // as given.
  DisplayHelp(0, forms::HELP_PARTIALKEY, "", file);
  EXPECT_EQ(file, HelpFile);
  std::string other = "OTHER.HLP";
  DisplayHelp(0, forms::HELP_CONTEXT, "12.6", other);
  CloseHelp(0);
  ASSERT_EQ(h.Ui().HelpCalls().size(), 3u);
  EXPECT_EQ(h.Ui().HelpCalls()[0].data, "") << "the index with no key word";
  EXPECT_EQ(h.Ui().HelpCalls()[1].file, "OTHER.HLP");
  // The context number is rounded, not cut: 12.6 becomes 13.
  EXPECT_EQ(h.Ui().HelpCalls()[1].data, "13");
  EXPECT_EQ(h.Ui().HelpCalls()[2].command, forms::HELP_QUIT);

  // The help engine cannot open the file.
  std::vector<std::string> shown;
  // The handler holds a reference to shown, so it has to be removed before shown goes out of
  // scope.
  SetMessageHandler([&](const std::string& prompt, int, const std::string&) {
    shown.push_back(prompt);
    return 0;
  });
  h.Ui().RefuseHelp(true);
  DisplayHelp(0, forms::HELP_CONTEXT, "1", other);
  SetMessageHandler(nullptr);
  EXPECT_EQ(shown, std::vector<std::string>{"Can't load Help File - insufficient memory"});
}

}  // namespace
}  // namespace brev::core
