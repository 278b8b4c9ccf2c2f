// The dump file dialog that profile recovery asks for a dump file with.
#include <filesystem>
#include <fstream>

#include "app_fixture.h"
#include "attachments/dump_file_dialog.h"
#include "core/detail_window_values.h"
#include "core/pick_values.h"
#include "paths/paths.h"

namespace brev::attachments {
namespace {

using ::testing::ElementsAre;

// Takes the dump file dialog through its refusals, a dismissed and an answered file choice, OK and
// a confirmed cancel. The dialog hands its result over in the globals RecoveryDumpFile and
// DialogOkFlag, and the answers to its boxes are queued before the click that asks for them.
class DumpFileDialogTest : public app::testing::AppFixture {};

TEST_F(DumpFileDialogTest, OkAcceptsAnExistingFileAndCancelAsksFirst) {
  std::ofstream(dir_.path() / "found.zip") << "x";
  const std::string found = paths::ToWindows((dir_.path() / "found.zip").string());
  core::RecoveryDumpFile = "C:\\old\\dump.zip";
  auto& dialog = h_.Load<frmConvert>();
  EXPECT_EQ(dialog.Caption(), "Select Dump File");
  EXPECT_EQ(dialog.FindControl("prompt")->Text(), "Dumped file C:\\old\\dump.zip is not available.");
  // No path has been typed yet, which gives the first of the three prompts listed below.
  h_.Click(dialog, "cmdOK");
  h_.Type(dialog, "txtPath", "C:\\wrong.zip");
  h_.Click(dialog, "cmdOK");
  EXPECT_EQ(core::RecoveryDumpFile, "C:\\wrong.zip");  // kept although refused
  EXPECT_EQ(dialog.FindControl("txtPath")->Text(), "");
  // Cancel asks first; answering that question with Cancel keeps the dialog loaded.
  h_.Ui().QueueAnswer(forms::vbCancel);
  h_.Click(dialog, "cmdCancel");
  EXPECT_TRUE(dialog.IsLoaded());
  // An empty choice stands for a file dialog that was dismissed, so the path box stays as it was.
  h_.Ui().QueueFile(std::nullopt);
  h_.Click(dialog, "cmdBrowse");
  EXPECT_EQ(dialog.FindControl("txtPath")->Text(), "");
  h_.Ui().QueueFile((dir_.path() / "found.zip").string());
  h_.Click(dialog, "cmdBrowse");
  ASSERT_EQ(h_.Ui().FileDialogs().size(), 2u);
  EXPECT_EQ(h_.Ui().FileDialogs()[0].request.title, "Select file");
  EXPECT_EQ(h_.Ui().FileDialogs()[0].request.filter, "(*.zip)|*.zip|(*.*)|*.*");
  EXPECT_EQ(h_.Ui().FileDialogs()[0].request.initial_dir, "C:\\");
  // The chosen file was queued in POSIX form; the box shows its Windows form.
  EXPECT_EQ(dialog.FindControl("txtPath")->Text(), found);
  h_.Click(dialog, "cmdOK");
  EXPECT_EQ(core::DialogOkFlag, 1);
  EXPECT_EQ(core::RecoveryDumpFile, found);
  EXPECT_THAT(h_.Ui().Prompts(), ElementsAre("Dumped file is not typed or selected.", "Invalid typing.",
                                             "Are you sure you want to cancel the Recovery Process?"));

  auto& again = h_.Load<frmConvert>();
  h_.Ui().QueueAnswer(forms::vbOK);
  h_.Click(again, "cmdCancel");
  EXPECT_EQ(core::DialogOkFlag, 0);
  // A confirmed cancel clears the flag but leaves the path accepted earlier.
  EXPECT_EQ(core::RecoveryDumpFile, found);
}
}  // namespace
}  // namespace brev::attachments
