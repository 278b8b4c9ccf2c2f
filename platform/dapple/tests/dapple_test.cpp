/*
 * Checks how the settings record and the fallback password are read from files with chosen
 * contents and permission bits. The fixture writes a settings file into its own temporary folder
 * and passes on the Windows-form path; the tests then look at the return code and the bytes of the
 * record. Both entry points read through the same permission rules, so several tests ask both
 * about one file.
 */
#include "dapple/dapple.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "paths/paths.h"
#include "testsupport/temp_dir.h"

namespace {

using brev::testsupport::TempDir;

class CopypTest : public ::testing::Test {
 protected:
  // Writes the settings file with the given permission bits; returns its
  // Windows-form path.
  std::string WriteSettings(const std::string& text, mode_t mode = 0600) {
    const std::string posix = (dir_ / "data").string();
    std::ofstream(posix, std::ios::binary) << text;
    // Set explicitly because the umask may take bits away at creation, and because a test that
    // writes several times reuses the same file. The owner keeps write permission in all modes
    // used here, so rewriting works.
    chmod(posix.c_str(), mode);
    return brev::paths::ToWindows(posix);
  }
  TempDir dir_;
  char record_[brev::dapple::kRecordSize] = {};
};

TEST_F(CopypTest, FillsThePasswordFieldOfTheRecord) {
  const std::string path = WriteSettings("[Installation]\nDatabasePassword=s3cret pass\n");
  ASSERT_EQ(copyp(0, path.c_str(), record_, 4), 1);
  const std::string record(record_, sizeof record_);
  // The field is padded with blanks, not ended by a NUL: 11 characters and 29 blanks make 40.
  EXPECT_EQ(record.substr(16, 40), "s3cret pass" + std::string(29, ' '));
  EXPECT_EQ(record.substr(0, 16), std::string(16, ' '));
  EXPECT_EQ(record.substr(56), std::string(396 - 56, ' '));
}

TEST_F(CopypTest, AFolderHoldsTheSettingsInItsInstallFile) {
  const std::filesystem::path folder = dir_ / "DATA";
  std::filesystem::create_directory(folder);
  std::ofstream((folder / "install.ini").string()) << "[Installation]\nDatabasePassword=pw\n";
  chmod((folder / "install.ini").c_str(), 0600);
  ASSERT_EQ(copyp(0, brev::paths::ToWindows(folder.string()).c_str(), record_, 4), 1);
  EXPECT_EQ(std::string(record_ + 16, 2), "pw");
  // The same folder is refused once everybody may read the file in it; the permissions checked are
  // the file's, not just the folder's.
  chmod((folder / "install.ini").c_str(), 0644);
  EXPECT_EQ(copyp(0, brev::paths::ToWindows(folder.string()).c_str(), record_, 4), -2);
}

TEST_F(CopypTest, APasswordLongerThanTheFieldIsCut) {
  const std::string path = WriteSettings("[Installation]\nDatabasePassword=" + std::string(50, 'x') + "\n");
  ASSERT_EQ(copyp(0, path.c_str(), record_, 4), 1);
  EXPECT_EQ(std::string(record_ + 16, 40), std::string(40, 'x'));
  // Byte 56 is the first after the field (16 + 40), so the cut password has not run over.
  EXPECT_EQ(record_[56], ' ');
}

TEST_F(CopypTest, RefusesAFileOthersCanReadOrChange) {
  // 0604, 0620 and 0602 are refused whatever the folder. 0640 is refused for want of a folder that
  // passes on its group.
  for (mode_t mode : {0640, 0604, 0620, 0602}) {
    const std::string path = WriteSettings("[Installation]\nDatabasePassword=pw\nFallbackPassword=fb\n", mode);
    EXPECT_EQ(copyp(0, path.c_str(), record_, 4), -2) << std::oct << mode;
    EXPECT_EQ(brev::dapple::FallbackPassword(path), std::nullopt) << std::oct << mode;
  }
}

// In a folder shared with a group (its group passed on to what is made in
// it), the group may read the settings; nobody outside it, and nobody but
// the owner changes them.
TEST_F(CopypTest, AFolderSharedWithTheGroupLetsTheGroupReadTheSettings) {
  const std::filesystem::path folder = dir_ / "shared";
  std::filesystem::create_directory(folder);
  // The leading 2 is the set-group-ID bit, which hands the folder's group to the file made next;
  // the check compares the two groups.
  ASSERT_EQ(chmod(folder.c_str(), 02770), 0);
  const std::string file = (folder / "install.ini").string();
  std::ofstream(file) << "[Installation]\nFallbackPassword=fb\n";
  const std::string path = brev::paths::ToWindows(folder.string());
  for (mode_t mode : {0640, 0600}) {
    chmod(file.c_str(), mode);
    EXPECT_EQ(brev::dapple::FallbackPassword(path), "fb") << std::oct << mode;
  }
  // One forbidden bit each: group write, read by others, group execute. A shared folder excuses
  // none of them.
  for (mode_t mode : {0660, 0644, 0650}) {
    chmod(file.c_str(), mode);
    EXPECT_EQ(brev::dapple::FallbackPassword(path), std::nullopt) << std::oct << mode;
  }
  // Not the folder's group (nor passed on by it): the owner's alone again.
  chmod(file.c_str(), 0640);
  // Only the folder changes here: without its set-group-ID bit the same 0640 file is refused.
  ASSERT_EQ(chmod(folder.c_str(), 0770), 0);
  EXPECT_EQ(brev::dapple::FallbackPassword(path), std::nullopt);
}

TEST_F(CopypTest, MissingFileOrPasswordAndBadCallsAreNotSuccess) {
  const std::string missing = brev::paths::ToWindows((dir_ / "none").string());
  EXPECT_EQ(copyp(0, missing.c_str(), record_, 4), 0);
  const std::string path = WriteSettings("[Installation]\nFallbackPassword=fb\n");
  // A file without DatabasePassword gives 0, just as a missing file does, though its fallback can
  // still be read.
  EXPECT_EQ(copyp(0, path.c_str(), record_, 4), 0);
  EXPECT_EQ(brev::dapple::FallbackPassword(path), "fb");
  // The path is good here, so -1 comes from the mode alone; arguments are checked before any file
  // is opened.
  EXPECT_EQ(copyp(0, path.c_str(), record_, 3), -1);
  EXPECT_EQ(copyp(1, path.c_str(), record_, 4), -1);
  EXPECT_EQ(copyp(0, nullptr, record_, 4), -1);
}

}  // namespace
