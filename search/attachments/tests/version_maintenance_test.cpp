// The Version List window's maintenance use on a copy of the sample
// installation: an attachment of two stored versions, a scripted scanner and
// scripted file dialogs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QPixmap>
#include <filesystem>
#include <fstream>

#include "app/available_forms.h"
#include "app/detail_opener.h"
#include "attachments/addressee_windows.h"
#include "attachments/attachment_profile.h"
#include "attachments/attachment_context.h"
#include "attachments/attachment_list.h"
#include "attachments/component_files.h"
#include "attachments/register_attachments.h"
#include "attachments/version_control.h"
#include "attachments/version_maintenance.h"
#include "core/detail_window_values.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/network_paths.h"
#include "core/pick_values.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "details/document_details.h"
#include "details/register_details.h"
#include "imaging/image_files.h"
#include "scanner/sane_test_device.h"
#include "scanner/scanner.h"
#include "testsupport/files.h"
#include "testsupport/outside_needs.h"
#include "version_windows_fixture.h"

namespace brev::attachments {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;


// QImage leaves a new image's pixels unset, so the fill makes every page one solid colour.
imaging::Picture Page(Qt::GlobalColor colour) {
  imaging::Picture page;
  page.image = QImage(40, 30, QImage::Format_RGB32);
  page.image.fill(colour);
  return page;
}

// The records, the stored files and the scanner stand ready before a test opens the window.
// Attachment 1 of the sample's first document has versions 1 and 2, so the next version added gets
// number 3.
class VersionMaintenanceTest : public testing::VersionWindowsFixture {
 protected:
  // The base comes first: it brings the component store into reach and opens ATTS, VERS and COMP,
  // which the records below need. A failed ASSERT in it leaves only the base's own function, hence
  // the check before going on.
  void SetUp() override {
    VersionWindowsFixture::SetUp();
    if (HasFatalFailure()) return;
    RegisterAttachmentForms();
    auto scripted = std::make_unique<scanner::ScriptedScanner>();
    // The pointer is taken before the move, which leaves `scripted` empty. It is good only while
    // this scanner is the program's, so a test that sets another scanner must not use `scanner_`
    // afterwards.
    scanner_ = scripted.get();
    scanner_->SetSource("Flatbed One");
    previous_scanner_ = scanner::SetProgramScanner(std::move(scripted));
    document_ = FirstDocument();
    // FirstDocument() answers 0 when the sample has no document, and records under that number
    // would belong to nothing.
    ASSERT_NE(document_, 0);
    fs::create_directories(image_folder_ + "/00000001");
    // Each round writes one stored file, its VERS record and its single COMP record. For v = 2 the
    // file is 00000001\00000702.txt, and VERS_no and COMP_ver_no are both 2, which ties the
    // component to its version.
    for (int v : {1, 2}) {
      const std::string stored = "00000001\\0000070" + std::to_string(v) + ".txt";
      std::ofstream(StoreFile(stored)) << "version " << v;
      // The buffer belongs to the record file and outlives each call, so it is cleared before
      // every new record; otherwise fields not set here would carry the values of the round
      // before.
      core::ClearRecordBuffer(kVers);
      core::SetField(core::VERS_docintno, document_);
      core::SetField(core::VERS_att_no, int32_t{1});
      core::SetField(core::VERS_no, int32_t{v});
      core::SetField(core::VERS_description, "Version " + std::to_string(v));
      core::SetField(core::VERS_file_count, int32_t{1});
      core::db_io_add(kVers);
      // The result code is shared by all record calls, so it is checked at once, before the next
      // call replaces it.
      ASSERT_EQ(core::db_io_erc, 0);
      core::ClearRecordBuffer(kComp);
      core::SetField(core::COMP_docintno, document_);
      core::SetField(core::COMP_att_no, int32_t{1});
      core::SetField(core::COMP_ver_no, int32_t{v});
      core::SetField(core::COMP_no, int32_t{1});
      core::SetField(core::COMP_filename, stored);
      core::SetField(core::COMP_original_name, std::string("C:\\PLANS\\PLAN.TXT"));
      core::SetField(core::COMP_number1, int32_t{1});
      core::db_io_add(kComp);
      ASSERT_EQ(core::db_io_erc, 0);
    }
    core::ClearRecordBuffer(kAtts);
    core::SetField(core::ATTS_docintno, document_);
    core::SetField(core::ATTS_no, int32_t{1});
    core::SetField(core::ATTS_description, std::string("Plan"));
    // Must agree with the number of VERS records the loop has added.
    core::SetField(core::ATTS_num_versions, int32_t{2});
    core::db_io_add(kAtts);
    ASSERT_EQ(core::db_io_erc, 0);
    // The file to be added lies outside the component store, as a user's own file would.
    source_file_ = dir_.path() / "draft.txt";
    std::ofstream(source_file_) << "a new draft";
  }
  void TearDown() override {
    // The program's scanner and the flag for an automatic add are globals that outlive the
    // fixture, so both are reset here for the next test.
    scanner::SetProgramScanner(nullptr);
    AutomaticAddRequested = false;
  }

  // Opens the window on attachment 1 with the given user level and context. Level, version
  // control, context and current attachment are globals, so they are set before the form is made
  // and shown. Activation is raised explicitly and pending events are processed, so a test gets a
  // window ready for use. Each call sets the version control up again for the document.
  VersionMaintenance& Open(const std::string& level = "9", int16_t context = 1) {
    core::UserLevel = level;
    versions_.InitVersionControl(document_, false);
    AttachmentContext = context;
    CurrentAttachment = {};
    CurrentAttachment.attachment_no = 1;
    CurrentAttachment.description = "Plan";
    auto& window = dynamic_cast<VersionMaintenance&>(app::NewForm("frmVer"));
    window.Show();
    h_.Activate(window);
    h_.Process();
    return window;
  }
  // Gives the first column of the list, from the top line down. A line without a tab comes back
  // whole, since find() then answers npos and substr() takes everything.
  static std::vector<std::string> Descriptions(VersionMaintenance& window) {
    std::vector<std::string> lines;
    for (int i = 0; i < window.lstVerList->ListCount(); ++i) {
      const std::string line = window.lstVerList->List(i);
      lines.push_back(line.substr(0, line.find('\t')));
    }
    return lines;
  }

  scanner::ScriptedScanner* scanner_ = nullptr;
  std::unique_ptr<scanner::Scanner> previous_scanner_;
  int32_t document_ = 0;
  fs::path source_file_;
};

// Opens the window four times, changing one condition at a time. Each window but the last is
// unloaded first, because Open() asks for the form by the same name every time.
TEST_F(VersionMaintenanceTest, LayoutFollowsContextRightsAndScanner) {
  VersionMaintenance& full = Open("9");
  EXPECT_TRUE(full.cmdOK->Visible() && full.cmdAdd->Visible() && full.cmdDelete->Visible());
  EXPECT_TRUE(full.fraMode->Visible());
  EXPECT_EQ(full.labCurrentScanner->Caption(), "Flatbed One");
  // The frame with the choice between reading and scanning takes up height: about 4300 with it,
  // about 3700 without a scanner. The margin of 15 allows for rounding.
  EXPECT_NEAR(full.Height(), 4300, 15);
  full.Unload();

  // Level 5 may add but not delete.
  VersionMaintenance& adder = Open("5");
  EXPECT_TRUE(adder.cmdAdd->Visible());
  EXPECT_FALSE(adder.cmdDelete->Visible());
  adder.Unload();

  // With no source chosen only reading a file is left, so the choice is hidden and reading is
  // preset.
  scanner_->SetSource("");
  VersionMaintenance& no_scanner = Open("9");
  EXPECT_FALSE(no_scanner.fraMode->Visible());
  EXPECT_TRUE(no_scanner.optRead->Value());
  EXPECT_FALSE(no_scanner.mnuOptions->Enabled());
  EXPECT_NEAR(no_scanner.Height(), 3700, 15);
  no_scanner.Unload();

  // The level is still 9, so the missing buttons come from the context and not from the user's
  // rights. The combined check passes only when all three are hidden.
  VersionMaintenance& viewing = Open("9", kViewingContext);
  EXPECT_FALSE(viewing.cmdOK->Visible() || viewing.cmdAdd->Visible() || viewing.cmdDelete->Visible());
  EXPECT_FALSE(viewing.fraMode->Visible());
}

TEST_F(VersionMaintenanceTest, AddReadTakesAFileOnceAndOkCommitsIt) {
  VersionMaintenance& window = Open();
  window.optRead->SetValue(true);
  // The file must be queued before the click, since the file dialog opens and takes its answer
  // while the click is still running.
  h_.Ui().QueueFile(source_file_.string());
  h_.Click(window, "cmdAdd");
  // The newest version stands on top, and "***" marks one that is not yet committed. Its number is
  // the highest stored number plus one: 2 + 1 = 3.
  EXPECT_THAT(Descriptions(window), ElementsAre("*** Version 3", "Version 2", "Version 1"));
  EXPECT_EQ(PendingVersion.version_no, 3);
  EXPECT_EQ(PendingVersion.file_count, 1);
  EXPECT_TRUE(std::holds_alternative<core::Date>(PendingVersion.date)) << "a date value, century kept";
  // The size is taken from the disk for comparison: "a new draft" makes 11 bytes.
  EXPECT_EQ(PendingVersion.size, static_cast<int32_t>(fs::file_size(source_file_)));
  EXPECT_THAT(window.lblFName->Caption(), HasSubstr("draft.txt"));
  // The same file again: same date and time as the latest version.
  h_.Ui().QueueFile(source_file_.string());
  h_.Click(window, "cmdAdd");
  EXPECT_THAT(h_.Ui().Prompts(), ElementsAre("This version already exists."));
  EXPECT_EQ(window.lstVerList->ListCount(), 3);
  // A ZIP file is added after its warning.
  const fs::path zip = dir_.path() / "bundle.zip";
  std::ofstream(zip) << "PK";
  // A version counts as already there when its date and time equal those of the latest one. The
  // ZIP file is written moments after the draft, so it is set back an hour to keep the two apart.
  fs::last_write_time(zip, fs::last_write_time(zip) - std::chrono::hours(1));
  // Drops the message about the existing version, so that the check below sees the ZIP warning
  // alone.
  h_.Ui().ClearRecords();
  h_.Ui().QueueFile(zip.string());
  h_.Click(window, "cmdAdd");
  EXPECT_THAT(h_.Ui().Prompts(),
              ElementsAre("The specified file's format is not supported.\nYou cannot view the attachment."));
  EXPECT_EQ(window.lstVerList->ListCount(), 4);

  h_.Click(window, "cmdOK");
  EXPECT_EQ(core::DialogOkFlag, 1);
  // Area 0 is counted after OK and holds the two stored versions and the two added ones, 2 + 2 =
  // 4. Version 3 has brought its one component along.
  EXPECT_EQ(versions_.CountVersions(0, 1), 4);
  EXPECT_EQ(versions_.CountComponents(0, 1, 3), 1);
}

TEST_F(VersionMaintenanceTest, AddScanPutsThePagesInThePrivateFolder) {
  VersionMaintenance& window = Open();
  // The option stays on scanning for all three adds below. The first finds no page queued, which
  // the scripted scanner plays as a cancelled scan.
  window.optScan->SetValue(true);
  // A cancelled scan adds nothing and says nothing.
  h_.Click(window, "cmdAdd");
  EXPECT_EQ(window.lstVerList->ListCount(), 2);
  EXPECT_TRUE(h_.Ui().Prompts().empty());
  // An error mid-scan: its message, nothing added.
  scanner_->QueuePage(Page(Qt::white));
  // The error follows a good page, so this shows that pages already received do not become a
  // version when the scan breaks off. The 9 is the code that must turn up in the message.
  scanner_->QueuePageError(9);
  h_.Click(window, "cmdAdd");
  EXPECT_THAT(h_.Ui().Prompts(),
              ElementsAre("There is an error communicating with the scanner.\nError code = 9.\nPlease close Document "
                          "Maintenance and try again."));
  EXPECT_EQ(window.lstVerList->ListCount(), 2);
  // Two pages: the viewer shows them, its close accepts them.
  PageFiles.clear();
  // The page list was emptied just before, so the count of files below belongs to this scan alone.
  scanner_->QueuePage(Page(Qt::white));
  scanner_->QueuePage(Page(Qt::black));
  bool viewed = false;
  // The handler has to be in place before the click, because the viewer is modal and opens during
  // it. Unloading the viewer is what accepts the pages.
  h_.OnModal("frmViewer", [&](forms::Form& viewer) {
    viewed = true;
    viewer.Unload();
  });
  h_.Click(window, "cmdAdd");
  EXPECT_TRUE(viewed);
  EXPECT_EQ(window.PageCounter, 2);
  // An ASSERT, because the first entry is read below and must exist.
  ASSERT_EQ(PageFiles.size(), 2u);
  const std::string multi = PrivateCopyFolder() + "/multi.tif";
  EXPECT_EQ(imaging::PageCount(multi), 2);
  // PageFiles holds Windows paths, so the entry is translated before its folder is compared.
  // Single pages and the joined "multi.tif" belong in the private folder, with no joined file in
  // the program folder.
  EXPECT_EQ(fs::path(paths::ToPosix(PageFiles[0])).parent_path(), fs::path(PrivateCopyFolder()));
  EXPECT_FALSE(fs::exists(program_dir_ / "multi.tif"));
  EXPECT_EQ(window.lstVerList->ListCount(), 3);
  // The scan was added last, so its component is the last in the window's own work area.
  EXPECT_EQ(versions_.Components(window.ComponentArea()).back().file_type, kScannedImage);
}

// A file that another attachment holds already: declining to add it again
// drops the pending version; accepting adds it.
TEST_F(VersionMaintenanceTest, AFileOfAnotherAttachmentIsAddedOnlyWhenTheUserAgrees) {
  // A first window adds the file only to learn the original name the program gives it. That name
  // then goes into a record of attachment 2, so the second window meets a match without the test
  // having to build the name itself.
  VersionMaintenance& probe = Open();
  probe.optRead->SetValue(true);
  h_.Ui().QueueFile(source_file_.string());
  h_.Click(probe, "cmdAdd");
  const int16_t area = probe.ComponentArea();
  const std::string original = versions_.Components(area).back().original_name;
  ASSERT_THAT(original, HasSubstr("draft.txt"));
  // Cancelling gives up the probe's pending version, so the second window starts again from
  // versions 1 and 2.
  h_.Click(probe, "cmdCancel");
  core::ClearRecordBuffer(kAtts);
  core::SetField(core::ATTS_docintno, document_);
  core::SetField(core::ATTS_no, int32_t{2});
  core::SetField(core::ATTS_description, std::string("Drafts"));
  core::db_io_add(kAtts);
  ASSERT_EQ(core::db_io_erc, 0);
  core::ClearRecordBuffer(kComp);
  core::SetField(core::COMP_docintno, document_);
  core::SetField(core::COMP_att_no, int32_t{2});
  core::SetField(core::COMP_ver_no, int32_t{1});
  core::SetField(core::COMP_no, int32_t{1});
  core::SetField(core::COMP_filename, std::string("00000001\\00000799.txt"));
  // The record gets the name in the form used for storing, while the question further down shows
  // it through GetMappedDrive().
  core::SetField(core::COMP_original_name, StoredOriginalName(original));
  core::db_io_add(kComp);
  ASSERT_EQ(core::db_io_erc, 0);

  VersionMaintenance& window = Open();
  window.optRead->SetValue(true);
  h_.Ui().ClearRecords();
  h_.Ui().QueueFile(source_file_.string());
  // The answer is queued before the click for the same reason as the file: the question is asked
  // while the click runs.
  h_.Ui().QueueAnswer(forms::vbNo);
  h_.Click(window, "cmdAdd");
  EXPECT_THAT(h_.Ui().Prompts(), ElementsAre("This component '" + core::GetMappedDrive(original) +
                                             "'\ris already part of another attachment (Drafts).\rDo you want to "
                                             "add it again ?"));
  EXPECT_THAT(Descriptions(window), ElementsAre("Version 2", "Version 1"));
  // Looks at the work area and not only at the list: the version and its component must both be
  // gone, or a later OK could still commit them.
  EXPECT_EQ(versions_.CountVersions(window.VersionArea(), 1), 2) << "the pending version is dropped";
  EXPECT_EQ(versions_.CountComponents(window.ComponentArea(), 1, 3), 0);

  // The refused file can be offered again at once. It meets the question again and not the message
  // about an existing version, and it takes number 3 once more.
  h_.Ui().QueueFile(source_file_.string());
  h_.Ui().QueueAnswer(forms::vbYes);
  h_.Click(window, "cmdAdd");
  EXPECT_THAT(Descriptions(window), ElementsAre("*** Version 3", "Version 2", "Version 1"));
  EXPECT_EQ(versions_.CountComponents(window.ComponentArea(), 1, 3), 1);
}

// A failed scan leaves its code and the scanner's text behind, and the source selection reports
// them afterwards.
TEST_F(VersionMaintenanceTest, SelectSourceAfterAFailedScanAddsTheScannersText) {
  VersionMaintenance& window = Open();
  window.optScan->SetValue(true);
  struct Case {
    const char* text;
    const char* shown;
  };
  // The text follows the code with nothing put between them. "Bummer!" is cut off but the blank
  // after it stays, giving "Error code = 9. The feeder is jammed"; other text is kept whole, as in
  // "Error code = 9.Error during device I/O"; an empty text adds nothing.
  for (const Case& c : {Case{"Bummer! The feeder is jammed", " The feeder is jammed"},
                        Case{"Error during device I/O", "Error during device I/O"}, Case{"", ""}}) {
    scanner_->QueuePageError(9);
    scanner_->SetErrorText(c.text);
    h_.Click(window, "cmdAdd");
    // Removes the message of the scan itself, which is worded differently from the one expected
    // after the selection.
    h_.Ui().ClearRecords();
    // The counter runs on through the rounds, so its value before the menu click is kept and one
    // more is expected.
    const int selections = scanner_->Selections();
    window.mnuOptions->Click.Raise();
    EXPECT_EQ(scanner_->Selections(), selections + 1);
    EXPECT_THAT(h_.Ui().Prompts(), ElementsAre("There is an error comunicating with scanner.\nError code = 9." +
                                               std::string(c.shown) +
                                               "\nPlease close Document Maintenance and try again."))
        << c.text;
  }
  // After a good scan the selection says nothing.
  scanner_->QueuePage(Page(Qt::white));
  // The viewer opens after a successful scan and has to be closed, or the click could not finish.
  // The good scan also clears the error left by the last round.
  h_.OnModal("frmViewer", [](forms::Form& viewer) { viewer.Unload(); });
  h_.Click(window, "cmdAdd");
  h_.Ui().ClearRecords();
  window.mnuOptions->Click.Raise();
  EXPECT_TRUE(h_.Ui().Prompts().empty());
}

// Calls the viewer control directly with one file for each outcome and checks which message the
// window makes of the event it raises.
TEST_F(VersionMaintenanceTest, TheImagingViewersEventsAreReported) {
  VersionMaintenance& window = Open();
  QImage picture(8, 6, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  ASSERT_TRUE(picture.save(QString::fromStdString((dir_ / "good.png").string())));
  testsupport::WriteFileBytes(dir_ / "notes.txt", "no picture");
  // The length is given because the text contains zero bytes: 8 bytes of header and 7 of "garbage"
  // make 15. Without it the view would end after "II*".
  testsupport::WriteFileBytes(dir_ / "torn.tif", std::string_view("II*\0\x08\0\0\0garbage", 15));
  // A folder exists but cannot be read as a file, which sets this case apart from the missing one.
  fs::create_directory(dir_ / "folder");
  struct Case {
    const char* file;
    const char* message;  // "" when nothing is shown
  };
  for (const Case& c : {Case{"good.png", ""}, Case{"missing.tif", "File not found"},
                        Case{"folder", "Cannot view this file"}, Case{"notes.txt", "This file format is not supported"},
                        Case{"torn.tif", "Error in Viewer: The picture in torn.tif is damaged and cannot be shown."}}) {
    // Every case starts with no recorded prompts, so a message can only come from the file just
    // shown.
    h_.Ui().ClearRecords();
    window.MHView1->ShowFile((dir_ / c.file).string());
    if (*c.message)
      EXPECT_THAT(h_.Ui().Prompts(), ElementsAre(c.message)) << c.file;
    else
      EXPECT_TRUE(h_.Ui().Prompts().empty()) << c.file;
  }
}

// The program's scanner over SANE's own test device: its feeder holds ten
// pages, every one arrives and "multi.tif" holds them all.
TEST_F(VersionMaintenanceTest, PagesFromSanesTestDeviceBecomeTheScannedVersion) {
  scanner::testing::SaneTestDevice device;
  // This takes the place of the scripted scanner from SetUp(), so the pages below come through
  // SANE and `scanner_` is not used in this test.
  scanner::SetProgramScanner(scanner::MakeSaneScanner());
  BREV_SANE_TEST_DEVICE_LISTED(scanner::ProgramScanner());
  VersionMaintenance& window = Open();
  EXPECT_TRUE(window.fraMode->Visible());
  EXPECT_EQ(window.labCurrentScanner->Caption(), "Default Twain device");
  window.optScan->SetValue(true);
  PageFiles.clear();
  bool viewed = false;
  h_.OnModal("frmViewer", [&](forms::Form& viewer) {
    viewed = true;
    viewer.Unload();
  });
  h_.Click(window, "cmdAdd");
  EXPECT_TRUE(h_.Ui().Prompts().empty());
  EXPECT_TRUE(viewed);
  EXPECT_EQ(scanner::ProgramScanner().SourceName(0), "test:0");
  EXPECT_EQ(window.PageCounter, 10);
  EXPECT_EQ(PageFiles.size(), 10u);
  const std::string multi = PrivateCopyFolder() + "/multi.tif";
  // An ASSERT, since the tenth page is read next. Pages are counted from 0, so it has index 9.
  ASSERT_EQ(imaging::PageCount(multi), 10);
  imaging::Picture last;
  ASSERT_TRUE(imaging::ReadPicture(multi, last, 9));
  // 80 by 100 mm at the window's 100 dpi; the test picture is solid black.
  EXPECT_NEAR(last.image.width(), 315, 2);
  // At 25.4 mm to the inch, 80 mm make 80 / 25.4 * 100 = 315 pixels and 100 mm make 394. Two
  // pixels either way allow for rounding in the device.
  EXPECT_NEAR(last.image.height(), 394, 2);
  EXPECT_EQ(qGray(last.image.pixel(10, 10)), 0);
  EXPECT_EQ(window.lstVerList->ListCount(), 3);
  const ComponentEntry& added = versions_.Components(window.ComponentArea()).back();
  EXPECT_EQ(added.file_type, kScannedImage);
  // The component's original name leads to the joined file, so all ten pages went into one version
  // with one component.
  EXPECT_EQ(imaging::PageCount(paths::ToPosix(added.original_name)), 10);
}

TEST_F(VersionMaintenanceTest, AJammedSaneDeviceGivesItsCodeAndText) {
  // The extra configuration line makes the test device answer reads with a jam. SANE numbers that
  // status 6, which is the code expected in both messages.
  scanner::testing::SaneTestDevice device(1, "read-status-code \"SANE_STATUS_JAMMED\"\n");
  scanner::SetProgramScanner(scanner::MakeSaneScanner());
  BREV_SANE_TEST_DEVICE_LISTED(scanner::ProgramScanner());
  VersionMaintenance& window = Open();
  window.optScan->SetValue(true);
  h_.Click(window, "cmdAdd");
  EXPECT_THAT(h_.Ui().Prompts(), ElementsAre("There is an error communicating with the scanner.\nError code = 6.\n"
                                             "Please close Document Maintenance and try again."));
  EXPECT_EQ(window.lstVerList->ListCount(), 2);
  h_.Ui().ClearRecords();
  // The selection adds SANE's own text for the status directly after the code, with no blank
  // between.
  window.mnuOptions->Click.Raise();
  EXPECT_THAT(h_.Ui().Prompts(), ElementsAre("There is an error comunicating with scanner.\nError code = 6.Document "
                                             "feeder jammed\nPlease close Document Maintenance and try again."));
}

TEST_F(VersionMaintenanceTest, DeleteAsksForOneOrManyAndFollowsTheLevel) {
  VersionMaintenance& window = Open("6");
  window.lstVerList->SetListIndex(0);
  // Setting the index does not stand in for the user's click here, so the event that updates the
  // buttons is raised by hand.
  window.lstVerList->Click.Raise();
  EXPECT_FALSE(window.cmdDelete->Enabled()) << "a stored version needs level 9";
  window.Unload();

  VersionMaintenance& admin = Open("9");
  h_.Ui().QueueFile(source_file_.string());
  admin.optRead->SetValue(true);
  h_.Click(admin, "cmdAdd");
  ASSERT_EQ(admin.lstVerList->ListCount(), 3);
  h_.Ui().ClearRecords();
  // Selects the pending version together with both stored ones; for more than one the question
  // names the number.
  for (int i = 0; i < 3; ++i) admin.lstVerList->SetSelected(i, true);
  h_.Ui().QueueAnswer(forms::vbNo);
  h_.Click(admin, "cmdDelete");
  EXPECT_THAT(h_.Ui().Prompts(),
              ElementsAre("You have selected 3 versions. Are you sure you want to delete them all?"));
  EXPECT_EQ(admin.lstVerList->ListCount(), 3);
  // The selection survives the refusal, so the other two lines are cleared as well as the top one
  // set. Only the pending version 3 is left selected, and the question changes to its wording for
  // one.
  for (int i = 0; i < 3; ++i) admin.lstVerList->SetSelected(i, i == 0);
  h_.Ui().QueueAnswer(forms::vbYes);
  h_.Click(admin, "cmdDelete");
  // Only the last prompt is compared, since the refused question is still on record.
  EXPECT_EQ(h_.Ui().Prompts().back(), "Are you sure you want to delete the selected version?");
  EXPECT_EQ(admin.lstVerList->ListCount(), 2);
  // Only the two stored versions remain, which level 9 may delete.
  for (int i = 0; i < 2; ++i) admin.lstVerList->SetSelected(i, true);
  h_.Ui().QueueAnswer(forms::vbYes);
  h_.Click(admin, "cmdDelete");
  EXPECT_EQ(admin.lstVerList->ListCount(), 0);
  // With the list empty, scanning and the choice of a source are open to the user.
  EXPECT_TRUE(admin.optScan->Enabled());
  EXPECT_TRUE(admin.mnuOptions->Enabled());
}

// The attachment list uses the version window to add a new attachment: it opens the window very
// small, and activation alone starts the add, with no click on its Add button.
TEST_F(VersionMaintenanceTest, TheAttachmentListsAddRunsAHiddenAdd) {
  core::UserLevel = "9";
  versions_.InitVersionControl(document_, false);
  core::AttachmentAccessMode = 1;
  auto& list = dynamic_cast<frmAttMaint&>(app::LoadForm("frmAttMaint"));
  list.Show();
  h_.Activate(list);
  h_.Ui().QueueFile(source_file_.string());
  bool hidden = false;
  // Reading is chosen before the activation, because the activation runs the add and takes the
  // queued file. The size is noted first, while the window is still as the list opened it.
  h_.OnModal("frmVer", [&](forms::Form& form) {
    auto& window = dynamic_cast<VersionMaintenance&>(form);
    hidden = window.Width() == 390 && window.Height() == 930;
    window.optRead->SetValue(true);
    h_.Activate(window);
  });
  h_.Click(list, "cmdAdd");
  EXPECT_TRUE(hidden);
  // The request must be used up by the add; left set, it would start another one in the next
  // version window.
  EXPECT_FALSE(AutomaticAddRequested);
  ASSERT_EQ(list.lstAttList->ListCount(), 2);
  // Attachment 1 is stored already, so the new one becomes number 2 and carries the mark of an
  // uncommitted entry.
  EXPECT_EQ(list.lstAttList->List(1), "*** Attachment 2\t\t1");
  EXPECT_TRUE(list.cmdOK->Enabled());
}

}  // namespace
}  // namespace brev::attachments

namespace brev::attachments {
namespace {

// From the document window: Attach Doc, the list, Details, Addressee, and
// Versions, as a user of the sample goes.
TEST_F(VersionMaintenanceTest, TheDocumentWindowReachesTheListProfileAddresseesAndVersions) {
  details::RegisterDetailWindows();
  core::ClearRecordBuffer(kDocs);
  core::SetField(core::DOCS_internal_no, document_);
  // The last argument is 1 on the two reads in this test that lead to a rewrite or a delete, and 0
  // on the plain reads.
  core::db_io_read(kDocs, 1, 1);
  ASSERT_EQ(core::db_io_erc, 0);
  core::SetField(core::DOCS_attachment_count, int32_t{1});
  core::db_io_rewrite(kDocs);
  core::ClearRecordBuffer(kAtts);
  core::SetField(core::ATTS_docintno, document_);
  core::SetField(core::ATTS_no, int32_t{1});
  core::db_io_read(kAtts, 0, 0);
  // The addressee text lies in an EXT record of type "T" that is found by the bookmark of the ATTS
  // record, so that record is read first.
  int32_t bookmark = 0;
  core::db_io_get_bookmark(kAtts, bookmark);
  core::ClearRecordBuffer(kExt);
  core::SetField(core::EXT_type, std::string("T"));
  core::SetField(core::EXT_internal_no, bookmark);
  core::db_io_read(kExt, 0, 1);
  // The sample may already hold a text under this bookmark. It is removed so that the one added
  // below is the only one; when the read finds none there is nothing to delete.
  if (core::db_io_erc == 0) core::db_io_delete(kExt);
  core::ClearRecordBuffer(kExt);
  core::SetField(core::EXT_type, std::string("T"));
  core::SetField(core::EXT_internal_no, bookmark);
  core::SetField(core::EXT_memo1, std::string("Anna Berg"));
  core::db_io_add(kExt);
  ASSERT_EQ(core::db_io_erc, 0);

  // Reads the document anew after the rewrite, so the buffer holds the current record when its
  // field is tested and the window is opened.
  core::ClearRecordBuffer(kDocs);
  core::SetField(core::DOCS_internal_no, document_);
  core::db_io_read(kDocs, 1, 0);
  const bool attached = core::FieldText(core::DOCS_on_file) == "Y";
  forms::Form* opened = app::OpenDetailWindow(attached ? "Attached Document" : "Loose Document",
                                              attached ? "ADV0" : "DocFrm", core::MainConnection);
  ASSERT_NE(opened, nullptr);
  h_.Process();
  auto& window = dynamic_cast<details::DocumentDetails&>(*opened);
  ASSERT_TRUE(window.Attach->Enabled());

  // Collects what each window shows in the order they open. The handlers nest: the list opens the
  // profile, the profile opens the addressee, and after both have closed the list opens the
  // versions.
  std::vector<std::string> seen;
  h_.OnModal("frmAddressee", [&](forms::Form& form) {
    seen.push_back("addressee " + dynamic_cast<frmAddressee&>(form).box.txtAddress[0]->Text());
    h_.Click(form, "cmdCancel");
  });
  h_.OnModal("frmAttachment", [&](forms::Form& form) {
    // Noted before the Addressee click, which runs the addressee's handler to its end before
    // returning; that is why the profile comes first in the list.
    seen.push_back("profile " + dynamic_cast<frmAttachment&>(form).txtDescription->Text());
    form.Window()->grab().save(QString::fromStdString((previous_dir_ / "frmattachment.png").string()));
    h_.Click(form, "cmdAddressee");
    h_.Click(form, "cmdClose");
  });
  h_.OnModal("frmVer", [&](forms::Form& form) {
    h_.Activate(form);
    auto& versions = dynamic_cast<VersionMaintenance&>(form);
    seen.push_back("versions " + std::to_string(versions.lstVerList->ListCount()));
    seen.push_back(versions.cmdAdd->Visible() ? "with Add" : "viewing");
    h_.Click(form, "cmdCancel");
  });
  h_.OnModal("frmAttMaint", [&](forms::Form& form) {
    h_.Activate(form);
    auto& list = dynamic_cast<frmAttMaint&>(form);
    seen.push_back(list.cmdModify->Caption());
    form.Window()->grab().save(QString::fromStdString((previous_dir_ / "frmattmaint.png").string()));
    h_.Click(form, "cmdModify");
    h_.Click(form, "cmdVersions");
    h_.Click(form, "cmdCancel");
  });
  // All four handlers are registered by now. This one click runs the whole chain and returns only
  // after the attachment list has been cancelled.
  h_.Click(window, window.Attach->Name());
  EXPECT_THAT(seen, ElementsAre("&Details", "profile Plan", "addressee Anna Berg", "versions 2", "viewing"));
  // No modal window may have opened without a handler waiting for it.
  EXPECT_TRUE(h_.UnansweredModals().empty());
  EXPECT_EQ(versions_.EntryCount(kAttachmentTable, 0), 0) << "the opener empties the work areas";
}

}  // namespace
}  // namespace brev::attachments
