/*
 * Tests whole-file reads and locked updates against real files in a temporary folder, covering
 * creation, a second edit, a declined change and a folder that does not exist.
 */
#include "inifile/file_update.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testsupport/temp_dir.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using brev::inifile::ReadWholeFile;
using brev::inifile::UpdateFileLocked;

namespace {

class FileUpdate : public ::testing::Test {
 protected:
  brev::testsupport::TempDir dir_;
};

}  // namespace

TEST_F(FileUpdate, CreatesEditsAndKeepsMode) {
  std::string path = (dir_ / "a.ini").string();
  EXPECT_EQ(ReadWholeFile(path), std::nullopt);
  ASSERT_TRUE(UpdateFileLocked(path, [](std::string& t) {
    EXPECT_EQ(t, "");
    t = "one\n";
    return true;
  }));
  // Differs from the 0644 a new file gets, so the check below shows that the mode was carried over
  // to the replacing file.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(UpdateFileLocked(path, [](std::string& t) {
    t += "two\n";
    return true;
  }));
  EXPECT_EQ(ReadWholeFile(path), "one\ntwo\n");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // No temporary files are left behind.
  size_t entries = 0;
  // Adds 1 for each name but the lock file, which stays after an update; a.ini alone makes 1.
  for (auto& e : fs::directory_iterator(dir_.path())) entries += e.path().filename() != "a.ini.lock";
  EXPECT_EQ(entries, 1u);
}

TEST_F(FileUpdate, DeclinedChangeLeavesFileAlone) {
  std::string path = (dir_ / "b.ini").string();
  std::ofstream(path) << "keep\n";
  EXPECT_FALSE(UpdateFileLocked(path, [](std::string& t) {
    t = "lost";
    return false;
  }));
  EXPECT_EQ(ReadWholeFile(path), "keep\n");
}

// The lock file cannot be created without its folder, so the update fails before the callback
// runs.
TEST_F(FileUpdate, MissingFolderFails) {
  EXPECT_FALSE(UpdateFileLocked((dir_ / "no" / "c.ini").string(), [](std::string&) { return true; }));
}
