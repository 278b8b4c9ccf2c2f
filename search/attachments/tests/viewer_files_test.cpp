/*
 * Checks how a file's extension is taken from its path and how the Windows folder is found, from
 * the setting in BREVWIN.INI or else from a fallback.
 */
#include "attachments/viewer_files.h"

#include <gtest/gtest.h>

#include <fstream>

#include "session_fixture.h"

namespace brev::attachments {
namespace {

// The second argument keeps its old value when the path has no dot at all. A dot only in a folder
// name, or at the very end, empties it.
TEST(GetExtension, TakesTheTextAfterTheLastDotOfTheName) {
  const struct {
    const char* path;
    const char* before;
    const char* after;
  } cases[] = {
      {"C:\\DATA\\REPORT.DOC", "x", "DOC"},
      {"archive.tar.gz", "x", "gz"},
      {"C:\\dir.old\\readme", "x", ""},
      {"C:\\dir\\readme", "kept", "kept"},
      {"name.", "x", ""},
  };
  for (const auto& c : cases) {
    std::string extension = c.before;
    GetExtension(c.path, extension);
    EXPECT_EQ(extension, c.after) << c.path;
  }
  EXPECT_FALSE(HasOutsideViewer("doc"));
}

class WindowsDir : public core::testkit::SessionFixture {};

TEST_F(WindowsDir, TheSettingWithOneBackslashElseTheUsersSettingsFolder) {
  const std::string fallback = GetWindowsDir();
  EXPECT_EQ(fallback, paths::ToWindows((dir_ / "config" / "brevwin").string()) + "\\");
  for (const char* setting : {"C:\\SYSTEM", "C:\\SYSTEM\\"}) {
    // Each round replaces the file, and the temporary stream closes it before GetWindowsDir()
    // reads.
    std::ofstream(dir_ / "c" / "PROG" / "BREVWIN.INI") << "[Paths]\nWindowsDir=" << setting << "\n";
    EXPECT_EQ(GetWindowsDir(), "C:\\SYSTEM\\") << setting;
  }
}

}  // namespace
}  // namespace brev::attachments
