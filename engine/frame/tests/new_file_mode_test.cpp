// Every place that makes a file in a folder another account may use gives it
// the same mode for the same folder: the folder held decides (the group's
// too where it passes its group on), never the umask of the one who makes it,
// a group bit alone or a setting.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "attachments/component_files.h"
#include "engine/frame/file_modes.h"
#include "files/held_folder.h"
#include "recordio/recordio_config.h"
#include "testsupport/temp_dir.h"

namespace brev::engine {
namespace {

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(NewFileMode, EveryMakerGivesTheFolderHeldTheSameMode) {
  const struct {
    const char* shape;
    mode_t folder;
    mode_t umask;
    mode_t file;
  } cases[] = {
      {"private", 0700, 022, 0600},
      {"group-shared, set-group-ID", 02770, 022, 0660},
      {"world-writable, sticky", 01777, 022, 0600},
      {"set-group-ID, the maker's umask taking the group's bits", 02770, 077, 0660},
      {"the group's bits without set-group-ID, the maker's umask leaving them", 0770, 002, 0600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shape);
    testsupport::TempDir dir;
    const std::string folder = (dir / "folder").string();
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.folder), 0);
    ASSERT_EQ(ModeOf(folder), c.folder) << "the test account may not give its folder this shape";

    const files::HeldFolder held = files::HeldFolder::OpenNamed(folder);
    ASSERT_TRUE(held.IsOpen());
    EXPECT_EQ(held.NewFileMode(), c.file) << "the held folder's";
    EXPECT_EQ(New_File_Mode(folder + "/new"), c.file) << "the engine's";
    EXPECT_EQ(attachments::StoreFileMode(folder), c.file) << "the attachment store's";
    EXPECT_EQ(recordio::RecordFileMode(held.fd()), c.file) << "the record library's";

    // What is made takes that mode whatever the umask let through.
    const mode_t umask_before = ::umask(c.umask);
    const int made_here = held.CreateFile("held", O_WRONLY);
    EXPECT_GE(made_here, 0);
    if (made_here >= 0) ::close(made_here);
    const int made_by_engine = Create_New_File(folder + "/engine", O_WRONLY);
    EXPECT_GE(made_by_engine, 0);
    if (made_by_engine >= 0) ::close(made_by_engine);
    ::umask(umask_before);
    EXPECT_EQ(ModeOf(folder + "/held"), c.file);
    EXPECT_EQ(ModeOf(folder + "/engine"), c.file);
  }
}

}  // namespace
}  // namespace brev::engine
