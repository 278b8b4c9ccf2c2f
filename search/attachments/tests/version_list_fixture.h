// The Version List's test fixture: a copy of the sample installation with an
// attachment of three versions (the second checked out by another user, the
// third's stored file missing) and an attachment whose component was moved to
// archive storage; the list opened as the attachment-name list opens it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "attachments/attachment_context.h"
#include "attachments/register_attachments.h"
#include "attachments/version_control.h"
#include "attachments/version_list.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "forms/forms_collection.h"
#include "process/process.h"
#include "version_windows_fixture.h"

namespace brev::attachments::testing {

namespace fs = std::filesystem;

// Writes the records and files that the Version List's tests work on and opens the list over them.
// SetUp adds the attachment, version and component rows under the first document's number; Open
// then makes one attachment current and loads the list. Tests act through Select and see the
// outcome in Lines, in the records (VersionOnFile, AuditCodes) and in opened_. The record helpers
// all work through one buffer per record file, so each clears it before setting fields, or values
// from the previous record would be carried along.
inline constexpr int16_t kPlan = 5, kArchived = 6;

// The audit codes written so far, in record order.
inline std::vector<std::string> AuditCodes() {
  std::vector<std::string> codes;
  for (int32_t record = 1;; ++record) {
    // The read gets a copy, so it cannot disturb the loop's own counter. The loop has no other end
    // than the first failing read, which also means that a gap in the record numbers would cut the
    // list short.
    int32_t at = record;
    core::db_io_readrec(kAud, at, 0);
    if (core::db_io_erc != 0) break;
    codes.push_back(core::FieldText(core::AUD_category) + core::FieldText(core::AUD_action));
  }
  // The failing read that ends the loop leaves its error code behind; it is cleared so that a
  // later check of db_io_erc does not see it.
  core::db_io_erc = 0;
  return codes;
}

// Gives the tests the window's own steps.
class TestedList : public VersionList {
 public:
  using VersionList::ShowSelectedVersion;
};

class VersionListTest : public testing::VersionWindowsFixture {
 protected:
  void SetUp() override {
    VersionWindowsFixture::SetUp();
    if (HasFatalFailure()) return;
    RegisterAttachmentForms();
    // The recorder holds a pointer to this fixture, so TearDown has to take it out before the
    // fixture is destroyed.
    process::SetShellOpenRecorder([this](const std::string& path) { opened_.push_back(path); });
    document_ = FirstDocument();
    ASSERT_NE(document_, 0);
    fs::create_directories(image_folder_ + "/00000001");
    std::ofstream(image_folder_ + "/00000001/00000501.txt") << "first draft";
    std::ofstream(image_folder_ + "/00000001/00000502.txt") << "second draft, longer";
    original_ = (dir_.path() / "Plan.txt").string();
    std::ofstream(original_) << "the user's own copy";
    AddAttachment(kPlan, "Plan", 3);
    AddVersion(kPlan, 1, "093015", "", "");
    // A name in the fourth argument makes the version checked out. It differs from the user ADMIN
    // set at the end, so for that user somebody else holds version 2.
    AddVersion(kPlan, 2, "101500", "OTHER", "C:\\Temp\\Plan.txt", 1234567);
    AddVersion(kPlan, 3, "111500", "", "");
    AddComponent(kPlan, 1, "00000001\\00000501.txt", "C:\\Documents\\Plan.txt", 1, "", "");
    AddComponent(kPlan, 2, "00000001\\00000502.txt", "C:\\Documents\\Plan.txt", 1, "", "");
    // No file is written for 00000503.txt, but the original name leads to a real file in the
    // test's folder. A test can therefore tell the missing stored file from the user's own copy,
    // which exists.
    AddComponent(kPlan, 3, "00000001\\00000503.txt", paths::ToWindows(original_), 1, "", "");
    AddAttachment(kArchived, "Archived", 1);
    AddVersion(kArchived, 1, "080000", "", "");
    AddComponent(kArchived, 1, "00000001\\00000601.PDF", "C:\\Documents\\Old.PDF", 38, "U", "SHELF-0012");
    WriteIds("00000009");
    core::UserId = "ADMIN";
  }
  void TearDown() override { process::SetShellOpenRecorder({}); }

  void AddAttachment(int16_t number, const std::string& name, int versions) {
    core::ClearRecordBuffer(kAtts);
    core::SetField(core::ATTS_docintno, document_);
    core::SetField(core::ATTS_no, static_cast<int32_t>(number));
    core::SetField(core::ATTS_description, name);
    core::SetField(core::ATTS_num_versions, versions);
    core::SetField(core::ATTS_sec, 0);
    core::db_io_add(kAtts);
    ASSERT_EQ(core::db_io_erc, 0);
  }
  // An empty `by` means not checked out: it gives the flag "N" and leaves the checkout date as the
  // cleared buffer has it. The default size of 11 is the length of "first draft", the stored file
  // of version 1.
  void AddVersion(int16_t attachment, int16_t number, const std::string& time, const std::string& by,
                  const std::string& path, int32_t size = 11) {
    core::ClearRecordBuffer(kVers);
    core::SetField(core::VERS_docintno, document_);
    core::SetField(core::VERS_att_no, static_cast<int32_t>(attachment));
    core::SetField(core::VERS_no, static_cast<int32_t>(number));
    core::SetField(core::VERS_description, "*** Version " + std::to_string(number));
    // The version number doubles as the day, so version 2 is dated 2 March 2026 and higher
    // versions are later. It has to stay within 1 to 31.
    core::SetField(core::VERS_date, core::Date{2026, 3, number});
    core::SetField(core::VERS_time, time);
    core::SetField(core::VERS_size, size);
    core::SetField(core::VERS_file_count, 1);
    core::SetField(core::VERS_checked_out, std::string(by.empty() ? "N" : "Y"));
    core::SetField(core::VERS_checked_out_by, by);
    if (!by.empty()) core::SetField(core::VERS_checkout_date, core::Date{2026, 4, 1});
    core::SetField(core::VERS_checkout_path, path);
    core::db_io_add(kVers);
    ASSERT_EQ(core::db_io_erc, 0);
  }
  void AddComponent(int16_t attachment, int16_t version, const std::string& stored, const std::string& original,
                    int type, const std::string& reload, const std::string& location) {
    core::ClearRecordBuffer(kComp);
    core::SetField(core::COMP_docintno, document_);
    core::SetField(core::COMP_att_no, static_cast<int32_t>(attachment));
    core::SetField(core::COMP_ver_no, static_cast<int32_t>(version));
    // The component number is fixed at 1, so each version gets a single component here.
    core::SetField(core::COMP_no, 1);
    core::SetField(core::COMP_filename, stored);
    core::SetField(core::COMP_original_name, original);
    core::SetField(core::COMP_number1, type);
    core::SetField(core::COMP_number2, 1);
    core::SetField(core::COMP_archive_location, location);
    core::SetField(core::COMP_reload_state, reload);
    core::db_io_add(kComp);
    ASSERT_EQ(core::db_io_erc, 0);
  }
  // Another workstation's change of a VERS record.
  void SetCheckedOutOnFile(int16_t attachment, int16_t version, const std::string& by) {
    core::ClearRecordBuffer(kVers);
    core::SetField(core::VERS_docintno, document_);
    core::SetField(core::VERS_att_no, static_cast<int32_t>(attachment));
    core::SetField(core::VERS_no, static_cast<int32_t>(version));
    // The read fills the buffer with the whole record, so the rewrite changes the two checkout
    // fields and keeps the others, including the checkout date and path. It passes 1 as its last
    // argument, where the look-up in VersionOnFile, which rewrites nothing, passes 0.
    core::db_io_read(kVers, 0, 1);
    ASSERT_EQ(core::db_io_erc, 0);
    core::SetField(core::VERS_checked_out, std::string(by.empty() ? "N" : "Y"));
    core::SetField(core::VERS_checked_out_by, by);
    core::db_io_rewrite(kVers);
    ASSERT_EQ(core::db_io_erc, 0);
  }
  std::map<std::string, std::string> VersionOnFile(int16_t attachment, int16_t version) {
    core::ClearRecordBuffer(kVers);
    core::SetField(core::VERS_docintno, document_);
    core::SetField(core::VERS_att_no, static_cast<int32_t>(attachment));
    core::SetField(core::VERS_no, static_cast<int32_t>(version));
    core::db_io_read(kVers, 0, 0);
    // A missing record gives an empty map and no test failure, so a test can also use this to see
    // that a version is gone.
    if (core::db_io_erc != 0) return {};
    return {{"out", core::FieldText(core::VERS_checked_out)},
            {"by", core::FieldText(core::VERS_checked_out_by)},
            {"path", core::FieldText(core::VERS_checkout_path)},
            {"description", core::FieldText(core::VERS_description)}};
  }
  // forms::Load is given no attachment, so the list can learn which one to show only from state
  // set beforehand: the current attachment, the version control and the context. Any number other
  // than kPlan is described as "Archived".
  TestedList& Open(int16_t attachment) {
    AttachmentEntry entry;
    entry.attachment_no = attachment;
    entry.description = attachment == kPlan ? "Plan" : "Archived";
    CurrentAttachment = entry;
    versions_.InitVersionControl(document_, true);
    AttachmentContext = kViewingContext;
    auto& list = forms::Load<TestedList>();
    h_.Activate(list);
    return list;
  }
  // Lines count from 0. Setting the index only selects; the window's own step is then called
  // directly, which TestedList makes possible by opening it to the tests.
  void Select(TestedList& list, int line) {
    list.lstVerList->SetListIndex(line);
    list.ShowSelectedVersion();
  }
  std::vector<std::string> Lines(VersionList& list) {
    std::vector<std::string> lines;
    for (int i = 0; i < list.lstVerList->ListCount(); ++i) lines.push_back(list.lstVerList->List(i));
    return lines;
  }
  // Binary mode keeps line ends as they are. A file that cannot be opened reads as an empty
  // string, the same as an empty file.
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

  int32_t document_ = 0;
  std::string original_;
  // Paths handed to the shell-open recorder, in the order of the calls.
  std::vector<std::string> opened_;
};

}  // namespace brev::attachments::testing
