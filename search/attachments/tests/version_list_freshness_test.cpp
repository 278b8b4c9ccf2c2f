// The Version List while another workstation works on the same attachment:
// what it lists, checks out and checks in is what VERS and COMP hold when it
// opens and when it acts, not what they held when the document was loaded.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "app/available_forms.h"
#include "attachments/attachment_list.h"
#include "core/configuration.h"
#include "core/detail_window_values.h"
#include "core/dictionary_fields.h"
#include "forms/scripted_ui_services.h"
#include "forms/ui_services.h"
#include "version_list_fixture.h"

namespace brev::attachments {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using namespace testing;

// Scripted answers, and a step of another workstation while the save dialog
// is open: between the list being shown and the window's own write.
class RacingUi : public forms::ScriptedUiServices {
 public:
  std::function<void()> while_saving;
  std::optional<std::string> ShowSave(const forms::FileDialogRequest& request) override {
    if (auto step = std::exchange(while_saving, {})) step();
    return ScriptedUiServices::ShowSave(request);
  }
};

class VersionListFreshness : public VersionListTest {
 protected:
  void SetUp() override {
    VersionListTest::SetUp();
    core::SetDefaultCodeSwitches();  // no right over other users' check-outs
    copy_ = (dir_.path() / "Plan.txt").string();
  }
  void TearDown() override {
    if (racing_) forms::SetUiServices(std::move(harness_ui_));
    SetLatestOnly(false);
    VersionListTest::TearDown();
  }

  // Another workstation's check-in of a new version of the plan.
  void CheckInElsewhere(int16_t version, const std::string& text) {
    const std::string name = "000005" + std::to_string(10 + version) + ".txt";
    std::ofstream(image_folder_ + "/00000001/" + name) << text;
    AddVersion(kPlan, version, "120000", "", "");
    AddComponent(kPlan, version, "00000001\\" + name, "C:\\Documents\\Plan.txt", 1, "", "");
  }
  void SetLatestOnly(bool on) {
    core::ClearRecordBuffer(kConf);
    core::SetField(core::CONF_key, std::string("C00"));
    core::db_io_read(kConf, 0, 1);
    ASSERT_EQ(core::db_io_erc, 0);
    core::SetField(core::CONF_version_switch, std::string(on ? "Y" : "N"));
    core::db_io_rewrite(kConf);
    ASSERT_EQ(core::db_io_erc, 0);
  }
  // The messages and dialogs from here on go through `Racing()`.
  RacingUi& Racing() {
    if (!racing_) {
      auto ui = std::make_unique<RacingUi>();
      racing_ = ui.get();
      harness_ui_ = forms::SetUiServices(std::move(ui));
    }
    return *racing_;
  }
  int LineOf(VersionList& list, int16_t version) {
    for (int line = 0; line < list.lstVerList->ListCount(); ++line)
      if (list.lstVerList->ItemData(line) == version) return line;
    return -1;
  }

  std::string copy_;
  RacingUi* racing_ = nullptr;
  std::unique_ptr<forms::UiServices> harness_ui_;
};

// The attachment list stays open while another workstation checks in a
// fourth version and checks the first out; the Version List opened from it
// afterwards lists both, and the attachment list counts four.
TEST_F(VersionListFreshness, AVersionListOpenedFromAnAttachmentListThatStayedOpenListsTheStoredVersions) {
  core::AttachmentAccessMode = kViewingContext;
  versions_.InitVersionControl(document_, true);
  auto& attachments = dynamic_cast<frmAttMaint&>(app::LoadForm("frmAttMaint"));
  h_.Activate(attachments);
  CheckInElsewhere(4, "fourth draft");
  SetCheckedOutOnFile(kPlan, 1, "CLERK");

  std::vector<std::string> lines;
  h_.OnModal("frmVer", [&](forms::Form& form) {
    lines = Lines(dynamic_cast<VersionList&>(form));
    form.Unload();
  });
  int plan_line = -1;
  for (int line = 0; line < attachments.lstAttList->ListCount(); ++line)
    if (attachments.lstAttList->ItemData(line) == kPlan) plan_line = line;
  ASSERT_GE(plan_line, 0);
  attachments.lstAttList->SetListIndex(plan_line);
  h_.Click(attachments, "cmdVersions");
  ASSERT_EQ(lines.size(), 4u) << ::testing::PrintToString(lines);
  EXPECT_THAT(lines[0], StartsWith("*** Version 4\t\t\t"));
  EXPECT_THAT(lines[3], StartsWith("*** Version 1\tCLERK\t"));
  EXPECT_THAT(attachments.lstAttList->List(plan_line), ::testing::EndsWith("\t4"));
  attachments.Unload();
}

// Another workstation checks the free first version out before the click,
// or while the save dialog is open: the user hears only that, and the file
// already at the chosen place stays as it was.
TEST_F(VersionListFreshness, ACheckOutTakenElsewhereFirstIsRefusedWithOnlyTheTrueMessage) {
  for (const bool during_dialog : {true, false}) {
    SCOPED_TRACE(during_dialog ? "while the dialog is open" : "before the click");
    SetCheckedOutOnFile(kPlan, 1, "");
    std::ofstream(copy_, std::ios::trunc) << "the user's own notes";
    auto& list = Open(kPlan);
    Select(list, LineOf(list, 1));
    RacingUi& ui = Racing();
    ui.ClearRecords();
    if (during_dialog)
      ui.while_saving = [&] { SetCheckedOutOnFile(kPlan, 1, "CLERK"); };
    else
      SetCheckedOutOnFile(kPlan, 1, "CLERK");
    ui.QueueFile(copy_);
    h_.Click(list, "cmdCheckOut");
    EXPECT_THAT(ui.Prompts(), ElementsAre("This version is checked out by CLERK."));
    EXPECT_EQ(Slurp(copy_), "the user's own notes");
    EXPECT_EQ(VersionOnFile(kPlan, 1).at("by"), "CLERK");
    EXPECT_THAT(list.lstVerList->List(LineOf(list, 1)), HasSubstr("\tCLERK\t"));
    EXPECT_FALSE(list.cmdCheckOut->Enabled());
    EXPECT_TRUE(AuditCodes().empty());
    list.Unload();
  }
}

// OTHER has the second version checked out when another workstation checks
// in a fourth. OTHER's check-in of the second is asked about (the office
// lets older versions be checked out) or refused (only the newest may be);
// whatever is not checked in leaves the newest version the colleague's, the
// check-out as it was and OTHER's file in place.
TEST_F(VersionListFreshness, ACheckInOverANewerVersionIsAskedAboutOrRefused) {
  struct Case {
    const char* what;
    bool latest_only;
    int answer;  // to the question; 0 when none is asked
    bool checked_in;
  } cases[] = {
      {"asked, answered No", false, forms::vbNo, false},
      {"asked, answered Yes", false, forms::vbYes, true},
      {"only the newest may be checked in", true, 0, false},
  };
  core::UserId = "OTHER";
  const fs::path changed = dir_.path() / "work" / "Plan.txt";
  fs::create_directories(changed.parent_path());
  int16_t newest = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetLatestOnly(c.latest_only);
    auto& list = Open(kPlan);
    Select(list, LineOf(list, 2));  // checked out by OTHER
    CheckInElsewhere(++newest, "the colleague's version");
    std::ofstream(changed, std::ios::trunc) << "OTHER's changes";
    RacingUi& ui = Racing();
    ui.ClearRecords();
    ui.QueueFile(changed.string());
    if (c.answer != 0) ui.QueueAnswer(c.answer);
    h_.Click(list, "cmdCheckIn");
    ASSERT_EQ(ui.Prompts().size(), 1u) << ::testing::PrintToString(ui.Prompts());
    EXPECT_THAT(ui.Prompts()[0], HasSubstr("Version " + std::to_string(newest) +
                                           " is newer than version 2, from which 'Plan.txt' was checked out."));
    EXPECT_EQ(ui.MessageBoxes()[0].buttons & forms::vbYesNo, c.answer != 0 ? forms::vbYesNo : 0);
    EXPECT_EQ(Slurp(changed.string()), "OTHER's changes");
    EXPECT_NE(LineOf(list, newest), -1) << "the list shows the colleague's version";
    if (c.checked_in) {
      ++newest;
      EXPECT_EQ(VersionOnFile(kPlan, newest).at("description"), "*** Version " + std::to_string(newest));
      EXPECT_EQ(VersionOnFile(kPlan, 2).at("out"), "N");
      EXPECT_EQ(AuditCodes().back(), "4M");
      list.Unload();
      SetCheckedOutOnFile(kPlan, 2, "OTHER");
      continue;
    }
    EXPECT_TRUE(VersionOnFile(kPlan, newest + 1).empty());
    EXPECT_EQ(VersionOnFile(kPlan, 2).at("by"), "OTHER");
    EXPECT_TRUE(list.cmdCheckIn->Enabled());
    list.Unload();
  }
}

// The window's own writes read back as what it shows: a check-out, its
// cancel, a check-in and a check-out of the new version follow one another
// without a word about other workstations.
TEST_F(VersionListFreshness, TheWindowsOwnWritesAreNotTakenForAnotherWorkstations) {
  std::ofstream(image_folder_ + "/00000001/00000503.txt") << "third draft";
  auto& list = Open(kPlan);
  Select(list, LineOf(list, 3));
  fs::remove(copy_);
  h_.Ui().QueueFile(copy_);
  h_.Click(list, "cmdCheckOut");
  h_.Click(list, "cmdUndo");
  h_.Ui().QueueFile(copy_);
  h_.Click(list, "cmdCheckOut");
  std::ofstream(copy_, std::ios::trunc) << "the changed plan";
  h_.Ui().QueueFile(copy_);
  h_.Click(list, "cmdCheckIn");
  Select(list, LineOf(list, 4));
  const std::string second = (dir_.path() / "again" / "Plan.txt").string();
  fs::create_directories(fs::path(second).parent_path());
  h_.Ui().QueueFile(second);
  h_.Click(list, "cmdCheckOut");
  EXPECT_THAT(h_.Ui().Prompts(),
              ElementsAre("File has been successfully checked out.", "File has been successfully checked out.",
                          "File has been successfully checked out."));
  EXPECT_EQ(VersionOnFile(kPlan, 4).at("by"), "ADMIN");
  EXPECT_EQ(Slurp(second), "the changed plan");
  EXPECT_EQ(VersionOnFile(kPlan, 3).at("out"), "N");
  EXPECT_EQ(AuditCodes(), (std::vector<std::string>{"4L", "4P", "4L", "4M", "4L"}));
}

// What a refresh must not undo: a reload asked for here (the entry's stored
// name in network form) and a change a window has not written back; what it
// must do: drop a version another workstation deleted, from every area.
TEST_F(VersionListFreshness, ARefreshKeepsWhatOnlyTheWindowsHold) {
  auto& list = Open(kArchived);
  const auto reload_statuses = [&] {
    std::vector<std::string> statuses;
    for (int16_t area = 0; area <= list.ComponentArea(); ++area)
      statuses.push_back(versions_.Components(area)[versions_.FindComponentEntry(area, kArchived, 1)].reload_status);
    return statuses;
  };
  Select(list, 0);
  h_.Ui().QueueAnswer(forms::vbOK);
  h_.Click(list, "cmdView");  // asks for the reload
  const std::string requested_name =
      versions_.Components(0)[versions_.FindComponentEntry(0, kArchived, 1)].stored_name;
  EXPECT_FALSE(versions_.RefreshAttachmentRows(kArchived));
  EXPECT_EQ(reload_statuses(), std::vector<std::string>(static_cast<size_t>(list.ComponentArea() + 1), "R"));
  EXPECT_EQ(versions_.Components(0)[versions_.FindComponentEntry(0, kArchived, 1)].stored_name, requested_name);
  list.Unload();

  auto& plan = Open(kPlan);
  core::ClearRecordBuffer(kComp);
  core::SetField(core::COMP_docintno, document_);
  core::SetField(core::COMP_att_no, static_cast<int32_t>(kPlan));
  core::SetField(core::COMP_ver_no, 1);
  core::SetField(core::COMP_no, 1);
  core::db_io_read(kComp, 0, 1);
  core::db_io_delete(kComp);
  core::ClearRecordBuffer(kVers);
  core::SetField(core::VERS_docintno, document_);
  core::SetField(core::VERS_att_no, static_cast<int32_t>(kPlan));
  core::SetField(core::VERS_no, 1);
  core::db_io_read(kVers, 0, 1);
  core::db_io_delete(kVers);
  ASSERT_EQ(core::db_io_erc, 0);
  CheckInElsewhere(4, "fourth draft");
  VersionEntry unwritten;
  unwritten.attachment_no = kPlan;
  versions_.AddVersionEntry(plan.VersionArea(), unwritten);
  EXPECT_FALSE(versions_.RefreshAttachmentRows(kPlan)) << "a window's change not written back";
  EXPECT_EQ(versions_.FindVersionEntry(0, kPlan, 4), -1);
  EXPECT_GE(versions_.FindVersionEntry(0, kPlan, 1), 0);
  EXPECT_EQ(versions_.DeleteVersionEntry(plan.VersionArea(), kPlan, unwritten.version_no), 2);
  EXPECT_TRUE(versions_.RefreshAttachmentRows(kPlan));
  for (int16_t area = 0; area <= plan.VersionArea(); ++area) {
    EXPECT_EQ(versions_.FindVersionEntry(area, kPlan, 1), -1) << area;
    EXPECT_EQ(versions_.FindComponentEntry(area, kPlan, 1), -1) << area;
    EXPECT_GE(versions_.FindVersionEntry(area, kPlan, 4), 0) << area;
    EXPECT_GE(versions_.FindComponentEntry(area, kPlan, 4), 0) << area;
  }
}

}  // namespace
}  // namespace brev::attachments
