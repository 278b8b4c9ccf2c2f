// The version control's check-out, cancel and check-in on the sample's
// record files, as a Version List opened over an Attachment List runs them:
// what each writes to VERS, COMP, ATTS and the store, what it decides on the
// records as another workstation left them, and what a refused one leaves.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "attachments/check_outs.h"
#include "attachments/version_control.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/texts.h"
#include "paths/paths.h"
#include "version_store_fixture.h"

namespace brev::attachments {
namespace {

namespace fs = std::filesystem;

// Drives check-outs and check-ins through the work areas a window would use, then compares three
// places that must agree: the records on file, the entries in the areas and the files in the
// store. SetUp writes an attachment with two stored versions, loads the document and pushes the
// areas, in that order, because the areas are filled from the records. A test passes a listed
// entry to CheckOut and hands the version from its outcome to CancelCheckOut or CheckIn. Helpers
// that write records directly play the other workstation, so the areas stay out of date until the
// version control looks again.
constexpr int16_t kPlan = 5;

class CheckOuts : public testing::VersionStoreFixture {
 protected:
  void SetUp() override {
    testing::VersionStoreFixture::SetUp();
    // A fatal failure in the base SetUp returns from that function only, so it is tested here
    // before anything is built on a half-made fixture.
    if (HasFatalFailure()) return;
    document_ = FirstDocument();
    ASSERT_NE(document_, 0);
    fs::create_directories(image_folder_ + "/00000001");
    // Starts the image counter at 9, so numbers drawn later go on from 10.
    WriteIds("00000009");
    // The name a check-out is recorded under; the expected "Y ADMIN" and "ADMIN" in the tests come
    // from here.
    core::UserId = "ADMIN";
    // The count of 2 matches the versions added next. AddVersion does not update it, which the
    // check-in test makes use of.
    AddRecord(kAtts, {{&core::ATTS_docintno, document_}, {&core::ATTS_no, kPlan}, {&core::ATTS_num_versions, 2}});
    for (int16_t version : {1, 2}) AddVersion(version, "stored version " + std::to_string(version));
    versions_.InitVersionControl(document_, true);
    // The Version List over the Attachment List: areas 1 of all, 2 of its own.
    for (int16_t table : {kAttachmentTable, kVersionTable, kComponentTable}) versions_.PushWorkArea(table);
    // Braced initializers are evaluated left to right, so the version area is pushed before the
    // component area. Both tables then have areas 0, 1 and 2, while the attachment table stops at
    // 1 because the Version List works on the same attachments.
    window_ = {kPlan, versions_.PushWorkArea(kVersionTable), versions_.PushWorkArea(kComponentTable)};
  }

  // Clearing the buffer first keeps fields of the record handled before from being written into
  // this one. Numbers and texts come in separate lists, and each value goes to SetField with its
  // own type. The ASSERT ends only this helper, so a test continues after a failed add.
  static void AddRecord(RecordFile file, std::initializer_list<std::pair<const core::FieldDescriptor*, int32_t>> numbers,
                        std::initializer_list<std::pair<const core::FieldDescriptor*, std::string>> texts = {}) {
    core::ClearRecordBuffer(file);
    for (const auto& [field, value] : numbers) core::SetField(*field, value);
    for (const auto& [field, value] : texts) core::SetField(*field, value);
    core::db_io_add(file);
    ASSERT_EQ(core::db_io_erc, 0) << "add to file " << file;
  }
  // A stored version of the attachment with its one component and its file.
  void AddVersion(int16_t version, const std::string& text) {
    // Version 2 gives 00000001\00000502.txt. The name has eight digits for one-digit versions
    // only. It begins with 0000, while FormatImageFileName counts slots from 0001, so a name made
    // from a drawn image number does not collide with a seeded one.
    const std::string stored = "00000001\\0000050" + std::to_string(version) + ".txt";
    std::ofstream(StoreFile(stored)) << text;
    AddRecord(kVers, {{&core::VERS_docintno, document_}, {&core::VERS_att_no, kPlan}, {&core::VERS_no, version}},
              {{&core::VERS_description, "*** Version " + std::to_string(version)}, {&core::VERS_checked_out, "N"}});
    AddRecord(kComp,
              {{&core::COMP_docintno, document_}, {&core::COMP_att_no, kPlan}, {&core::COMP_ver_no, version},
               {&core::COMP_no, 1}, {&core::COMP_number1, 1}, {&core::COMP_number2, 1}},
              {{&core::COMP_filename, stored}, {&core::COMP_original_name, "C:\\DOCUMENTS\\PLAN.TXT"}});
  }
  // Another workstation's change of a VERS record's check-out.
  void SetCheckedOutOnFile(int16_t version, const std::string& by) {
    // Read with lock 1 because a rewrite follows; plain look-ups use the default 0. Only the file
    // changes here, and the entries in the work areas keep the old state.
    ReadVersion(version, 1);
    ASSERT_EQ(core::db_io_erc, 0);
    // An empty name means released and writes N with a blank holder; any other name writes Y.
    core::SetField(core::VERS_checked_out, std::string(by.empty() ? "N" : "Y"));
    core::SetField(core::VERS_checked_out_by, by);
    core::db_io_rewrite(kVers);
    ASSERT_EQ(core::db_io_erc, 0);
  }
  // Leaves its result in the shared VERS buffer and in db_io_erc, so callers must test the code
  // before using the fields. Another record call on the same file replaces the buffer.
  void ReadVersion(int16_t version, int16_t lock = 0) {
    core::ClearRecordBuffer(kVers);
    core::SetField(core::VERS_docintno, document_);
    core::SetField(core::VERS_att_no, int32_t{kPlan});
    core::SetField(core::VERS_no, int32_t{version});
    core::db_io_read(kVers, 0, lock);
  }
  // The version's check-out on file: "Y ADMIN", "N" or "" (no record).
  std::string CheckOutOnFile(int16_t version) {
    ReadVersion(version);
    if (core::db_io_erc != 0) return "";
    // The holder is trimmed so that a blank-filled field counts as empty and gives plain "N"
    // without a trailing space.
    const std::string by = core::Trim(core::FieldText(core::VERS_checked_out_by));
    return core::FieldText(core::VERS_checked_out) + (by.empty() ? "" : " " + by);
  }
  // Who has the version checked out in each area the window writes ("" free).
  std::vector<std::string> CheckOutInAreas(int16_t version) {
    std::vector<std::string> seen;
    for (int16_t area : {0, 1, 2}) {
      // A negative index means the area does not list the version. It is reported as "missing"
      // rather than "", so that a lost entry is not mistaken for a free version.
      const int16_t i = versions_.FindVersionEntry(area, kPlan, version);
      if (i < 0) {
        seen.push_back("missing");
        continue;
      }
      const VersionEntry& entry = versions_.Versions(area)[i];
      seen.push_back(entry.checked_out ? core::Trim(entry.checked_out_by) : "");
      // Checked on each call besides the holder: after a check-out, a cancel or a refusal the
      // entry must not be left marked as a change still to be written.
      EXPECT_EQ(entry.state, kUnchanged) << "area " << area;
    }
    return seen;
  }
  // Returns a copy, which keeps the state the window listed even when the areas are refreshed
  // later. The index is not tested, so the version must be in the window's area.
  VersionEntry Listed(int16_t version) {
    return versions_.Versions(window_.version_area)[versions_.FindVersionEntry(window_.version_area, kPlan, version)];
  }
  // The version control is given paths in Windows form; the tests turn them back with ToPosix
  // before touching the file themselves.
  std::string Target(const std::string& name) { return paths::ToWindows((dir_.path() / name).string()); }
  static std::string Slurp(const std::string& path) {
    std::ifstream in(paths::ToPosix(path), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  std::string StoredCopy(int16_t version) {
    return paths::ToWindows(StoreFile("00000001\\0000050" + std::to_string(version) + ".txt"));
  }
  // Adds true as 1 for each regular file directly in the first block folder. Comparing the count
  // before and after shows whether an undone check-in left a file there.
  size_t BlockFiles() {
    size_t files = 0;
    for (const auto& file : fs::directory_iterator(image_folder_ + "/00000001")) files += file.is_regular_file();
    return files;
  }

  int32_t document_ = 0;
  VersionWindow window_;
};

TEST_F(CheckOuts, ACheckOutCopiesTheFileAndMarksTheVersionInEveryAreaAndOnFile) {
  const std::string target = Target("Plan.txt");
  std::ofstream(paths::ToPosix(target)) << "the copy the user agreed to replace";
  // The last argument is latest_only; false allows checking out a version that is not the newest.
  const CheckOutOutcome out = versions_.CheckOut(window_, Listed(2), StoredCopy(2), target, false);
  ASSERT_EQ(out.result, CheckOutResult::kDone) << out.error;
  EXPECT_EQ(Slurp(target), "stored version 2");
  EXPECT_EQ(CheckOutOnFile(2), "Y ADMIN");
  // CheckOutOnFile has already read this record, but reading it again here makes the path check
  // independent of what that helper leaves in the buffer.
  ReadVersion(2);
  EXPECT_EQ(core::Trim(core::FieldText(core::VERS_checkout_path)), target);
  EXPECT_THAT(CheckOutInAreas(2), ::testing::Each("ADMIN"));

  // Takes the version from the check-out's outcome, not the entry listed before it, which still
  // says the version is free.
  const CheckOutOutcome cancelled = versions_.CancelCheckOut(window_, out.version);
  ASSERT_EQ(cancelled.result, CheckOutResult::kDone);
  EXPECT_EQ(CheckOutOnFile(2), "N");
  EXPECT_THAT(CheckOutInAreas(2), ::testing::Each(""));
  EXPECT_EQ(Slurp(target), "stored version 2") << "the user's copy stays";
  // Looks for temporary files of the copy beside the target. rfind with position 0 matches only at
  // the start of the name, so npos means the name does not begin with the prefix.
  for (const auto& entry : fs::directory_iterator(dir_.path()))
    EXPECT_EQ(entry.path().filename().string().rfind(".checkout.", 0), std::string::npos) << "left behind";
}

// A link at the stored name (put there by a user of the image folder) or at
// the target is refused: nothing is read or written through it, and the
// version stays free.
TEST_F(CheckOuts, ALinkAtTheStoredNameOrAtTheTargetIsRefusedNeverFollowed) {
  const fs::path kept = dir_.path() / "private.txt";
  const std::string target = Target("Plan.txt");
  const fs::path stored = paths::ToPosix(StoredCopy(2));
  // The first pass puts the link at the stored name and the second at the target. Both must fail
  // with the same error and leave the linked file's content alone.
  for (const bool at_target : {false, true}) {
    SCOPED_TRACE(at_target ? "link at the target" : "link at the stored name");
    std::ofstream(kept) << "private";
    const fs::path link = at_target ? fs::path(paths::ToPosix(target)) : stored;
    const fs::path moved = stored.string() + ".away";
    // The real file is moved aside so the link can take its name; in the target pass the stored
    // file stays in place and the target is the sole obstacle.
    if (!at_target) fs::rename(stored, moved);
    fs::create_symlink(kept, link);

    const CheckOutOutcome out = versions_.CheckOut(window_, Listed(2), StoredCopy(2), target, false);
    EXPECT_EQ(out.result, CheckOutResult::kNotCopied);
    // ELOOP is the error Linux gives when a file is opened with O_NOFOLLOW and its last name is a
    // symbolic link.
    EXPECT_EQ(out.error, std::generic_category().message(ELOOP));
    EXPECT_EQ(Slurp(paths::ToWindows(kept.string())), "private");
    EXPECT_TRUE(fs::is_symlink(link)) << "left for the administrator to see";
    EXPECT_EQ(CheckOutOnFile(2), "N");
    if (!at_target) {
      // symlink_status looks at the name itself, so even a link pointing nowhere would count as
      // something created at the target.
      EXPECT_FALSE(fs::exists(fs::symlink_status(paths::ToPosix(target))));
    }

    // Puts the store back before the second pass. Otherwise that pass would be refused because of
    // the stored name and would prove nothing about the target.
    fs::remove(link);
    if (!at_target) fs::rename(moved, stored);
  }
}

// What another workstation did between the list and the check-out.
enum class Meanwhile { kTakenByAColleague, kNewerVersionCheckedIn, kStoredFileGone };
// One row of the table below: what happens between listing and check-out, the rule passed to
// CheckOut, and the outcome expected.
struct Refusal {
  const char* name;
  Meanwhile meanwhile;
  bool latest_only;
  CheckOutResult result;
};

// GoogleTest finds this overload by the argument's namespace and prints the case name instead of
// the bytes of the struct.
void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

class RefusedCheckOut : public CheckOuts, public ::testing::WithParamInterface<Refusal> {};

// A refused check-out writes nothing and copies nothing, and says what the
// window must show.
TEST_P(RefusedCheckOut, WritesNothingAndSaysWhy) {
  const Refusal& c = GetParam();
  // Must be taken before the change below, so CheckOut receives the state the user saw and has to
  // find the difference on file itself.
  const VersionEntry listed = Listed(1);
  std::string source = StoredCopy(1);
  if (c.meanwhile == Meanwhile::kTakenByAColleague) SetCheckedOutOnFile(1, "OTHER");
  if (c.meanwhile == Meanwhile::kNewerVersionCheckedIn) AddVersion(3, "newer");
  if (c.meanwhile == Meanwhile::kStoredFileGone) source = Target("missing.txt");
  const std::string target = Target("Plan.txt");
  const CheckOutOutcome out = versions_.CheckOut(window_, listed, source, target, c.latest_only);
  EXPECT_EQ(out.result, c.result);
  EXPECT_FALSE(fs::exists(paths::ToPosix(target)));
  // Compared with "Y ADMIN" rather than with "N", because in the first case the record correctly
  // reads "Y OTHER".
  EXPECT_NE(CheckOutOnFile(1), "Y ADMIN");
  switch (c.meanwhile) {
    // The refusal also refreshes the areas: the colleague's name must appear in all three, not
    // just in the returned version.
    case Meanwhile::kTakenByAColleague:
      EXPECT_EQ(out.version.checked_out_by, "OTHER");
      EXPECT_THAT(CheckOutInAreas(1), ::testing::Each("OTHER"));
      break;
    case Meanwhile::kNewerVersionCheckedIn:
      EXPECT_TRUE(out.rows_changed);
      EXPECT_GE(versions_.FindVersionEntry(window_.version_area, kPlan, 3), 0) << "the window lists the newer one";
      break;
    case Meanwhile::kStoredFileGone:
      EXPECT_FALSE(out.error.empty());
      EXPECT_THAT(CheckOutInAreas(1), ::testing::Each(""));
      break;
  }
}

// The names become part of the test names, so they must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedCheckOut,
    ::testing::Values(Refusal{"TakenByAColleague", Meanwhile::kTakenByAColleague, false,
                              CheckOutResult::kCheckOutChanged},
                      Refusal{"NewerVersionWhereOnlyTheLatestMayBeCheckedOut", Meanwhile::kNewerVersionCheckedIn, true,
                              CheckOutResult::kVersionsChanged},
                      Refusal{"StoredFileGone", Meanwhile::kStoredFileGone, false, CheckOutResult::kNotCopied}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(CheckOuts, ACheckInAsksBeforeGoingPastANewerVersionThenWritesEverythingAtOnce) {
  const std::string copy = Target("Plan.txt");
  const CheckOutOutcome out = versions_.CheckOut(window_, Listed(1), StoredCopy(1), copy, false);
  ASSERT_EQ(out.result, CheckOutResult::kDone);
  std::ofstream(paths::ToPosix(copy)) << "my changes";
  // Written straight to the records, so the areas do not know version 3, and the attachment's own
  // count stays at 2.
  AddVersion(3, "a colleague's version");

  // The last argument is the newest version the user has agreed to go past; 0 means none yet.
  // Version 3 is newer than the checked-out 1, so the call returns the question and its number
  // instead of writing.
  const CheckOutOutcome asked = versions_.CheckIn(window_, out.version, copy, 0);
  ASSERT_EQ(asked.result, CheckOutResult::kNewerVersion);
  EXPECT_EQ(asked.newest, 3);
  EXPECT_EQ(CheckOutOnFile(4), "") << "nothing written before the user agreed";

  // Repeating the call with 3 is the user's consent. The new version becomes 3 + 1 = 4, not 2.
  const CheckOutOutcome in = versions_.CheckIn(window_, out.version, copy, asked.newest);
  ASSERT_EQ(in.result, CheckOutResult::kDone);
  EXPECT_EQ(in.added.version_no, 4);
  EXPECT_EQ(CheckOutOnFile(4), "N");
  EXPECT_EQ(CheckOutOnFile(1), "N") << "the checked-out version is released";
  core::ClearRecordBuffer(kComp);
  core::SetField(core::COMP_docintno, document_);
  core::SetField(core::COMP_att_no, int32_t{kPlan});
  core::SetField(core::COMP_ver_no, 4);
  core::SetField(core::COMP_no, 1);
  core::db_io_read(kComp, 0, 0);
  ASSERT_EQ(core::db_io_erc, 0);
  const std::string stored = core::Trim(core::FieldText(core::COMP_filename));
  EXPECT_EQ(Slurp(paths::ToWindows(StoreFile(stored))), "my changes");
  core::ClearRecordBuffer(kAtts);
  core::SetField(core::ATTS_docintno, document_);
  core::SetField(core::ATTS_no, int32_t{kPlan});
  core::db_io_read(kAtts, 0, 0);
  // Versions 1, 2, 3 and 4 are stored, so the count is 4. Adding one to the recorded 2 would give
  // 3, since the colleague's version was never counted there.
  EXPECT_EQ(core::FieldNumber(core::ATTS_num_versions), 4) << "counted from the stored versions";
  // The window's areas know the new version by its stored name, as written.
  for (int16_t area : {0, 1, 2}) {
    const int16_t c = versions_.FindComponentEntry(area, kPlan, 4);
    ASSERT_GE(c, 0) << area;
    // The stored name is only known once the file is in the store, so each area must have been
    // given it after the write, and the entry must not be marked for writing again.
    EXPECT_EQ(versions_.Components(area)[c].stored_name, stored) << area;
    EXPECT_EQ(versions_.Components(area)[c].state, kUnchanged) << area;
  }
  EXPECT_THAT(CheckOutInAreas(4), ::testing::Each(""));
}

// The version number another workstation took meanwhile (its component
// record written first): the check-in is undone whole.
TEST_F(CheckOuts, AFailedCheckInLeavesTheAreasTheRecordsAndTheStoreAsTheyWere) {
  const std::string copy = Target("Plan.txt");
  const CheckOutOutcome out = versions_.CheckOut(window_, Listed(2), StoredCopy(2), copy, false);
  ASSERT_EQ(out.result, CheckOutResult::kDone);
  // Takes the component key that the check-in of version 3 needs, with no VERS record beside it.
  // The newest version on file is still 2, so no question is asked, and the clash shows up when
  // the records are written.
  AddRecord(kComp, {{&core::COMP_docintno, document_}, {&core::COMP_att_no, kPlan}, {&core::COMP_ver_no, 3},
                    {&core::COMP_no, 1}});
  const size_t files = BlockFiles();
  // Six counts, the version areas 0 to 2 and then the component areas 0 to 2. The second vector is
  // filled in the same order, so one comparison covers them all. They are taken after the
  // check-out, so only the check-in can change them.
  std::vector<int16_t> counts;
  for (int16_t table : {kVersionTable, kComponentTable})
    for (int16_t area : {0, 1, 2}) counts.push_back(versions_.EntryCount(table, area));

  const CheckOutOutcome in = versions_.CheckIn(window_, out.version, copy, 0);
  EXPECT_EQ(in.result, CheckOutResult::kVersionsChanged);
  EXPECT_EQ(CheckOutOnFile(3), "");
  // The release of the old version belongs to the same unit as the new records, so undoing the
  // check-in must bring the check-out back as well.
  EXPECT_EQ(CheckOutOnFile(2), "Y ADMIN") << "still checked out";
  EXPECT_EQ(BlockFiles(), files) << "no stored file left behind";
  std::vector<int16_t> after;
  for (int16_t table : {kVersionTable, kComponentTable})
    for (int16_t area : {0, 1, 2}) after.push_back(versions_.EntryCount(table, area));
  EXPECT_EQ(after, counts);
  EXPECT_THAT(CheckOutInAreas(2), ::testing::Each("ADMIN"));
  EXPECT_EQ(Slurp(copy), "stored version 2") << "the user's file stays";
}

}  // namespace
}  // namespace brev::attachments
