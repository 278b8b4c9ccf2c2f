// The drive and folder dialog over a drive map of the test's folders.
#include <gtest/gtest.h>

#include <filesystem>

#include "attachments/directory_dialog.h"
#include "forms/folder_controls.h"
#include "forms/testing/harness.h"
#include "paths/paths.h"
#include "testsupport/temp_dir.h"

namespace brev::attachments {
namespace {

namespace fs = std::filesystem;

// Plays a user of the folder dialog against two temporary folders that stand in for drives C: and
// E:. The drive map is shared by the process, so the constructor replaces it and the destructor
// reloads it for the tests that follow.
class DirectoryDialogTest : public ::testing::Test {
 protected:
  DirectoryDialogTest() {
    fs::create_directories(dir_.path() / "c" / "Scans");
    fs::create_directories(dir_.path() / "e" / "Images");
    paths::DriveMap map;
    map.drives['C'] = {(dir_.path() / "c").string(), ""};
    map.drives['E'] = {(dir_.path() / "e").string(), ""};
    paths::SetDriveMap(map);
  }
  ~DirectoryDialogTest() override { paths::ReloadDriveMap(); }
  testsupport::TempDir dir_;
  forms::testing::Harness h_;
};

TEST_F(DirectoryDialogTest, OkReturnsTheChosenFolderAndCancelNothing) {
  auto& dialog = h_.Load<frmDirectory>();
  EXPECT_EQ(dialog.Width(), 4530);
  dialog.StartDir = "e:";
  dialog.Title = "Choose the scan folder";
  // Registered before GetDirectory, as the script has to be waiting when the form opens. By then
  // the start folder "e:" has become the root "E:\".
  h_.OnModal("frmDirectory", [&](forms::Form&) {
    EXPECT_EQ(dialog.Caption(), "Choose the scan folder");
    EXPECT_EQ(dialog.Dir1->Path(), "E:\\");
    dialog.Drive1->SetDrive("c");  // a change of drive moves the folder list
    EXPECT_EQ(dialog.Dir1->Path(), "C:\\");
    dialog.Dir1->SetPath("C:\\Scans");
    h_.Click(dialog, "cmdOK");
  });
  EXPECT_TRUE(dialog.GetDirectory());
  EXPECT_EQ(dialog.ReturnPath, "C:\\Scans");

  // The first run left C:\Scans here; emptied so that a path written on Cancel would show.
  dialog.ReturnPath.clear();
  h_.OnModal("frmDirectory", [&](forms::Form&) { h_.Click(dialog, "cmdCancel"); });
  EXPECT_FALSE(dialog.GetDirectory());
  EXPECT_EQ(dialog.ReturnPath, "");
}

}  // namespace
}  // namespace brev::attachments
