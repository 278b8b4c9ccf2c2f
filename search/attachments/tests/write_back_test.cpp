// Writing the work areas back to COMP, ATTS, VERS and the component store on
// the sample's record files, or, built with RECORDS_TEST_POSTGRES, on a
// database of its own on the PostgreSQL test server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include "attachments/component_files.h"
#include "attachments/staged_copies.h"
#include "attachments/version_control.h"
#include "attachments/write_back.h"
#include "codepage/codepage.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/texts.h"
#ifdef RECORDS_TEST_POSTGRES
#include "version_records_fixture.h"
#else
#include "version_store_fixture.h"
#endif

namespace brev::attachments {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

constexpr int32_t kDocument = 9001;

#ifdef RECORDS_TEST_POSTGRES
using WriteBackBase = testing::VersionRecordsFixture;
#else
using WriteBackBase = testing::VersionStoreFixture;
#endif

class WriteBack : public WriteBackBase {
 protected:
  void SetUp() override {
    WriteBackBase::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    versions_.InitVersionControl(kDocument, false);  // the image folder as the fixture set it
    WriteIds("00000009");  // the block folder of numbers 0 to 282 was made with number 0
    fs::create_directories(image_folder_ + "/00000001");
  }
  // A new component of the document with a local copy holding `text`, from
  // a file of the image folder named `name` (Windows-1252) or "sourceN.doc".
  ComponentEntry AddNew(int16_t attachment, int16_t version, const std::string& text, std::string name = "") {
    if (name.empty()) name = "source" + std::to_string(++made_) + ".doc";
    ComponentEntry entry;
    entry.attachment_no = attachment;
    entry.version_no = version;
    entry.original_name = paths::ToWindows(image_folder_) + "\\" + name;
    std::ofstream(paths::ToPosix(entry.original_name)) << text;
    entry.file_type = 5;
    EXPECT_TRUE(versions_.AddComponentEntry(0, entry));
    return entry;
  }
  static bool ReadComp(int32_t document, int attachment, int version, int component) {
    core::ClearRecordBuffer(kComp);
    core::SetField(core::COMP_docintno, document);
    core::SetField(core::COMP_att_no, attachment);
    core::SetField(core::COMP_ver_no, version);
    core::SetField(core::COMP_no, component);
    core::db_io_read(kComp, 0, 0);
    return core::db_io_erc == 0;
  }
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
  }
  // Area 0's component at `index`.
  const ComponentEntry& Component(int16_t index) const { return versions_.Components(0)[index]; }
  int made_ = 0;
};

TEST_F(WriteBack, NewComponentsAreStoredWithConsecutiveSequences) {
  AddNew(1, 1, "first");
  AddNew(1, 1, "second");
  ASSERT_TRUE(versions_.SaveComponents()) << (h_.Ui().MessageBoxes().empty() ? "" : h_.Ui().MessageBoxes().back().prompt)
                                << core::db_io_erc;
  const ComponentEntry& first = Component(0);
  const ComponentEntry& second = Component(1);
  EXPECT_EQ(first.stored_name, "00000001\\00110001.doc");
  EXPECT_EQ(second.stored_name, "00000001\\00120002.doc");
  EXPECT_EQ(Slurp(StoreFile(first.stored_name)), "first");
  EXPECT_EQ(Slurp(StoreFile(second.stored_name)), "second");
  EXPECT_EQ(ReadIds(), "00000011");
  ASSERT_TRUE(ReadComp(kDocument, 1, 1, 2));
  EXPECT_EQ(core::FieldText(core::COMP_filename), second.stored_name);
  EXPECT_EQ(core::FieldText(core::COMP_original_name), second.original_name.size() ? [&] {
    std::string upper = second.original_name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
  }() : "");
  EXPECT_EQ(core::FieldNumber(core::COMP_number2), 2);
  EXPECT_TRUE(fs::exists(paths::ToPosix(first.local_copy)));  // the local copy stays
}

// Key 1 of COMP finds a component by its original name in the form that
// every writer stores, the move of an attachment included: upper-cased by
// code page 1252, so "r\xE9sum\xE9.doc" is found as "R\xC9SUM\xC9.DOC".
TEST_F(WriteBack, AnAccentedOriginalNameIsStoredInTheCodePagesUpperCase) {
  const ComponentEntry entry = AddNew(1, 1, "cv", "r\xE9sum\xE9 \xE6\xFF.doc");
  ASSERT_TRUE(versions_.SaveComponents());
  const std::string folder = entry.original_name.substr(0, entry.original_name.rfind('\\') + 1);
  core::ClearRecordBuffer(kComp);
  core::SetField(core::COMP_original_name, codepage::ToUpper1252(folder) + "R\xC9SUM\xC9 \xC6\x9F.DOC");
  core::db_io_read(kComp, 1, 0);
  ASSERT_EQ(core::db_io_erc, 0);
  EXPECT_EQ(core::FieldNumber(core::COMP_docintno), kDocument);
  EXPECT_EQ(core::TrimRight(core::FieldText(core::COMP_filename)), Component(0).stored_name);
}

// A stored file takes the mode of the store's folder, not that of the
// private local copy it was made from: others of a group-shared store (its
// folders pass their group on) read it.
TEST_F(WriteBack, AStoredFileIsSharedWithTheGroupWhereItsFolderIs) {
  const struct {
    fs::perms folder;
    fs::perms file;
  } cases[] = {
      {fs::perms::owner_all | fs::perms::group_all | fs::perms::set_gid,
       fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write},
      {fs::perms::owner_all, fs::perms::owner_read | fs::perms::owner_write},
  };
  int16_t attachment = 0;
  for (const auto& c : cases) {
    fs::permissions(image_folder_ + "/00000001", c.folder);
    versions_.ClearWorkAreas();
    AddNew(++attachment, 1, "shared or not");
    ASSERT_TRUE(versions_.SaveComponents());
    const fs::path stored = StoreFile(Component(0).stored_name);
    EXPECT_EQ(fs::status(stored).permissions(), c.file) << stored;
    EXPECT_EQ(Slurp(stored), "shared or not");
  }
}

TEST_F(WriteBack, ATakenStoreNameDrawsTheNextNumber) {
  std::ofstream(image_folder_ + "/00000001/00110001.doc") << "someone else's";
  AddNew(1, 1, "mine");
  ASSERT_TRUE(versions_.SaveComponents());
  EXPECT_EQ(Component(0).stored_name, "00000001\\00120001.doc");
  EXPECT_EQ(Slurp(image_folder_ + "/00000001/00110001.doc"), "someone else's");
  EXPECT_EQ(Slurp(StoreFile(Component(0).stored_name)), "mine");
}

TEST_F(WriteBack, AFailedImageNumberStopsThePassWithoutAnEmptyName) {
  AddNew(1, 1, "a");
  AddNew(1, 1, "b");
  WriteIds("0000x009");
  EXPECT_FALSE(versions_.SaveComponents());
  EXPECT_EQ(Component(0).state, kNotWritten);
  EXPECT_EQ(Component(1).state, kNotWritten);
  EXPECT_FALSE(ReadComp(kDocument, 1, 1, 1));
  ASSERT_FALSE(h_.Ui().MessageBoxes().empty());
  EXPECT_THAT(h_.Ui().MessageBoxes().back().prompt, HasSubstr("(PIDS)"));
}

TEST_F(WriteBack, ARecordLayerStopIsAFailure) {
  core::ClearRecordBuffer(kComp);
  core::SetField(core::COMP_docintno, kDocument);
  core::SetField(core::COMP_att_no, 1);
  core::SetField(core::COMP_ver_no, 1);
  core::SetField(core::COMP_no, 1);
  core::db_io_add(kComp);  // written by another workstation meanwhile
  ASSERT_EQ(core::db_io_erc, 0);
  AddNew(1, 1, "a");
  EXPECT_FALSE(versions_.SaveComponents());
  EXPECT_NE(core::db_io_erc, 0);
  EXPECT_EQ(Component(0).state, kNotWritten);
}

TEST_F(WriteBack, ACheckInIsWrittenWholeOrNotAtAll) {
  AttachmentEntry attachment;
  versions_.AddAttachmentEntry(0, attachment);
  VersionEntry version;
  version.attachment_no = 1;
  versions_.AddVersionEntry(0, version);
  AddNew(1, 1, "checked in");
  ASSERT_TRUE(versions_.SaveCheckIn());
  EXPECT_TRUE(ReadComp(kDocument, 1, 1, 1));
  const std::string stored = Component(0).stored_name;
  EXPECT_TRUE(fs::exists(StoreFile(stored)));
  // The sample keeps files of its own in the block folder: count them with ours.
  const auto block_files = [this] {
    size_t files = 0;
    for (const auto& file : fs::directory_iterator(image_folder_ + "/00000001")) files += file.is_regular_file();
    return files;
  };
  const size_t files_after_first = block_files();

  // The next check-in fails at its version: VERS 1/2 is there already.
  versions_.ClearWorkAreas();
  core::ClearRecordBuffer(kVers);
  core::SetField(core::VERS_docintno, kDocument);
  core::SetField(core::VERS_att_no, 1);
  core::SetField(core::VERS_no, 2);
  core::db_io_add(kVers);
  ASSERT_EQ(core::db_io_erc, 0);
  AttachmentEntry second;
  versions_.AddAttachmentEntry(0, second);  // attachment 1, written already
  versions_.ResetEntryStates(kAttachmentTable, 0);
  // A new version 2 of attachment 1, alone in the area.
  VersionEntry first_version, next;
  first_version.attachment_no = next.attachment_no = 1;
  versions_.AddVersionEntry(0, first_version);
  versions_.AddVersionEntry(0, next);
  ASSERT_EQ(next.version_no, 2);
  ASSERT_EQ(versions_.DeleteVersionEntry(0, 1, 1), 2);
  AddNew(1, 2, "undone");
  EXPECT_FALSE(versions_.SaveCheckIn());
  EXPECT_FALSE(ReadComp(kDocument, 1, 2, 1));
  EXPECT_TRUE(Component(0).stored_name.empty());
  EXPECT_TRUE(ReadComp(kDocument, 1, 1, 1));
  EXPECT_TRUE(fs::exists(StoreFile(stored)));
  EXPECT_EQ(block_files(), files_after_first) << "the undone check-in left a stored file behind";
}

// A staged file is written and placed through its descriptor: a FIFO a
// member of the group put at its hidden name is neither written into (the
// check-in would wait for a reader, who would read the document) nor placed.
TEST_F(WriteBack, AStagedFileIsWrittenThroughItsDescriptorNeverItsName) {
  const std::string folder = image_folder_ + "/00000001";
  const std::string source = image_folder_ + "/source.doc";
  std::ofstream(source) << "the document";
  StagedFile staged;
  std::string error;
  ASSERT_TRUE(staged.Make(folder, {kDocument, 1, 2, "00000001\\00000290.DOC"}, 0600, &error)) << error;
  std::vector<fs::path> hidden;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().starts_with(".staging.9001-1-2.00000290.DOC.")) hidden.push_back(entry.path());
  ASSERT_EQ(hidden.size(), 1u) << "the hidden name says what it is for";
  fs::remove(hidden[0]);
  ASSERT_EQ(mkfifo(hidden[0].c_str(), 0666), 0);
  ASSERT_TRUE(staged.WriteFrom(source));
  ASSERT_TRUE(staged.Place("00000290.DOC"));
  EXPECT_EQ(Slurp(folder + "/00000290.DOC"), "the document");
  EXPECT_TRUE(fs::is_fifo(hidden[0])) << "what another put there is left alone";
}

// What check-ins killed on their way left beside the store: a file whose
// commit went through (its record names it) takes its stored name at the
// next read of its attachment's versions; one no record names is removed
// once old; one whose check-in still runs (locked) stays.
TEST_F(WriteBack, TheNextReadOfTheVersionsFinishesWhatAKilledCheckInLeft) {
  const std::string folder = image_folder_ + "/00000001";
  const std::string source = image_folder_ + "/source.doc";
  std::ofstream(source) << "committed";
  const auto left = [&](int16_t version, const std::string& stored) {
    StagedFile staged;
    std::string error;
    EXPECT_TRUE(staged.Make(folder, {kDocument, 1, version, stored}, 0600, &error)) << error;
    EXPECT_TRUE(staged.WriteFrom(source));
    return staged;
  };
  left(2, "00000001\\00000291.DOC").Leave();  // committed, then killed
  StagedFile never_committed = left(3, "00000001\\00000292.DOC");
  never_committed.Leave();
  StagedFile running = left(4, "00000001\\00000293.DOC");
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().starts_with(".staging.9001-1-3."))
      fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(2));
  std::vector<ComponentEntry> stored(3);
  for (int16_t i = 0; i < 3; ++i) {
    stored[i].attachment_no = 1;
    stored[i].version_no = static_cast<int16_t>(i == 0 ? 2 : 4);
  }
  stored[0].stored_name = "00000001\\00000291.DOC";
  stored[1].stored_name = "00000001\\00000293.DOC";
  stored[2].stored_name = "00000001\\00000001.DOC";  // version 1's, in place

  FinishStagedCopies(kDocument, stored);
  EXPECT_EQ(Slurp(folder + "/00000291.DOC"), "committed");
  EXPECT_FALSE(fs::exists(folder + "/00000292.DOC"));
  EXPECT_FALSE(fs::exists(folder + "/00000293.DOC")) << "its check-in runs: it places it itself";
  std::vector<std::string> hidden;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().starts_with(".staging.")) hidden.push_back(entry.path().filename());
  ASSERT_EQ(hidden.size(), 1u) << ::testing::PrintToString(hidden);
  EXPECT_TRUE(hidden[0].starts_with(".staging.9001-1-4.00000293.DOC.")) << hidden[0];
}

TEST_F(WriteBack, AChangedComponentIsStoredAgainBeforeItsOldFileGoes) {
  AddNew(1, 1, "old");
  AddNew(1, 1, "kept");
  ASSERT_TRUE(versions_.SaveComponents());
  const std::string old_name = Component(0).stored_name;
  const std::string kept_name = Component(1).stored_name;
  versions_.ResetEntryStates(kComponentTable, 0);

  const fs::path changed = fs::path(image_folder_) / "changed.doc";
  std::ofstream(changed) << "new";
  ComponentEntry update = Component(0);
  update.local_copy = paths::ToWindows(changed.string());
  update.stored_name.clear();
  versions_.UpdateComponentEntry(0, update, false);
  versions_.DeleteComponentEntry(0, 1, 1, 2, true);
  ASSERT_TRUE(versions_.SaveComponents());

  const std::string new_name = Component(0).stored_name;
  EXPECT_NE(new_name, old_name);
  EXPECT_EQ(Slurp(StoreFile(new_name)), "new");
  EXPECT_FALSE(fs::exists(StoreFile(old_name)));
  EXPECT_FALSE(fs::exists(changed));
  ASSERT_TRUE(ReadComp(kDocument, 1, 1, 1));
  EXPECT_EQ(core::FieldText(core::COMP_filename), new_name);
  EXPECT_FALSE(ReadComp(kDocument, 1, 1, 2));
  EXPECT_TRUE(fs::exists(StoreFile(kept_name)));
}

// The Version List re-reads a version under lock before it writes the
// check-out: the write of the workstation that holds the lock goes through.
TEST_F(WriteBack, AVersionLockedForItsCheckOutIsWrittenByItsHolder) {
  core::ClearRecordBuffer(kVers);
  core::SetField(core::VERS_docintno, kDocument);
  core::SetField(core::VERS_att_no, 1);
  core::SetField(core::VERS_no, 1);
  core::SetField(core::VERS_checked_out, std::string("N"));
  core::db_io_add(kVers);
  ASSERT_EQ(core::db_io_erc, 0);
  VersionEntry listed;
  listed.attachment_no = 1;
  versions_.AddVersionEntry(0, listed);  // as loaded: version 1, unchanged
  versions_.ResetEntryStates(kVersionTable, 0);
  ReadVersionRecord(kDocument, 1, 1, true);
  ASSERT_EQ(core::db_io_erc, 0);
  VersionEntry version = versions_.Versions(0)[0];
  version.checked_out = -1;
  version.checked_out_by = "ADMIN";
  versions_.UpdateVersionEntry(0, version);
  ASSERT_TRUE(versions_.SaveVersions());
  core::db_io_unlock(kVers);
  ReadVersionRecord(kDocument, 1, 1, false);
  ASSERT_EQ(core::db_io_erc, 0);
  EXPECT_EQ(core::FieldText(core::VERS_checked_out), "Y");
  EXPECT_EQ(core::FieldText(core::VERS_checked_out_by), "ADMIN");
}

TEST_F(WriteBack, AReAddedAttachmentNumberIsDeletedThenAdded) {
  AttachmentEntry first;
  versions_.AddAttachmentEntry(0, first);
  ASSERT_TRUE(versions_.SaveAttachments());
  versions_.ResetEntryStates(kAttachmentTable, 0);
  versions_.DeleteAttachmentEntry(0, 1);
  AttachmentEntry again;
  versions_.AddAttachmentEntry(0, again);
  again.description = "Replacement";
  versions_.UpdateAttachmentEntry(0, again);
  ASSERT_TRUE(versions_.SaveAttachments());
  core::ClearRecordBuffer(kAtts);
  core::SetField(core::ATTS_docintno, kDocument);
  core::SetField(core::ATTS_no, 1);
  core::db_io_read(kAtts, 0, 0);
  ASSERT_EQ(core::db_io_erc, 0);
  EXPECT_EQ(core::FieldText(core::ATTS_description), "Replacement");
}

TEST_F(WriteBack, AVersionMovedToAttachmentZeroBecomesVersionOneOfAttachmentOne) {
  VersionEntry version;
  version.attachment_no = 1;
  version.description = "Draft";
  version.date = core::Date{2024, 3, 5};
  version.time = "101500";
  versions_.AddVersionEntry(0, version);
  ASSERT_TRUE(versions_.SaveVersions());
  EXPECT_EQ(versions_.Versions(0)[0].file_count, 1);
  versions_.ResetEntryStates(kVersionTable, 0);
  AddNew(1, 1, "moved");
  ASSERT_TRUE(versions_.SaveComponents());
  versions_.ResetEntryStates(kComponentTable, 0);

  versions_.MoveVersionEntry(0, 1, 1, 7777, 0, 1);
  ASSERT_TRUE(versions_.SaveVersions());
  ASSERT_TRUE(versions_.SaveComponents());
  EXPECT_EQ(versions_.Versions(0)[0].target_attachment, 1);
  EXPECT_EQ(versions_.Versions(0)[0].target_version, 1);
  core::ClearRecordBuffer(kAtts);
  core::SetField(core::ATTS_docintno, 7777);
  core::SetField(core::ATTS_no, 1);
  core::db_io_read(kAtts, 0, 0);
  ASSERT_EQ(core::db_io_erc, 0);
  EXPECT_EQ(core::FieldText(core::ATTS_description), "*** Attachment 1");
  EXPECT_EQ(core::FieldNumber(core::ATTS_num_versions), 1);
  core::ClearRecordBuffer(kVers);
  core::SetField(core::VERS_docintno, 7777);
  core::SetField(core::VERS_att_no, 1);
  core::SetField(core::VERS_no, 1);
  core::db_io_read(kVers, 0, 0);
  ASSERT_EQ(core::db_io_erc, 0);
  EXPECT_EQ(core::FieldDate(core::VERS_date), core::FieldValue(core::Date{2024, 3, 5}));
  EXPECT_FALSE(ReadComp(kDocument, 1, 1, 1));
  EXPECT_TRUE(ReadComp(7777, 1, 1, 1));
}

}  // namespace
}  // namespace brev::attachments
