// What the engine makes in an index folder is as private as the folder's
// installation: the owner's alone, or the group's where the folder passes its
// group on; another local user reads none of it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include "engine/frame/file_modes.h"
#include "engine/frame/store_files.h"
#include "indexing_test_support.h"
#include "testsupport/other_user.h"

namespace brev::engine {
namespace {

namespace fs = std::filesystem;
using testing::IndexingFixture;

class EngineFileModes : public IndexingFixture {
 protected:
  // Under /tmp: the other user reaches the index whatever the caller's
  // TMPDIR is, so that only the files' own modes keep it out.
  EngineFileModes() : IndexingFixture("/tmp") {}

  // Mode of every file and folder under the index folder that the test did
  // not write itself.
  std::map<std::string, unsigned> MadeByTheEngine() {
    std::map<std::string, unsigned> modes;
    for (const auto& entry : fs::recursive_directory_iterator(root_ / "IDX")) {
      const std::string name = fs::relative(entry.path(), root_ / "IDX").string();
      if (name == "TARQ.CFG" || name == "TARQ.CWD") continue;
      struct stat info {};
      if (::stat(entry.path().c_str(), &info) == 0) modes[name] = info.st_mode & 07777;
    }
    return modes;
  }
};

TEST_F(EngineFileModes, AnIndexAndItsStoresAreTheOwnersAloneWhateverTheUmask) {
  const mode_t old_mask = ::umask(022);
  fs::permissions(root_ / "IDX", fs::perms(0755));
  Write("DOCS/A.TXT", "Confidential tender from Garnet Holdings\n");
  Command("CREATE");
  ::umask(old_mask);
  ASSERT_EQ(Message_Area_Text(), "");
  // A user store in a folder of its own, made with its parents.
  ASSERT_TRUE(Ensure_Directory_Path("D:\\IDX\\STORE\\DEEPER"));
  ASSERT_TRUE(Replace_File_Contents("D:\\IDX\\STORE\\DEEPER\\NOTES.ANN", "a note"));

  const auto modes = MadeByTheEngine();
  ASSERT_TRUE(modes.count("TARQ.IXB")) << modes.size();
  for (const auto& [name, mode] : modes) {
    const bool folder = fs::is_directory(root_ / "IDX" / name);
    EXPECT_EQ(mode, folder ? 0700u : 0600u) << name;
  }
  using brev::testsupport::OtherUser;
  if (OtherUser::Available()) {
    fs::permissions(root_.path(), fs::perms(0711));
    EXPECT_EQ(OtherUser::Reads((root_ / "IDX" / "TARQ.IXB").string()), false);
  }
}

TEST_F(EngineFileModes, AFolderThatPassesItsGroupOnSharesTheIndexWithTheGroup) {
  const mode_t old_mask = ::umask(022);
  fs::permissions(root_ / "IDX", fs::perms(02770));
  Write("DOCS/A.TXT", "Shared minutes\n");
  Command("CREATE");
  ASSERT_TRUE(Ensure_Directory_Path("D:\\IDX\\STORE"));
  ASSERT_TRUE(Replace_File_Contents("D:\\IDX\\STORE\\NOTES.ANN", "a note"));
  ::umask(old_mask);
  ASSERT_EQ(Message_Area_Text(), "");

  const auto modes = MadeByTheEngine();
  ASSERT_TRUE(modes.count("TARQ.IXB"));
  for (const auto& [name, mode] : modes) {
    const bool folder = fs::is_directory(root_ / "IDX" / name);
    EXPECT_EQ(mode, folder ? 02770u : 0660u) << name;
  }
}

// A work file only the run reads back (the scan list) has no name, even in a
// folder that shares its files with the group, and is the owner's alone.
TEST_F(EngineFileModes, AnUnnamedWorkFileIsTheOwnersAloneAndHasNoName) {
  fs::permissions(root_ / "IDX", fs::perms(02770));
  const int fd = Create_Unnamed_File((root_ / "IDX").string());
  ASSERT_GE(fd, 0) << std::strerror(errno);
  struct stat info {};
  ASSERT_EQ(::fstat(fd, &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(info.st_nlink, 0u);
  EXPECT_EQ(::write(fd, "entry", 5), 5);
  ::close(fd);
  EXPECT_TRUE(MadeByTheEngine().empty());
}

}  // namespace
}  // namespace brev::engine
