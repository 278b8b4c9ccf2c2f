// tellurn run for real: a stand-in launcher starts it on a prepared session
// over the sample database, asks whether it may close, closes it and waits
// for it to end. Also a picture of the main window as start-up leaves it.
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>

#include <array>
#include <cstdio>

#include "app_fixture.h"
#include "forms/screen.h"

namespace brev::app::testing {
namespace {

std::string OutputOf(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  std::array<char, 256> buffer{};
  while (fgets(buffer.data(), buffer.size(), pipe) != nullptr) output += buffer.data();
  pclose(pipe);
  return output;
}

using ProgramRun = AppFixture;

// The stand-in launcher's command line for a start on GENERAL as ADMIN.
std::string LauncherCommand(const fs::path& dir, const fs::path& program_dir, const std::string& engine) {
  return "cd '" + dir.string() + "' && env -u BREVWIN_SESSION QT_QPA_PLATFORM=offscreen '" + FAKE_LAUNCHER + "' '" +
         TELLURN + "' '" + program_dir.string() +
         "' ADMIN records1 ADMIN AO001 GENERAL GEN 'data\\general' 'images\\general' 0 " + engine + " 2>/dev/null";
}

TEST_F(ProgramRun, StartsOnTheLaunchersSessionAndClosesWhenAsked) {
  const std::string output = OutputOf(LauncherCommand(dir_.path(), program_dir_, "N"));
  EXPECT_NE(output.find("1131 -> -1\n"), std::string::npos) << output;
  EXPECT_NE(output.find("1124 -> -1\n"), std::string::npos) << output;
  // Once for the accepted close, once more for the window close after it.
  size_t notices = 0;
  for (size_t at = output.find("launcher got 1124 wparam 0"); at != std::string::npos;
       at = output.find("launcher got 1124 wparam 0", at + 1))
    ++notices;
  EXPECT_EQ(notices, 2u) << output;
  EXPECT_NE(output.find("exit 0\n"), std::string::npos) << output;
}

TEST_F(ProgramRun, OpensTheGlobalSqlConnectionOnTheInstallationsDataSource) {
  {
    std::ofstream settings(dir_.path() / "data" / "install.ini");
    settings << "[Installation]\nFallbackPassword=test-only\n";
  }
  fs::permissions(dir_.path() / "data" / "install.ini", fs::perms::owner_read | fs::perms::owner_write);
  std::ofstream(program_dir_ / "BREVWIN.INI") << "[SQL xewcpbd7]\nEngine=SQLite\nDatabase=data\\general\\records.db\n";
  const std::string output = OutputOf(LauncherCommand(dir_.path(), program_dir_, "S"));
  EXPECT_NE(output.find("1124 -> -1\n"), std::string::npos) << output;
  EXPECT_NE(output.find("exit 0\n"), std::string::npos) << output;
}

TEST_F(ProgramRun, MainWindowAsStartUpShowsIt) {
  SearchMenu& main = Start();
  main.Show();
  h_.Process();
  EXPECT_EQ(main.Width(), 7770);
  EXPECT_EQ(main.Height(), 4425);
  const QPixmap picture = main.grab();
  // Kept beside the test for a look at the window.
  picture.save(QString::fromStdString((previous_dir_ / "tellurn_main_window.png").string()));
  QMenu* file_menu = main.Item("file").SubMenu();
  file_menu->adjustSize();
  file_menu->grab().save(QString::fromStdString((previous_dir_ / "tellurn_file_menu.png").string()));
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.size(), main.size());
  EXPECT_TRUE(main.findChild<QMenuBar*>()->isVisible());
}

}  // namespace
}  // namespace brev::app::testing
