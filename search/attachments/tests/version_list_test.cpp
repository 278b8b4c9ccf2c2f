// The Version List on a copy of the sample installation: an attachment of
// three versions (the second checked out by another user, the third's stored
// file missing) and an attachment whose component was moved to archive
// storage; opened as the attachment-name list opens it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QPixmap>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "attachments/document_opener.h"
#include "core/configuration.h"
#include "core/dictionary_fields.h"
#include "core/rights.h"
#include "process/process.h"
#include "testsupport/temp_dir.h"
#include "version_list_fixture.h"

namespace brev::attachments {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace testing;

TEST_F(VersionListTest, ListsVersionsNewestFirstByKey) {
  auto& list = Open(kPlan);
  EXPECT_EQ(list.Caption(), "Plan - Version List");
  const std::vector<std::string> lines = Lines(list);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_THAT(lines[0], HasSubstr("*** Version 3\t\t\t"));
  EXPECT_THAT(lines[0], ::testing::EndsWith("\tFile not found"));  // the original is there: no message
  EXPECT_THAT(lines[1], HasSubstr("*** Version 2\tOTHER\t"));
  EXPECT_THAT(lines[1], ::testing::EndsWith("10:15:00\t1,234,567"));  // the record's size
  // 11 is the length of "first draft", the text of the first version's stored file. The size of
  // version 2 above comes from its record instead.
  EXPECT_THAT(lines[2], ::testing::EndsWith(" 09:30:15\t11"));
  EXPECT_EQ(list.lstVerList->ItemData(2), 1);
  EXPECT_EQ(list.CurrentVersionNo(), 1);  // the oldest, walked last
  EXPECT_TRUE(h_.Ui().MessageBoxes().empty());
  EXPECT_EQ(list.lblFName->Caption(), "ASCII - " + paths::ToWindows(original_));
  EXPECT_EQ(list.cmdView->Top(), 505);
  EXPECT_FALSE(list.cmdOK->Visible());
  EXPECT_FALSE(list.fraMode->Visible());
  EXPECT_NEAR(list.Height(), 3700, 15);
  // A picture of the window for the eye, when one is asked for.
  if (const char* picture = std::getenv("VERSION_LIST_PICTURE")) {
    // Runs only with VERSION_LIST_PICTURE set. Its value is the path of the picture, and Qt takes
    // the image format from the path's extension.
    list.Show();
    h_.Process();
    EXPECT_TRUE(list.Window()->grab().save(picture));
  }
}

TEST_F(VersionListTest, AVersionWithoutFilesAndAnArchivedOneAreReported) {
  // Version 3 has no stored file, so the original is the last place it could be found. With the
  // original gone too, opening the list gives the message that the previous test proves absent.
  fs::remove(original_);
  auto& list = Open(kPlan);
  ASSERT_EQ(h_.Ui().Prompts(), std::vector<std::string>{"*** Version 3 - This version does not exist."});
  // A deleted component takes its version off the list.
  list.Unload();
  // The work areas are filled by hand here, so that the component can be deleted between the
  // loading and the opening of the window. The window finds its attachment through
  // `CurrentAttachment`, which therefore has to be set before `Load`.
  versions_.InitVersionControl(document_, true);
  ASSERT_EQ(versions_.DeleteComponentEntry(0, kPlan, 2, 1), 1);
  CurrentAttachment.attachment_no = kPlan;
  auto& again = forms::Load<TestedList>();
  // Three versions less version 2, whose only component entry was deleted from area 0. The
  // version's own entry was not touched.
  EXPECT_EQ(again.lstVerList->ListCount(), 2);
}

// Who may check out, check in and cancel a check-out of which line.
TEST_F(VersionListTest, PermissionsFollowUserSwitchesAndLatestOnly) {
  struct Case {
    const char* name;
    std::string user;
    bool latest_only, code_switch, code_security;
    // A line of the list, not a version: 0 is version 3, 1 is version 2 (checked out by OTHER) and
    // 2 is version 1 (free).
    int line;
    // Whether Check Out, Check In and Cancel Check Out are enabled once the line is selected. Code
    // security takes only the check-in from OTHER's own check-out, while the code switch gives
    // ADMIN both check-in and cancel over OTHER's.
    bool out, in, undo;
  } cases[] = {
      {"free version", "ADMIN", false, false, false, 2, true, false, false},
      {"another user's check-out", "ADMIN", false, false, false, 1, false, false, false},
      {"own check-out", "OTHER", false, false, false, 1, false, true, true},
      {"code switch", "ADMIN", false, true, false, 1, false, true, true},
      {"latest only, older", "ADMIN", true, false, false, 2, false, false, false},
      {"latest only, highest", "ADMIN", true, false, false, 0, true, false, false},
      {"code security", "OTHER", false, false, true, 1, false, false, true},
  };
  for (const Case& c : cases) {
    core::UserId = c.user;
    // Resetting comes before the single switch is set; otherwise the "Y" of the "code switch" row
    // would carry over into the rows after it.
    core::SetDefaultCodeSwitches();
    if (c.code_switch) core::CodeSwitches1[16] = "Y";
    core::CodeSecuritySwitch = c.code_security ? "Y" : "N";
    core::ClearRecordBuffer(kConf);
    core::SetField(core::CONF_key, std::string("C00"));
    // The whole record is read before one field is changed, because the rewrite stores the whole
    // buffer. In this suite a read that a rewrite follows passes 1 as its last argument, and one
    // that only looks passes 0.
    core::db_io_read(kConf, 0, 1);
    ASSERT_EQ(core::db_io_erc, 0);
    core::SetField(core::CONF_version_switch, std::string(c.latest_only ? "Y" : "N"));
    core::db_io_rewrite(kConf);
    // A new window for each row, opened after the user, the switches and CONF are in place, so
    // that nothing worked out for the previous row remains.
    auto& list = Open(kPlan);
    Select(list, c.line);
    EXPECT_EQ(list.cmdCheckOut->Enabled(), c.out) << c.name;
    EXPECT_EQ(list.cmdCheckIn->Enabled(), c.in) << c.name;
    EXPECT_EQ(list.cmdUndo->Enabled(), c.undo) << c.name;
    list.Unload();
  }
  // These settings are global, and the last row leaves code security on, so it is turned off again
  // for whatever runs next.
  core::CodeSecuritySwitch = "N";
  core::SetDefaultCodeSwitches();
}

TEST_F(VersionListTest, CheckOutCopiesTheVersionAndMarksIt) {
  core::SetDefaultCodeSwitches();
  // A home without a documents folder: the dialog starts there.
  const fs::path home = dir_.path() / "home";
  fs::create_directories(home);
  // XDG_CONFIG_HOME names a folder that is never created, so the user-directory settings of the
  // machine running the test cannot supply a documents folder. Both variables are set before the
  // window opens and hold until the test ends.
  const testsupport::ScopedEnv home_env("HOME", home.string()),
      config_env("XDG_CONFIG_HOME", (dir_.path() / "no-config").string());
  auto& list = Open(kPlan);
  Select(list, 2);  // version 1
  const std::string target = (dir_.path() / "Other name.txt").string();
  const std::string same = (dir_.path() / "Plan.txt").string();
  // With no file there beforehand, the text read back below can only have come from the check-out.
  fs::remove(same);
  h_.Ui().QueueFile(target);  // another name: told once, the second choice stands
  h_.Ui().QueueFile(same);
  h_.Click(list, "cmdCheckOut");
  EXPECT_THAT(h_.Ui().Prompts(), ElementsAre(" The File must be checked out using the same filename",
                                             "File has been successfully checked out."));
  EXPECT_EQ(Slurp(same), "first draft");
  EXPECT_EQ(h_.Ui().FileDialogs()[0].request.title, "Check Out file to");
  EXPECT_EQ(h_.Ui().FileDialogs()[0].request.file_name, "Plan.txt");
  EXPECT_EQ(h_.Ui().FileDialogs()[0].request.initial_dir, home.string()) << "never the program folder";
  EXPECT_EQ(h_.Ui().FileDialogs()[0].request.flags & forms::cdlOFNCreatePrompt, 0) << "a new file is not questioned";
  ASSERT_EQ(h_.Ui().FileDialogs().size(), 2u);
  EXPECT_EQ(h_.Ui().FileDialogs()[1].request.file_name, same) << "the folder chosen, with the name it must have";
  const auto on_file = VersionOnFile(kPlan, 1);
  EXPECT_EQ(on_file.at("out"), "Y");
  EXPECT_EQ(on_file.at("by"), "ADMIN");
  // VERS keeps the full path of the second choice, the one that was accepted, and nothing of the
  // first.
  EXPECT_EQ(on_file.at("path"), same);
  EXPECT_THAT(list.lstVerList->List(2), HasSubstr("*** Version 1\tADMIN\t"));
  EXPECT_FALSE(list.cmdCheckOut->Enabled());
  EXPECT_TRUE(list.cmdCheckIn->Enabled());
  EXPECT_EQ(AuditCodes(), std::vector<std::string>{"4L"});

  // Cancel Check Out clears the record and writes its own code.
  h_.Click(list, "cmdUndo");
  EXPECT_EQ(VersionOnFile(kPlan, 1).at("out"), "N");
  EXPECT_THAT(list.lstVerList->List(2), HasSubstr("*** Version 1\t\t\t"));
  EXPECT_TRUE(list.cmdCheckOut->Enabled());
  EXPECT_EQ(AuditCodes(), (std::vector<std::string>{"4L", "4P"}));
}

// A check-out whose record cannot be written must leave no trace in any of the places it touches:
// the chosen file, VERS, the line in the list, the entry in the work area and the audit records. A
// change to the order of steps in the check-out has to keep all five.
TEST_F(VersionListTest, AFailedWriteOfTheCheckOutChangesNothing) {
  auto& list = Open(kPlan);
  Select(list, 2);
  const std::string same = (dir_.path() / "Plan.txt").string();
  fs::remove(same);
  h_.Ui().QueueFile(same);
  core::RecordCalls failing;
  // Only the rewrite is replaced, and it returns 9 for any file; the message has to repeat that
  // number.
  failing.rewrite = [](FileControlBlock*) -> short { return 9; };
  core::SetRecordCalls(failing);
  h_.Click(list, "cmdCheckOut");
  // The normal calls are put back before the checks, and an empty set of calls is what does it.
  // Left in place, the failing rewrite would also reach later tests.
  core::SetRecordCalls({});
  EXPECT_EQ(h_.Ui().Prompts().back(), "The version could not be written (status 9).");
  EXPECT_FALSE(fs::exists(same));
  EXPECT_EQ(VersionOnFile(kPlan, 1).at("out"), "N");
  EXPECT_THAT(list.lstVerList->List(2), HasSubstr("*** Version 1\t\t\t"));
  EXPECT_EQ(versions_.Versions(0)[versions_.FindVersionEntry(0, kPlan, 1)].checked_out, 0);
  EXPECT_TRUE(AuditCodes().empty());
}

TEST_F(VersionListTest, CheckInAddsANewVersionInOneGo) {
  // Version 2 is checked out by OTHER, so Check In is enabled for this user without any special
  // switch.
  core::UserId = "OTHER";
  auto& list = Open(kPlan);
  Select(list, 1);  // version 2, checked out by this user to C:\Temp\Plan.txt
  const std::string wrong = (dir_.path() / "Wrong.txt").string();
  // The folder differs from the one recorded at check-out and is accepted. Only the file name has
  // to match.
  const std::string changed = (dir_.path() / "sub" / "Plan.txt").string();
  fs::create_directories(dir_.path() / "sub");
  std::ofstream(wrong) << "x";
  std::ofstream(changed) << "the changed plan";
  // The answers are queued in the order the check-in asks for them: a file with the wrong name, OK
  // to correct it, the right file, then Yes to the question about the newer version. The name is
  // settled before the newer version is brought up.
  h_.Ui().QueueFile(wrong);
  h_.Ui().QueueAnswer(forms::vbOK);  // correct the name
  h_.Ui().QueueFile(changed);
  h_.Ui().QueueAnswer(forms::vbYes);  // the third version is newer: check in all the same
  h_.Click(list, "cmdCheckIn");
  ASSERT_THAT(h_.Ui().Prompts(),
              ElementsAre("The Filename of the file to be checked in must be the same as when it was checked out. "
                          "Click OK to correct, Cancel to abort.",
                          "Version 3 is newer than version 2, from which 'Plan.txt' was checked out. Checking it in "
                          "makes version 4 without the changes of version 3. Check it in anyway?"));
  // VERS: a fourth version, the second released; ATTS counts four.
  EXPECT_EQ(VersionOnFile(kPlan, 4).at("description"), "*** Version 4");
  EXPECT_EQ(VersionOnFile(kPlan, 2).at("out"), "N");
  // The buffer is cleared and the key filled in again, so that the count comes from the stored
  // record and not from what the window left in the buffer.
  core::ClearRecordBuffer(kAtts);
  core::SetField(core::ATTS_docintno, document_);
  core::SetField(core::ATTS_no, static_cast<int32_t>(kPlan));
  core::db_io_read(kAtts, 0, 0);
  EXPECT_EQ(core::FieldNumber(core::ATTS_num_versions), 4);
  // COMP and the store: the file under a new image number, "ids" advanced.
  core::ClearRecordBuffer(kComp);
  core::SetField(core::COMP_docintno, document_);
  core::SetField(core::COMP_att_no, static_cast<int32_t>(kPlan));
  core::SetField(core::COMP_ver_no, 4);
  core::SetField(core::COMP_no, 1);
  core::db_io_read(kComp, 0, 0);
  ASSERT_EQ(core::db_io_erc, 0);
  const std::string stored = core::FieldText(core::COMP_filename);
  EXPECT_EQ(Slurp(StoreFile(stored)), "the changed plan");
  EXPECT_EQ(ReadIds(), "00000010");
  // The line comes last; Cancel keeps the version in the caller's areas.
  EXPECT_THAT(Lines(list).back(), ::testing::StartsWith("*** Version 4\t\t\t"));
  EXPECT_TRUE(VersionsCheckedIn);
  EXPECT_EQ(AuditCodes(), std::vector<std::string>{"4M"});
  h_.Click(list, "cmdCancel");
  EXPECT_GE(versions_.FindVersionEntry(0, kPlan, 4), 0);
  // The check-in has already written the record, so the caller's entry carries no pending change.
  // An entry marked as changed would look like something still to be written.
  EXPECT_EQ(versions_.Versions(0)[versions_.FindVersionEntry(0, kPlan, 4)].state, kUnchanged);
}

TEST_F(VersionListTest, CheckInStopsOnAVanishedOrCancelledFile) {
  core::UserId = "OTHER";
  auto& list = Open(kPlan);
  Select(list, 1);
  // Gone.txt is never created, and its name is wrong as well. The message is about the missing
  // file, so existence is tested before the name.
  h_.Ui().QueueFile((dir_.path() / "Gone.txt").string());
  h_.Click(list, "cmdCheckIn");
  EXPECT_THAT(h_.Ui().Prompts().back(), HasSubstr("Gone.txt' doesn't exist"));
  h_.Click(list, "cmdCheckIn");  // unscripted: cancelled
  // A document another program holds open is refused.
  const fs::path open_document = dir_.path() / "Plan.doc";
  std::ofstream(open_document) << "being edited";
  // The lock file beside the document is what marks it as open. It is recognised by its name, the
  // document's name between ".~lock." and "#", since its content here is only a word. Plan.doc is
  // not the checked-out name either, so this test too comes before the comparison of names.
  std::ofstream(dir_.path() / ".~lock.Plan.doc#") << "lock";
  h_.Ui().QueueFile(open_document.string());
  h_.Click(list, "cmdCheckIn");
  EXPECT_EQ(h_.Ui().Prompts().back(), "The file 'Plan.doc' currently opened.\nPlease close the file and try again.");
  // After all three attempts version 2 is still checked out and there is no version 4, so the user
  // can simply try again.
  EXPECT_TRUE(VersionOnFile(kPlan, 4).empty());
  EXPECT_EQ(VersionOnFile(kPlan, 2).at("out"), "Y");
  EXPECT_TRUE(AuditCodes().empty());
}

TEST_F(VersionListTest, SaveAsNeedsASelectedLine) {
  auto& list = Open(kPlan);
  // -1 means that no line is selected. The click must then end before the save dialog, without an
  // audit record.
  list.lstVerList->SetListIndex(-1);
  h_.Click(list, "cmdSaveAs");
  EXPECT_TRUE(h_.Ui().FileDialogs().empty());
  EXPECT_TRUE(AuditCodes().empty());
  Select(list, 2);
  // Save As accepts a name other than the document's own, which Check Out refuses.
  const std::string copy = (dir_.path() / "Copy.txt").string();
  h_.Ui().QueueFile(copy);
  h_.Click(list, "cmdSaveAs");
  EXPECT_EQ(Slurp(copy), "first draft");
  EXPECT_EQ(h_.Ui().Prompts().back(), "Saving to file was successful.");
  EXPECT_EQ(AuditCodes(), std::vector<std::string>{"4J"});
}

TEST_F(VersionListTest, ViewOpensAPrivateCopyOnceAndCancelRemovesIt) {
  auto& list = Open(kPlan);
  Select(list, 2);
  h_.Click(list, "cmdView");
  h_.Click(list, "cmdView");
  ASSERT_EQ(opened_.size(), 2u);
  EXPECT_EQ(opened_[0], opened_[1]);  // the copy is reused
  // Under the document's own name, in a folder of the stored file's.
  EXPECT_THAT(opened_[0], ::testing::EndsWith("/00000001_00000501.txt/Plan.txt"));
  EXPECT_EQ(Slurp(opened_[0]), "first draft");
  // The mask keeps the nine permission bits, and of these only the owner's read and write may be
  // set (0600), so other users of the machine cannot read the copy.
  EXPECT_EQ(fs::status(opened_[0]).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  // Each view is recorded, even when the copy of an earlier one is used again.
  EXPECT_EQ(AuditCodes(), (std::vector<std::string>{"4I", "4I"}));
  // The watch is taken while the window is still loaded, because Cancel unloads it and `list`
  // cannot be asked afterwards.
  const forms::testing::FormWatch watch(list);
  h_.Click(list, "cmdCancel");
  EXPECT_FALSE(fs::exists(opened_[0]));
  EXPECT_FALSE(watch.Loaded());
}

// The session's image directory is the database's relative one, which names
// no folder from the program folder; the stored file lies in the image
// folder as the installation resolves it, and View reads it there.
TEST_F(VersionListTest, ViewReadsTheStoredFileInTheImageFolderTheInstallationHas) {
  // A relative path in Windows form, set before the window opens so that both opening and View
  // work with it.
  core::ImageDir = "images\\general\\";
  auto& list = Open(kPlan);
  Select(list, 2);
  h_.Click(list, "cmdView");
  ASSERT_EQ(opened_.size(), 1u) << ::testing::PrintToString(h_.Ui().Prompts());
  EXPECT_EQ(Slurp(opened_[0]), "first draft");
}

TEST_F(VersionListTest, ArchivedComponentAsksForAReloadOnce) {
  auto& list = Open(kArchived);
  Select(list, 0);
  h_.Ui().QueueAnswer(forms::vbCancel);
  h_.Click(list, "cmdView");
  EXPECT_EQ(h_.Ui().MessageBoxes().back().title, "Reload?");
  EXPECT_THAT(h_.Ui().Prompts().back(), HasSubstr("Archive Storage SHELF-0012"));
  // Cancel leaves the status as it was, which is why the next View asks again.
  EXPECT_EQ(versions_.Components(0)[versions_.FindComponentEntry(0, kArchived, 1)].reload_status, "U");
  h_.Ui().QueueAnswer(forms::vbOK);
  h_.Click(list, "cmdView");
  // Each area up to the window's own has its own entry for the component, and the request has to
  // be marked in all of them. Otherwise a window working from another area would still offer the
  // reload.
  for (int16_t area = 0; area <= list.ComponentArea(); ++area)
    EXPECT_EQ(versions_.Components(area)[versions_.FindComponentEntry(area, kArchived, 1)].reload_status, "R") << area;
  h_.Click(list, "cmdView");
  // The third click asks nothing, as the status is now "R". It only reports the pending request,
  // with the user and the time; the pattern leaves the date open because it depends on the day of
  // the run.
  EXPECT_THAT(h_.Ui().Prompts().back(),
              ::testing::MatchesRegex("There is an outstanding reload request for this Component from User ADMIN on "
                                      ".* at [0-9][0-9]:[0-9][0-9]"));
  EXPECT_TRUE(opened_.empty());
}

// What View does when no application takes the file.
TEST_F(VersionListTest, UnopenedFilesGoToTheOutsideOrInternalViewer) {
  std::vector<std::pair<std::string, bool>> calls;
  SetFileOpenFunction([&](const std::string& path, bool external) {
    calls.push_back({path, external});
    // Results follow the ShellExecute convention, in which values above 32 mean success. The
    // ordinary open therefore fails with 31 and the outside viewer succeeds with 33.
    return external ? 33 : 31;
  });
  std::ofstream(image_folder_ + "/00000001/00000601.PDF") << "%PDF-1.4";
  core::ClearRecordBuffer(kComp);
  core::SetField(core::COMP_docintno, document_);
  core::SetField(core::COMP_att_no, static_cast<int32_t>(kArchived));
  core::SetField(core::COMP_ver_no, 1);
  core::SetField(core::COMP_no, 1);
  core::db_io_read(kComp, 0, 1);
  // A blank reload state makes the component count as present. With the file created above, View
  // then goes on to open it instead of asking for a reload.
  core::SetField(core::COMP_reload_state, std::string(" "));
  core::db_io_rewrite(kComp);
  int viewers = 0;
  // Counts how often the internal viewer appears and closes it at once, so that the click that
  // opened it can return.
  h_.OnModal("frmViewer", [&](forms::Form& viewer) {
    ++viewers;
    viewer.Unload();
  });
  auto& list = Open(kArchived);
  Select(list, 0);
  h_.Click(list, "cmdView");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_FALSE(calls[0].second);
  EXPECT_TRUE(calls[1].second);  // "PDF" in capitals: the outside viewer, on the private copy
  EXPECT_EQ(calls[1].first, calls[0].first);
  EXPECT_EQ(viewers, 0);
  list.Unload();

  // A text file nothing opened, and a program, go to the internal viewer.
  calls.clear();
  auto& plan = Open(kPlan);
  Select(plan, 2);
  h_.Click(plan, "cmdView");
  EXPECT_EQ(viewers, 1);
  // One ordinary attempt and none with the outside viewer: a text file goes straight from the
  // failed open to the internal viewer.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FALSE(calls[0].second);
  std::ofstream(dir_.path() / "run.sh") << "#!/bin/sh\n";
  EXPECT_FALSE(plan.OpenViewer(paths::ToWindows((dir_.path() / "run.sh").string())));
  // Still the one call from the text file. A runnable type is never handed to the open function,
  // so viewing a script cannot start it.
  EXPECT_EQ(calls.size(), 1u);
  // The function refers to the local `calls` and must not stay installed after the test ends.
  SetFileOpenFunction({});
  EXPECT_FALSE(IsRunnableType("PDF"));
  // The type is compared without regard to case, and given without its dot.
  EXPECT_TRUE(IsRunnableType("Sh"));
  EXPECT_TRUE(IsRunnableType("desktop"));
}

}  // namespace
}  // namespace brev::attachments

namespace brev::attachments {
namespace {

using namespace testing;

// The sample's own attachment, opened as the list of attachments found by
// name opens it: view the newest version, check it out, change the copy and
// check it in again.
using VersionListEndToEnd = testing::VersionWindowsFixture;

// `ShowVersionList` returns only when the window has closed, so the whole session runs in the
// handler registered for "frmVer" before the call, and the checks follow afterwards. No line is
// selected by hand: the buttons act on the line the window opens with, which is the newest,
// version 2.
TEST_F(VersionListEndToEnd, ViewCheckOutAndCheckInOnTheSample) {
  RegisterAttachmentForms();
  std::vector<std::string> opened;
  process::SetShellOpenRecorder([&](const std::string& path) { opened.push_back(path); });
  // The tender report's document, by the stored name of its first version.
  core::ClearRecordBuffer(kComp);
  core::SetField(core::COMP_filename, std::string("00000001\\00010001.TXT"));
  // Looks the record up by its stored name alone, through key 2; the other reads of COMP use key 0
  // with document, attachment, version and component number.
  core::db_io_read(kComp, 2, 0);
  ASSERT_EQ(core::db_io_erc, 0);
  const int32_t document = core::FieldNumber(core::COMP_docintno);
  const std::string ids_before = ReadIds();
  const fs::path folder = dir_.path() / "work";
  fs::create_directories(folder);
  const std::string copy = (folder / "Tender report.txt").string();
  std::vector<std::string> lines;
  h_.OnModal("frmVer", [&](forms::Form& form) {
    auto& list = dynamic_cast<VersionList&>(form);
    for (int i = 0; i < list.lstVerList->ListCount(); ++i) lines.push_back(list.lstVerList->List(i));
    h_.Click(list, "cmdView");
    // The file has to be queued before the click, since the dialog is opened and answered within
    // it.
    h_.Ui().QueueFile(copy);
    h_.Click(list, "cmdCheckOut");
    // Changed only after the check-out, which has just written this file; earlier text would be
    // lost. The same path then serves for the check-in.
    std::ofstream(copy, std::ios::trunc) << "Tender report, as amended.\r\n";
    h_.Ui().QueueFile(copy);
    h_.Click(list, "cmdCheckIn");
    lines.push_back(list.lstVerList->List(list.lstVerList->ListCount() - 1));
    // Closing the window lets `ShowVersionList` return. Without it the test would not get past
    // that call.
    h_.Click(list, "cmdCancel");
  });
  AttachmentEntry attachment;
  attachment.attachment_no = 1;
  attachment.description = "Tender report";
  ShowVersionList(document, attachment, true);
  // The recorder refers to the local `opened`, so it is removed once the window is done.
  process::SetShellOpenRecorder({});
  EXPECT_TRUE(h_.UnansweredModals().empty());
  // Two lines from the opening, versions 2 and 1, and then the line that the check-in added at the
  // end of the list, version 3.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_THAT(lines[0], ::testing::StartsWith("*** Version 2\t\t\t08/03/2024 14:30:00\t"));
  EXPECT_THAT(lines[2], ::testing::StartsWith("*** Version 3\t\t\t"));
  ASSERT_EQ(opened.size(), 1u);
  // The folder is named after the stored file with the backslash turned into an underscore:
  // "00000001\00020002.TXT" gives "00000001_00020002.TXT". Copies of different versions therefore
  // do not collide, though the documents may share a name.
  EXPECT_THAT(opened[0], ::testing::EndsWith("/00000001_00020002.TXT/TENDER REPORT.TXT"));
  EXPECT_FALSE(fs::exists(opened[0]));  // the window took its copy with it
  EXPECT_EQ(versions_.EntryCount(kVersionTable, 0), 0);  // the opener emptied the work areas

  core::ClearRecordBuffer(kVers);
  core::SetField(core::VERS_docintno, document);
  core::SetField(core::VERS_att_no, 1);
  core::SetField(core::VERS_no, 3);
  core::db_io_read(kVers, 0, 0);
  ASSERT_EQ(core::db_io_erc, 0);
  EXPECT_EQ(core::FieldText(core::VERS_filename), "Tender report.txt");
  // Document and attachment number are still in the buffer from the read before, so changing the
  // version number is enough to reach version 2.
  core::SetField(core::VERS_no, 2);
  core::db_io_read(kVers, 0, 0);
  EXPECT_EQ(core::FieldText(core::VERS_checked_out), "N");
  core::ClearRecordBuffer(kAtts);
  core::SetField(core::ATTS_docintno, document);
  core::SetField(core::ATTS_no, 1);
  core::db_io_read(kAtts, 0, 0);
  EXPECT_EQ(core::FieldNumber(core::ATTS_num_versions), 3);
  core::ClearRecordBuffer(kComp);
  core::SetField(core::COMP_docintno, document);
  core::SetField(core::COMP_att_no, 1);
  core::SetField(core::COMP_ver_no, 3);
  core::SetField(core::COMP_no, 1);
  core::db_io_read(kComp, 0, 0);
  ASSERT_EQ(core::db_io_erc, 0);
  const std::string stored = core::FieldText(core::COMP_filename);
  // Opened in binary mode so that the line end is compared byte for byte: the store must keep
  // "\r\n" as it was checked in.
  std::ifstream in(StoreFile(stored), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str(), "Tender report, as amended.\r\n");
  EXPECT_NE(ReadIds(), ids_before);
  // One code each for the view, the check-out and the check-in, in that order. Closing the window
  // adds none.
  EXPECT_EQ(AuditCodes(), (std::vector<std::string>{"4I", "4L", "4M"}));
}

}  // namespace
}  // namespace brev::attachments
