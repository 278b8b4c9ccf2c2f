// The drive and folder lists over a drive map of the test's own folders.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "forms/folder_controls.h"
#include "forms/form.h"
#include "forms/run_time_error.h"
#include "forms/testing/harness.h"
#include "paths/paths.h"
#include "testsupport/temp_dir.h"

namespace brev::forms {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// Checks that the drive list follows the drive map and that the folder list shows what lies on the
// disk behind a mapped drive. The fixture builds a small tree in a temporary folder and maps it as
// C: and D: before the test loads its form. The form counts the Change events of both lists. The
// test's steps depend on their order, as each starts from the path the last one left.
class FolderForm : public Form {
 public:
  FolderForm() : Form("FolderForm") {
    Drive1 = Add<DriveListBox>("Drive1");
    Dir1 = Add<DirListBox>("Dir1");
    Dir1->Move(0, 400, 3000, 2000);
    Drive1->Change.Connect([this] { ++drive_changes; });
    Dir1->Change.Connect([this] { ++folder_changes; });
  }
  DriveListBox* Drive1;
  DirListBox* Dir1;
  int drive_changes = 0, folder_changes = 0;
};

class FolderControlsTest : public ::testing::Test {
 protected:
  FolderControlsTest() {
    fs::create_directories(dir_.path() / "c" / "Letters" / "2024");
    fs::create_directories(dir_.path() / "c" / "archive");
    fs::create_directories(dir_.path() / "d");
    fs::create_symlink(dir_.path() / "d", dir_.path() / "c" / "link");
    paths::DriveMap map;
    map.drives['C'] = {(dir_.path() / "c").string(), ""};
    map.drives['D'] = {(dir_.path() / "d").string(), ""};
    paths::SetDriveMap(map);
  }
  // The drive map is shared state, so the test's own is replaced here, before the members are
  // destroyed.
  ~FolderControlsTest() override { paths::ReloadDriveMap(); }
  testsupport::TempDir dir_;
  testing::Harness h_;
};

std::vector<std::string> Lines(const DirListBox& list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.ListCount(); ++i) lines.push_back(list.List(i));
  return lines;
}

TEST_F(FolderControlsTest, DrivesComeFromTheMapAndFoldersFromTheDisk) {
  auto& form = h_.Load<FolderForm>();
  ASSERT_EQ(form.Drive1->ListCount(), 2);
  EXPECT_EQ(form.Drive1->List(0), "c:");
  form.Drive1->SetDrive("D:\\anything");
  EXPECT_EQ(form.Drive1->Drive(), "d:");
  EXPECT_EQ(form.drive_changes, 1);
  EXPECT_THROW(form.Drive1->SetDrive("q:"), RunTimeError);

  form.Dir1->SetPath("c:\\LETTERS");
  EXPECT_EQ(form.Dir1->Path(), "C:\\Letters");
  // The open folder's ancestors come first, then its subfolders, indented by two spaces a level.
  EXPECT_THAT(Lines(*form.Dir1), ElementsAre("C:\\", "  Letters", "    2024"));
  form.Dir1->SetPath("C:");
  EXPECT_EQ(form.Dir1->Path(), "C:\\");
  EXPECT_THAT(Lines(*form.Dir1), ElementsAre("C:\\", "  archive", "  Letters")) << "links are not listed";
  // A double click opens the line's folder.
  form.Dir1->SetListIndex(2);
  form.Dir1->DblClick.Raise();
  EXPECT_EQ(form.Dir1->Path(), "C:\\Letters");
  EXPECT_EQ(form.folder_changes, 3);
  try {
    form.Dir1->SetPath("C:\\missing");
    ADD_FAILURE() << "no error";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.Number(), 76);
  }
  EXPECT_EQ(form.Dir1->Path(), "C:\\Letters");
}

}  // namespace
}  // namespace brev::forms
