/*
 * Checks how session values and BREVWIN.INI are turned into folders, the engine letter and the
 * sort limit. Each case stores a value or writes a file through the fixture, calls one function
 * and compares the outcome. Readers report -1 for success and 0 for failure, and GetStandardDirs
 * delivers its folders through globals.
 */
#include "core/session.h"

#include <gtest/gtest.h>

#include "session_fixture.h"

namespace brev::core {
namespace {

class Session : public testkit::SessionFixture {};

TEST_F(Session, ReadsWholeValuesAndTheProgramPath) {
  std::string value;
  // Neither the length nor the trailing blanks may be lost on the way back.
  SetValue("LONG", std::string(300, 'x') + "  ");
  EXPECT_EQ(ipcReadString("LONG", value), -1);
  EXPECT_EQ(value, std::string(300, 'x') + "  ");
  SetValue("EMPTY", "");
  // An empty value still counts as found; only a missing name gives 0.
  EXPECT_EQ(ipcReadString("EMPTY", value), -1);
  EXPECT_EQ(value, "");
  EXPECT_EQ(ipcReadString("MISSING", value), 0);

  EXPECT_EQ(GetProgramPath(), "C:\\PROG\\");
  SetValue("BREVWIN_PATH", "C:\\PROG\\");
  EXPECT_EQ(GetProgramPath(), "C:\\PROG\\");

  // With no engine stored, the result is a single NUL character, and the call also stores it, so
  // the read that follows finds DB_ENGINE.
  EXPECT_EQ(GetDbEngine(), std::string(1, '\0'));
  EXPECT_EQ(ipcReadString("DB_ENGINE", value), -1);
  EXPECT_EQ(value, std::string(1, '\0'));
  SetValue("DB_ENGINE", " s ");
  EXPECT_EQ(GetDbEngine(), "S");
}

TEST_F(Session, CheckDovranePath) {
  struct Case {
    const char* path;
    int16_t relational;
    bool path_changed;
    const char* expected;
  } cases[] = {
      {"data", 0, false, "..\\data"},    {"data", -1, false, "data"},
      {"data", 0, true, "data"},         {"\\data", 0, false, "\\data"},
      {"C:data", 0, false, "C:data"},
  };
  for (const auto& c : cases) {
    RelationalBackEnd = c.relational;
    if (c.path_changed) SetValue("STD_PATH_CHANGE", "Y");
    std::string path = c.path;
    // Only a plain relative path gains "..\", and only while RelationalBackEnd is 0 and no path
    // change is flagged. Rooted paths and those with a drive letter stay as they are.
    CheckDovranePath(path);
    EXPECT_EQ(path, c.expected) << c.path;
    char taken[4];
    short length = 0;
    ipc_extract_cap("STD_PATH_CHANGE", taken, sizeof taken, &length);
  }
}

TEST_F(Session, ConstructFullPath) {
  struct Case {
    const char* path;
    const char* expected;
  } cases[] = {
      {"C:\\IMAGES", "C:\\IMAGES\\"},
      {"IMAGES", "C:\\PROG\\..\\IMAGES\\"},
      {"..\\IMAGES\\", "C:\\PROG\\..\\IMAGES\\"},
      {"\\IMAGES", "\\IMAGES\\"},
      {"", "C:\\PROG\\..\\"},
      {"..\\..\\ETC", ""},
      {"A\\..\\..\\ETC", ""},
  };
  std::string full;
  for (const auto& c : cases) {
    ConstructFullPath(c.path, full);
    EXPECT_EQ(full, c.expected) << c.path;
  }
  // With BREVWIN.INI above the program folder, its standard data directory is the base.
  WriteFile("BREVWIN.INI", "[DATABASE]\nStandardDataDir= D:\\STD \n");
  ConstructFullPath("IMAGES", full);
  EXPECT_EQ(full, "D:\\STD\\IMAGES\\");
  // Against the INI base, even a single step up is refused.
  ConstructFullPath("..\\IMAGES", full);
  EXPECT_EQ(full, "");
}

TEST_F(Session, StandardDirsAndSortLimit) {
  // A marker value, to show that a failed call leaves the global untouched.
  DatabaseDir = "unchanged";
  EXPECT_EQ(GetStandardDirs(), 0);
  EXPECT_EQ(DatabaseDir, "unchanged");
  for (const char* value : {"D:\\STD", "D:\\STD\\"}) {
    WriteFile("PROG/BREVWIN.INI", std::string("[DATABASE]\nStandardDataDir=") + value + "\n");
    EXPECT_EQ(GetStandardDirs(), -1);
    EXPECT_EQ(ImageDirFull, "D:\\STD\\IMAGES\\");
    EXPECT_EQ(TempDir, "D:\\STD\\TMP\\");
    EXPECT_EQ(DatabaseDir, "D:\\STD\\DATA\\");
  }

  struct Case {
    const char* text;
    int16_t limit;
  } cases[] = {{"0499", 500}, {"5001", 500}, {"ABCD", 500}, {"", 500}, {"0500", 500}, {"5000", 5000},
               {"1234", 1234}};
  // Limits run from 500 to 5000. Anything outside falls back to 500, not to the nearer bound: 5001
  // gives 500.
  for (const auto& c : cases) EXPECT_EQ(SortLimitFromText(c.text), c.limit) << c.text;
}

}  // namespace
}  // namespace brev::core
