/*
 * Checks reads, listings and writes of INI settings against real files in a temporary folder tree.
 * The fixture builds the tree, points two environment variables and drive C: at it and makes a
 * subfolder current, so that name lookup, drive mapping and the user settings are exercised
 * together. The tests call the Windows-style functions and compare returned counts, buffer
 * contents and, after writes, the file's bytes. The working directory and the drive map belong to
 * the process, so they are set before a test and put back after it.
 */
#include "profile/profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "paths/paths.h"
#include "testsupport/files.h"
#include "testsupport/temp_dir.h"

namespace fs = std::filesystem;

using brev::testsupport::ReadFileBytes;

namespace {

// A program folder holding BrevWin.Ini, a work folder below it as the current
// directory, and a user settings folder; drive C: is the fixture root.
class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "prog/work");
    fs::create_directories(root_ / "config/brevwin");
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // test reads it.
    std::ofstream(root_ / "prog/BrevWin.Ini", std::ios::binary)
        << "[DATABASE]\r\nStandardDataDir=C:\\DATA\\\r\nLong=0123456789\r\nQuoted=\" x \"\r\n"
        << "Count= 42\r\nNegative=-7\r\nMixed=12abc\r\nWord=abc\r\nEmpty=\r\n\r\n[Other]\r\nA=1\r\n";
    brev::paths::DriveMap map;
    map.drives['C'] = {root_.path().string(), ""};
    brev::paths::SetDriveMap(map);
    saved_cwd_ = fs::current_path();
    fs::current_path(root_ / "prog/work");
  }
  void TearDown() override {
    // Leaves the temporary tree before root_ is destroyed.
    fs::current_path(saved_cwd_);
    brev::paths::ReloadDriveMap();
  }
  // Declared first because the two variables below are built from its path; it is also destroyed
  // last, after they are.
  brev::testsupport::TempDir root_;
  brev::testsupport::ScopedEnv program_dir_{"BREVWIN_PROGRAM_DIR", (root_ / "prog").string()};
  brev::testsupport::ScopedEnv config_home_{"XDG_CONFIG_HOME", (root_ / "config").string()};
  fs::path saved_cwd_;
};

}  // namespace

TEST_F(ProfileTest, ReadsValuesDefaultsAndTruncates) {
  struct Case {
    const char* section;
    const char* key;
    const char* default_value;
    uint32_t size;
    const char* expected;
  } cases[] = {
      {"database", "standarddatadir", "", 200, "C:\\DATA\\"},
      {"Database", "Quoted", "", 200, " x "},
      {"DATABASE", "Missing", "abc  ", 200, "abc"},  // trailing blanks of the default go
      {"DATABASE", "Missing", nullptr, 200, ""},
      {"NoSection", "Long", "d", 200, "d"},
      {"DATABASE", "Empty", "d", 200, ""},  // an empty value is a value
      {"DATABASE", "Long", "", 5, "0123"},  // cut to size - 1
  };
  for (const auto& c : cases) {
    char buf[200];
    // The filler makes a missing terminator show up in the comparison.
    memset(buf, '#', sizeof buf);
    uint32_t n = GetPrivateProfileString(c.section, c.key, c.default_value, buf, c.size, "BREVWIN.INI");
    EXPECT_STREQ(buf, c.expected) << c.key;
    EXPECT_EQ(n, strlen(c.expected)) << c.key;
  }
  // With size 0 not even a terminator is written.
  char untouched[4] = "zzz";
  EXPECT_EQ(GetPrivateProfileString("DATABASE", "Long", "", untouched, 0, "BREVWIN.INI"), 0u);
  EXPECT_STREQ(untouched, "zzz");
}

TEST_F(ProfileTest, FindsTheFileByBareRelativeOrDriveName) {
  // The current directory is prog/work, so the bare name is found through the program folder,
  // while "..\\" climbs from work to prog. Folder and file names match in any case.
  for (const char* name : {"brevwin.ini", "..\\BREVWIN.INI", "C:\\PROG\\brevwin.INI", "..\\..\\prog\\.\\BrevWin.Ini"}) {
    char buf[20];
    EXPECT_EQ(GetPrivateProfileString("Other", "A", "none", buf, sizeof buf, name), 1u) << name;
    EXPECT_STREQ(buf, "1") << name;
  }
  char buf[20];
  GetPrivateProfileString("Other", "A", "none", buf, sizeof buf, "NOSUCH.INI");
  EXPECT_STREQ(buf, "none");
}

TEST_F(ProfileTest, ListsSectionsAndKeys) {
  char buf[100];
  // The count takes in the NUL after a name but not the closing one: 9 + 6 = 15, so n + 1 = 16
  // bytes are compared.
  uint32_t n = GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof buf, "BREVWIN.INI");
  EXPECT_EQ(std::string(buf, n + 1), std::string("DATABASE\0Other\0", 16));
  n = GetPrivateProfileString("other", nullptr, "", buf, sizeof buf, "BREVWIN.INI");
  EXPECT_EQ(std::string(buf, n + 1), std::string("A\0", 3));
  // A cut list still ends in two NULs, so the result is size - 2: 8 gives 6 letters, and 10 gives
  // the 8 of "DATABASE".
  n = GetPrivateProfileString(nullptr, nullptr, "", buf, 8, "BREVWIN.INI");  // too small: cut
  EXPECT_EQ(n, 6u);
  EXPECT_EQ(std::string(buf, 8), std::string("DATABA\0\0", 8));
  n = GetPrivateProfileString(nullptr, nullptr, "", buf, 10, "BREVWIN.INI");  // first name just fits
  EXPECT_EQ(n, 8u);
  EXPECT_EQ(std::string(buf, 10), std::string("DATABASE\0\0", 10));
}

TEST_F(ProfileTest, ReadsNumbers) {
  struct Case {
    const char* key;
    // An empty value gives the default here, unlike the string read, but text without leading
    // digits gives 0.
    int expected;
  } cases[] = {{"Count", 42}, {"Negative", -7}, {"Mixed", 12}, {"Word", 0}, {"Empty", 99}, {"Missing", 99}};
  for (const auto& c : cases)
    EXPECT_EQ(static_cast<int>(GetPrivateProfileInt("database", c.key, 99, "BREVWIN.INI")), c.expected) << c.key;
}

TEST_F(ProfileTest, WritesKeepTheRestOfTheFile) {
  fs::path ini = root_ / "prog/BrevWin.Ini";
  std::string before = ReadFileBytes(ini);
  EXPECT_NE(WritePrivateProfileString("other", "b", "2", "brevwin.ini"), 0);
  EXPECT_NE(WritePrivateProfileString("OTHER", "A", "one", "brevwin.ini"), 0);
  // The last 5 bytes are "A=1\r\n". A changes in place, b joins the end of its section, and the
  // file's own spelling and CR LF endings stay.
  EXPECT_EQ(ReadFileBytes(ini), before.substr(0, before.size() - 5) + "A=one\r\nb=2\r\n");
  // A null value removes the key; a null key, next, removes the whole section.
  EXPECT_NE(WritePrivateProfileString("Other", "b", nullptr, "brevwin.ini"), 0);
  EXPECT_NE(WritePrivateProfileString("Other", nullptr, nullptr, "brevwin.ini"), 0);
  char buf[100];
  EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof buf, "BREVWIN.INI"), 9u);  // "DATABASE" only
  EXPECT_EQ(GetPrivateProfileString("DATABASE", "Long", "", buf, sizeof buf, "BREVWIN.INI"), 10u);
}

TEST_F(ProfileTest, WriteCreatesFilesAndRefusesDamagingText) {
  EXPECT_NE(WritePrivateProfileString("New", "Key", "Value", "NEW.INI"), 0);
  EXPECT_EQ(ReadFileBytes(root_ / "prog/NEW.INI"), "[New]\nKey=Value\n");
  // A line break in a value or "=" in a key would read back as something else, so the write
  // returns 0 and leaves the file as it was.
  EXPECT_EQ(WritePrivateProfileString("New", "Key", "two\r\nlines", "NEW.INI"), 0);
  EXPECT_EQ(WritePrivateProfileString("New", "a=b", "v", "NEW.INI"), 0);
  EXPECT_EQ(ReadFileBytes(root_ / "prog/NEW.INI"), "[New]\nKey=Value\n");
  // A missing folder is not made, and a drive without a mapping fails too.
  EXPECT_EQ(WritePrivateProfileString("New", "Key", "v", "C:\\NOFOLDER\\X.INI"), 0);
  EXPECT_EQ(WritePrivateProfileString("New", "Key", "v", "Q:\\UNMAPPED.INI"), 0);
}

TEST_F(ProfileTest, DatePatternsFromUserSettings) {
  EXPECT_EQ(brev::profile::ShortDatePattern(), "dd/MM/yyyy");
  EXPECT_EQ(brev::profile::ShortDatePattern("dd/mm/yy"), "dd/mm/yy");
  EXPECT_EQ(brev::profile::LongDatePattern(), "dd MMMM yyyy");
  // Written after the first calls, so the patterns must be read afresh, not kept from the
  // defaults.
  std::ofstream(root_ / "config/brevwin/win.ini")
      << "[intl]\nsShortDate=M/d/yyyy\nsLongDate=dddd, MMMM d, yyyy\niDate=1\n";
  EXPECT_EQ(brev::profile::ShortDatePattern(), "M/d/yyyy");
  EXPECT_EQ(brev::profile::LongDatePattern(), "dddd, MMMM d, yyyy");
  char buf[20];
  EXPECT_EQ(GetProfileString("INTL", "SSHORTDATE", "", buf, sizeof buf), 8u);
  EXPECT_STREQ(buf, "M/d/yyyy");
  EXPECT_EQ(GetProfileInt("Intl", "iDate", 0), 1u);
}
