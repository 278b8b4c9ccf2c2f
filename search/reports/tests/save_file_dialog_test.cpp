/*
 * Exercises the save dialog against a temporary folder that plays drive C, with the user's answers
 * queued before each call. Each test then checks what the dialog was asked, which bytes were
 * written and whether the source path was changed. An answer has to be queued ahead of the call
 * that consumes it.
 */
#include "reports/save_file_dialog.h"

#include <gtest/gtest.h>

#include "forms/component_controls.h"
#include "forms/testing/harness.h"
#include "session_fixture.h"
#include "testsupport/files.h"
#include "testsupport/temp_dir.h"

namespace brev::reports {
namespace {

using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

class Saver : public forms::Form {
 public:
  Saver() : Form("Saver") { dialog = Add<forms::CommonDialog>("FileDialog1"); }
  forms::CommonDialog* dialog;
};

class SaveFileDialogTest : public core::testkit::SessionFixture {
 protected:
  // The remembered folder is a global that outlives a test, so it is emptied here; otherwise the
  // starting folder would depend on which tests ran before.
  SaveFileDialogTest() : window_(h_.Load<Saver>()) {
    LastSaveFolder.clear();
    std::filesystem::create_directories(dir_ / "c" / "out");
    WriteFile("src/comp.tif", "component bytes");
  }
  // The place on disk of a drive C path: "C:\out\copy.TIF" is C("out/copy.TIF").
  std::filesystem::path C(const std::string& relative) { return dir_ / "c" / relative; }
  const forms::FileDialogRecord& LastDialog() { return h_.Ui().FileDialogs().back(); }

  // Must stay declared above window_, which the constructor loads through it; members are built in
  // declaration order.
  forms::testing::Harness h_;
  Saver& window_;
};

TEST_F(SaveFileDialogTest, SavesACopyUnderTheChosenNameWithItsExtensionAndRemembersTheFolder) {
  // The first dialog starts in the user's own folder (here a home without a
  // documents folder), never in the program folder.
  std::filesystem::create_directories(dir_ / "home");
  // The folder "no-config" is not created, so no settings file there can name a documents folder
  // and the home folder is the answer.
  const testsupport::ScopedEnv home_env("HOME", (dir_ / "home").string()),
      config_env("XDG_CONFIG_HOME", (dir_ / "no-config").string());
  std::string source = "C:\\src\\comp.tif";
  h_.Ui().QueueFile("C:\\out\\copy");
  ASSERT_TRUE(ShowSaveFileDialog(*window_.dialog, source, "", "TIF", ""));
  EXPECT_EQ(LastDialog().request.file_name, "*.TIF");
  EXPECT_EQ(LastDialog().request.initial_dir, (dir_ / "home").string());
  EXPECT_EQ(LastDialog().request.filter, "*.TIF|*.TIF");
  EXPECT_EQ(LastDialog().request.flags, 0x6006);
  EXPECT_EQ(source, "C:\\out\\copy.TIF");
  EXPECT_EQ(ReadFileBytes(C("out/copy.TIF")), "component bytes");

  // The next dialog starts in that folder; a name ending in the extension
  // (in any case) keeps it; the desktop's answer is a path of this machine.
  source = "C:\\src\\comp.tif";
  // This answer starts with a slash, so it goes through the conversion to the program's form; its
  // lower-case "tif" already matches "TIF" and nothing is appended.
  h_.Ui().QueueFile(C("out/second.tif").string());
  ASSERT_TRUE(ShowSaveFileDialog(*window_.dialog, source, "C:\\nowhere\\REPORT.DOC", "TIF", ""));
  EXPECT_EQ(LastDialog().request.initial_dir, "C:\\out\\");
  EXPECT_EQ(LastDialog().request.file_name, "REPORT.DOC") << "a name not on disk is proposed without its folder";
  EXPECT_EQ(ReadFileBytes(C("out/second.tif")), "component bytes");
  EXPECT_FALSE(std::filesystem::exists(C("out/second.tif.TIF")));
  EXPECT_TRUE(h_.Ui().Prompts().empty());
}

TEST_F(SaveFileDialogTest, TakesTheWorkingFileOrTheProposedNameWhenTheSourceHasNoDot) {
  WriteFile("work/pages", "joined pages");
  // No dot anywhere in this path, so the working file is copied even though a source was given.
  std::string source = "C:\\src\\noext";
  h_.Ui().QueueFile("C:\\out\\a.TIF");
  ASSERT_TRUE(ShowSaveFileDialog(*window_.dialog, source, "", "TIF", "C:\\work\\pages"));
  EXPECT_EQ(ReadFileBytes(C("out/a.TIF")), "joined pages");

  // With both the source and the working file empty, the proposed name is the last choice and is
  // itself the file copied.
  source = "";
  h_.Ui().QueueFile("C:\\out\\b.TIF");
  ASSERT_TRUE(ShowSaveFileDialog(*window_.dialog, source, "C:\\src\\comp.tif", "TIF", ""));
  EXPECT_EQ(LastDialog().request.file_name, "C:\\src\\comp.tif") << "an existing file is proposed as it stands";
  EXPECT_EQ(ReadFileBytes(C("out/b.TIF")), "component bytes");
}

TEST_F(SaveFileDialogTest, CancelAndAFailedCopyAnswerFalseAndKeepTheSource) {
  std::string source = "C:\\src\\comp.tif";
  // No value stands for a user who cancels the dialog.
  h_.Ui().QueueFile(std::nullopt);
  EXPECT_FALSE(ShowSaveFileDialog(*window_.dialog, source, "", "TIF", ""));
  EXPECT_TRUE(h_.Ui().Prompts().empty());

  // The dot makes this path the one to copy although no such file exists, so the call gets as far
  // as the copy and fails there.
  source = "C:\\src\\missing.tif";
  h_.Ui().QueueFile("C:\\out\\c.TIF");
  EXPECT_FALSE(ShowSaveFileDialog(*window_.dialog, source, "", "TIF", ""));
  ASSERT_EQ(h_.Ui().Prompts().size(), 1u);
  // Finding the text at position 0 tests only the start of the message; the system's own error
  // wording follows it and may differ between machines.
  EXPECT_EQ(h_.Ui().Prompts()[0].rfind("Can't save C:\\src\\missing.tif as C:\\out\\c.TIF", 0), 0u);
  EXPECT_EQ(source, "C:\\src\\missing.tif");
  // Still as the constructor left it: neither the cancel nor the failed copy reaches the line that
  // remembers the folder.
  EXPECT_TRUE(LastSaveFolder.empty());
}

}  // namespace
}  // namespace brev::reports
