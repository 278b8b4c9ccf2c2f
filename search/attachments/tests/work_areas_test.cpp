// The version control's work areas: sequences of pushes, commits, pops and
// edits checked against the entry states they must leave, and the loading of
// one document from ATTS, VERS and COMP.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "attachments/component_files.h"
#include "attachments/version_control.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/rights.h"
#include "core/session.h"
#include "forms/run_time_error.h"
#include "paths/paths.h"
#include "version_store_fixture.h"

namespace brev::attachments {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::Pair;

// (number, state) of every counted entry of an area: attachment numbers,
// version numbers, or component numbers.
std::vector<std::pair<int, int>> Attachments(const VersionControl& versions, int16_t area) {
  // Entries come out in table order and the callers compare in that order, so an entry marked
  // kDeleted still shows up here as long as it remains in the area.
  std::vector<std::pair<int, int>> seen;
  for (const AttachmentEntry& a : versions.Attachments(area)) seen.emplace_back(a.attachment_no, a.state);
  return seen;
}
std::vector<std::pair<int, int>> Versions(const VersionControl& versions, int16_t area) {
  std::vector<std::pair<int, int>> seen;
  // Attachment and version are packed into one number to keep the expected tables short: version 2
  // of attachment 1 reads 102. This stays unambiguous for version numbers up to 99.
  for (const VersionEntry& v : versions.Versions(area)) seen.emplace_back(v.attachment_no * 100 + v.version_no, v.state);
  return seen;
}
std::vector<std::pair<int, int>> Components(const VersionControl& versions, int16_t area) {
  std::vector<std::pair<int, int>> seen;
  // Same packing with two more digits for the component: component 1 of version 2 of attachment 1
  // is 1 * 10000 + 2 * 100 + 1 = 10201.
  for (const ComponentEntry& c : versions.Components(area))
    seen.emplace_back(c.attachment_no * 10000 + c.version_no * 100 + c.component_no, c.state);
  return seen;
}

// Builds the argument of an update, which finds its target by attachment number; the fields not
// set here keep their defaults.
AttachmentEntry Attachment(int16_t number, const std::string& description) {
  AttachmentEntry entry;
  entry.attachment_no = number;
  entry.description = description;
  return entry;
}

// The document that the helpers below write records for and that the tests load; 4242 serves as
// the one without attachments.
constexpr int32_t kDocument = 9001;

// The version control on the sample's record files, ATTS, VERS and COMP open.
class RecordedDocument : public testing::VersionStoreFixture {
 protected:
  static void AddAttachment(int32_t number, int32_t security) {
    // The buffer is cleared before each add so that no field set for the previous record is
    // carried into this one.
    core::ClearRecordBuffer(kAtts);
    core::SetField(core::ATTS_docintno, kDocument);
    core::SetField(core::ATTS_no, number);
    core::SetField(core::ATTS_description, "Attachment " + std::to_string(number));
    core::SetField(core::ATTS_sec, security);
    core::db_io_add(kAtts);
    // A fatal assertion returns only from this helper. When it fails during SetUp, the framework
    // skips the test body.
    ASSERT_EQ(core::db_io_erc, 0);
  }
  static void AddVersion(int32_t attachment, int32_t version, bool checked_out) {
    core::ClearRecordBuffer(kVers);
    core::SetField(core::VERS_docintno, kDocument);
    core::SetField(core::VERS_att_no, attachment);
    core::SetField(core::VERS_no, version);
    core::SetField(core::VERS_date, core::Date{2024, 3, 5});
    core::SetField(core::VERS_time, std::string("093000"));
    core::SetField(core::VERS_checked_out, std::string(checked_out ? "Y" : "N"));
    // Written for versions that are not checked out as well, so that the loading test can show the
    // name is ignored when the flag is "N".
    core::SetField(core::VERS_checked_out_by, std::string("CLERK"));
    core::SetField(core::VERS_filename, std::string("report.doc"));
    core::db_io_add(kVers);
    ASSERT_EQ(core::db_io_erc, 0);
  }
  static void AddComponent(int32_t attachment, int32_t version, int32_t number, const std::string& stored) {
    core::ClearRecordBuffer(kComp);
    core::SetField(core::COMP_docintno, kDocument);
    core::SetField(core::COMP_att_no, attachment);
    core::SetField(core::COMP_ver_no, version);
    core::SetField(core::COMP_no, number);
    core::SetField(core::COMP_filename, stored);
    core::SetField(core::COMP_original_name, std::string("C:\\DOCS\\REPORT.DOC"));
    // Comes back after loading as the entry's file_type.
    core::SetField(core::COMP_number1, 5);
    // The component's place within its version, equal to its number here; the insert test relies
    // on the loaded places being 1, 2 and 1.
    core::SetField(core::COMP_number2, number);
    core::SetField(core::COMP_reload_state, std::string("U"));
    core::db_io_add(kComp);
    ASSERT_EQ(core::db_io_erc, 0);
  }
};

// Gives each test one attachment with two versions and three components, small enough that each
// expected table can list the whole of area 0. The tests then change only the work areas in
// memory, so the records can be loaded again at will.
class WorkAreas_ : public RecordedDocument {
 protected:
  void SetUp() override {
    RecordedDocument::SetUp();
    // A fatal failure in the base SetUp returns only from that function; without this check the
    // adds would run against record files that may not be open.
    if (HasFatalFailure()) return;
    AddAttachment(1, 0);
    AddVersion(1, 1, false);
    AddVersion(1, 2, false);
    AddComponent(1, 1, 1, "00000001\\00010001.DOC");
    AddComponent(1, 1, 2, "00000001\\00010002.DOC");
    AddComponent(1, 2, 1, "00000001\\00020003.DOC");
  }
  // Area 0 as loaded: attachment 1 with version 1 (components 1 and 2) and
  // version 2 (component 1).
  void LoadedDocument() {
    // Loading also discards what an earlier sequence left in area 0, which lets one test run many
    // sequences on the same records.
    versions_.InitVersionControl(kDocument, true);
    ASSERT_FALSE(versions_.WorkAreasIncomplete());
  }
  // The component number and position are left for the add to assign. The default copy is only a
  // name; tests that look at the disk pass the path of a real file.
  static ComponentEntry NewComponent(int16_t a, int16_t v, const std::string& copy = "copy") {
    ComponentEntry entry;
    entry.attachment_no = a;
    entry.version_no = v;
    entry.local_copy = copy;
    return entry;
  }
  // A file of the test's own in the image folder holding its name (POSIX).
  std::string File(const std::string& name) {
    // The content equals the name, so each file can be told from the others. Entries hold Windows
    // paths, so callers convert the result with ToWindows before storing it in one.
    const std::string path = image_folder_ + "/" + name;
    std::ofstream(path) << name;
    return path;
  }
};

// One row of the table: the steps to run on a freshly loaded document, and the complete content of
// area 0 expected afterwards, in table order.
struct Sequence {
  std::string name;
  std::function<void(VersionControl&)> steps;
  std::vector<std::pair<int, int>> attachments0, versions0, components0;
};

TEST_F(WorkAreas_, SequencesLeaveTheStatesOfTheTable) {
  const Sequence cases[] = {
      {"update marks a loaded entry changed, a new one stays new",
       [](VersionControl& vc) {
         AttachmentEntry a;
         // The add fills in the caller's entry with the next free number, 2 here, which the second
         // update below then addresses.
         vc.AddAttachmentEntry(0, a);
         vc.UpdateAttachmentEntry(0, Attachment(1, "x"));
         vc.UpdateAttachmentEntry(0, Attachment(2, "y"));
         VersionEntry v;
         v.attachment_no = 1;
         v.version_no = 2;
         vc.UpdateVersionEntry(0, v);
       },
       {{1, kChanged}, {2, kNew}},
       {{101, kUnchanged}, {102, kChanged}},
       {{10101, kUnchanged}, {10102, kUnchanged}, {10201, kUnchanged}}},
      {"a deleted loaded attachment stays, its number is taken again, and a delete reaches the live one",
       [](VersionControl& vc) {
         // The deletes report what they did: 1 when a loaded entry was marked kDeleted and kept, 2
         // when an entry new in the area was taken out, 0 when no live entry matched.
         EXPECT_EQ(vc.DeleteAttachmentEntry(0, 1), 1);
         AttachmentEntry a;
         vc.AddAttachmentEntry(0, a);
         // Deleted entries do not count towards the next number, so 1 is given out again and area
         // 0 briefly holds two entries numbered 1.
         EXPECT_EQ(a.attachment_no, 1);
         EXPECT_EQ(a.description, "*** Attachment 1");
         // Index 0 is the deleted entry; the search passes over it and returns the live one behind
         // it.
         EXPECT_EQ(vc.FindAttachmentEntry(0, 1), 1);
         EXPECT_EQ(vc.DeleteAttachmentEntry(0, 1), 2);
       },
       {{1, kDeleted}},
       {{101, kDeleted}, {102, kDeleted}},
       {{10101, kDeleted}, {10102, kDeleted}, {10201, kDeleted}}},
      {"a version added and deleted in one window is removed with its components",
       [](VersionControl& vc) {
         VersionEntry v;
         v.attachment_no = 1;
         vc.AddVersionEntry(0, v);
         // The loaded versions are 1 and 2, so the next is 3.
         EXPECT_EQ(v.version_no, 3);
         ComponentEntry c = NewComponent(1, 3, "a");
         EXPECT_TRUE(vc.AddComponentEntry(0, c));
         // The version is new, so it leaves the table and takes component 10301 with it, instead
         // of staying behind as kDeleted.
         EXPECT_EQ(vc.DeleteVersionEntry(0, 1, 3), 2);
       },
       {{1, kUnchanged}},
       {{101, kUnchanged}, {102, kUnchanged}},
       {{10101, kUnchanged}, {10102, kUnchanged}, {10201, kUnchanged}}},
      {"a moved version: Find misses it, delete leaves it, its components stay findable",
       [](VersionControl& vc) {
         // Moves version 2 of attachment 1 to document 777, attachment 3, version 5. The entry
         // stays in its slot as kMoved, with the target recorded beside it.
         vc.MoveVersionEntry(0, 1, 2, 777, 3, 5);
         EXPECT_EQ(vc.FindVersionEntry(0, 1, 2), -1);
         // Returns the index of the first component of version 1/2, which is still found under its
         // old key although the version is not.
         EXPECT_EQ(vc.FindComponentEntry(0, 1, 2), 2);
         EXPECT_EQ(vc.DeleteVersionEntry(0, 1, 2), 0);
         EXPECT_EQ(vc.Versions(0)[1].description, "*** Version 5");
         EXPECT_EQ(vc.Components(0)[2].target_document, 777);
         // The component's record held position 1; after the move it reads 3, the target
         // attachment number passed above.
         EXPECT_EQ(vc.Components(0)[2].position, 3);
       },
       {{1, kUnchanged}},
       {{101, kUnchanged}, {102, kMoved}},
       {{10101, kUnchanged}, {10102, kUnchanged}, {10201, kMoved}}},
      {"a component added to a version takes the next component number, not 1",
       [](VersionControl& vc) {
         ComponentEntry c = NewComponent(1, 1);
         EXPECT_TRUE(vc.AddComponentEntry(0, c));
         EXPECT_EQ(c.position, 3);
         // Component 1 was loaded, so it is kept as kDeleted and its number is not freed: the next
         // add gets 4, one past the highest, and not 1.
         EXPECT_EQ(vc.DeleteComponentEntry(0, 1, 1, 1), 1);
         ComponentEntry d = NewComponent(1, 1);
         EXPECT_TRUE(vc.AddComponentEntry(0, d));
       },
       {{1, kUnchanged}},
       {{101, kUnchanged}, {102, kUnchanged}},
       {{10101, kDeleted}, {10102, kUnchanged}, {10201, kUnchanged}, {10103, kNew}, {10104, kNew}}},
      {"a cancelled window leaves the areas below as they were",
       [](VersionControl& vc) {
         // The push starts the new area as a copy of the one below. Popping without a commit drops
         // that copy, and with it the add and the delete made here.
         const int16_t area = vc.PushWorkArea(kComponentTable);
         ComponentEntry c = NewComponent(1, 2);
         vc.AddComponentEntry(area, c);
         vc.DeleteComponentEntry(area, 1, 1, 2);
         vc.PopWorkArea(kComponentTable, area);
         EXPECT_EQ(vc.CurrentArea(kComponentTable), 0);
       },
       {{1, kUnchanged}},
       {{101, kUnchanged}, {102, kUnchanged}},
       {{10101, kUnchanged}, {10102, kUnchanged}, {10201, kUnchanged}}},
      {"an OK commits every window down to area 0",
       [](VersionControl& vc) {
         // Each table has its own stack of areas, so the second push of versions gives area 2
         // while attachments stay at 1. The components follow the versions, with comp1 as area 1
         // and comp2 as area 2.
         const int16_t att = vc.PushWorkArea(kAttachmentTable);
         const int16_t ver = vc.PushWorkArea(kVersionTable);
         const int16_t comp1 = vc.PushWorkArea(kComponentTable);
         const int16_t ver2 = vc.PushWorkArea(kVersionTable);
         const int16_t comp2 = vc.PushWorkArea(kComponentTable);
         EXPECT_EQ(ver2, 2);
         VersionEntry v;
         v.attachment_no = 1;
         vc.AddVersionEntry(ver2, v);
         ComponentEntry c = NewComponent(1, 3);
         vc.AddComponentEntry(comp2, c);
         vc.DeleteComponentEntry(comp2, 1, 2, 1);
         // A commit writes an area onto the one directly below and does not close it, so it has to
         // come before the pop, which would discard the changes.
         vc.CommitWorkArea(kVersionTable, ver2);
         vc.CommitWorkArea(kComponentTable, comp2);
         vc.PopWorkArea(kVersionTable, ver2);
         vc.PopWorkArea(kComponentTable, comp2);
         AttachmentEntry a;
         vc.AddAttachmentEntry(att, a);
         // The changes made in area 2 are by now in area 1 and need this second commit to reach
         // area 0. The areas stay pushed, which does not matter as the expectations read area 0
         // only.
         for (int16_t table : {kAttachmentTable, kVersionTable, kComponentTable})
           vc.CommitWorkArea(table, table == kAttachmentTable ? att : table == kVersionTable ? ver : comp1);
       },
       {{1, kUnchanged}, {2, kNew}},
       {{101, kUnchanged}, {102, kUnchanged}, {103, kNew}},
       {{10101, kUnchanged}, {10102, kUnchanged}, {10201, kDeleted}, {10301, kNew}}},
  };
  // The document is reloaded for each row, so rows do not depend on one another; the trace names
  // the row in a failure message.
  for (const Sequence& sequence : cases) {
    SCOPED_TRACE(sequence.name);
    LoadedDocument();
    sequence.steps(versions_);
    EXPECT_THAT(Attachments(versions_, 0), ElementsAreArray(sequence.attachments0));
    EXPECT_THAT(Versions(versions_, 0), ElementsAreArray(sequence.versions0));
    EXPECT_THAT(Components(versions_, 0), ElementsAreArray(sequence.components0));
  }
}

TEST_F(WorkAreas_, PushPastTheLastAreaAndInsertWithoutAComponentAreErrorNine) {
  LoadedDocument();
  versions_.PushWorkArea(kAttachmentTable);
  // Yields 0 when the step raises nothing, so a missing error fails the comparison instead of
  // passing unnoticed.
  auto error_number = [](const std::function<void()>& step) {
    try {
      step();
    } catch (const forms::RunTimeError& error) {
      return error.Number();
    }
    return 0;
  };
  // Attachments have areas 0 and 1 only, versions 0 to 2. A refused push must leave the current
  // area where it was, or later pops would be out of step.
  EXPECT_EQ(error_number([&] { versions_.PushWorkArea(kAttachmentTable); }), forms::kErrSubscript);
  EXPECT_EQ(versions_.CurrentArea(kAttachmentTable), 1);
  versions_.PushWorkArea(kVersionTable);
  versions_.PushWorkArea(kVersionTable);
  EXPECT_EQ(error_number([&] { versions_.PushWorkArea(kVersionTable); }), forms::kErrSubscript);
  EXPECT_EQ(versions_.CurrentArea(kVersionTable), 2);
  EXPECT_EQ(error_number([&] { versions_.Versions(3); }), forms::kErrSubscript);

  // Version 9 has no components, and an insert needs a first component to go ahead of. The count
  // below shows that the refused insert added nothing.
  VersionEntry key;
  key.attachment_no = 1;
  key.version_no = 9;
  ComponentEntry c = NewComponent(0, 0);
  EXPECT_EQ(error_number([&] { versions_.InsertComponentEntry(0, key, c); }), forms::kErrSubscript);
  EXPECT_EQ(versions_.EntryCount(kComponentTable, 0), 3);
}

TEST_F(WorkAreas_, InsertGoesAheadOfTheFirstComponentAndShiftsTheRest) {
  LoadedDocument();
  VersionEntry key;
  key.attachment_no = 1;
  key.version_no = 1;
  // Attachment and version are left at 0 because the insert takes them from the key; the counts
  // for version 1/1 below confirm it.
  ComponentEntry c = NewComponent(0, 0);
  c.component_no = 7;  // not consulted
  EXPECT_TRUE(versions_.InsertComponentEntry(0, key, c));
  EXPECT_EQ(c.position, 1);
  std::vector<int> positions;
  for (const ComponentEntry& component : versions_.Components(0)) positions.push_back(component.position);
  // The new entry is appended to the table and only its position puts it first. The places 1 and 2
  // of version 1/1 become 2 and 3, version 1/2 keeps its 1, and the new entry, last in the table,
  // has 1.
  EXPECT_THAT(positions, ElementsAre(2, 3, 1, 1));
  EXPECT_EQ(versions_.CountComponents(0, 1, 1), 3);
  // The number comes from the highest in use, 2 + 1 = 3, and not from the 7 set above.
  EXPECT_EQ(versions_.MaxComponentNo(0, 1, 1), 3);
}

// A window's copy made over the one below replaces it on OK, unless the
// window's entry keeps its stored file (an attachment moved away).
TEST_F(WorkAreas_, CommitDeletesTheSupersededCopyUnlessKept) {
  LoadedDocument();
  // Points a component at a new source file and lets the update, with its last argument true, make
  // the local copy. The path is read back from the table because the update sets it there.
  auto copy_from = [&](int16_t area, int16_t index, const std::string& source) {
    ComponentEntry entry = versions_.Components(area)[index];
    entry.original_name = paths::ToWindows(File(source));
    versions_.UpdateComponentEntry(area, entry, true);
    return paths::ToPosix(versions_.Components(area)[index].local_copy);
  };
  const std::string lower0 = copy_from(0, 0, "lower0"), lower1 = copy_from(0, 1, "lower1");
  const int16_t area = versions_.PushWorkArea(kComponentTable);
  // A pushed entry refers to the file of the area below without owning it; only a copy made in the
  // window counts as its own.
  EXPECT_EQ(versions_.Components(area)[0].own_copy, 0);
  const std::string upper0 = copy_from(area, 0, "upper0");
  copy_from(area, 1, "upper1");
  // Version 1/1's component 2 is deleted in the window with the keep flag, which is what spares
  // lower1 at the commit, whereas lower0 is replaced by upper0 and removed.
  versions_.DeleteComponentEntry(area, 1, 1, 2, true);
  versions_.CommitWorkArea(kComponentTable, area);
  EXPECT_FALSE(fs::exists(lower0));
  EXPECT_TRUE(fs::exists(lower1));
  EXPECT_EQ(paths::ToPosix(versions_.Components(0)[0].local_copy), upper0);
  // Flags in the entries use -1 for true; this one has to travel down with the commit.
  EXPECT_EQ(versions_.Components(0)[1].keep_stored_file, -1);
}

TEST_F(WorkAreas_, DeletingAComponentRemovesItsOwnCopy) {
  const std::string copy = File("own.doc");
  LoadedDocument();
  ComponentEntry c = NewComponent(1, 2, paths::ToWindows(copy));
  ASSERT_TRUE(versions_.AddComponentEntry(0, c));
  // The entry is new, so it is removed and its local copy goes too, even though the keep flag is
  // passed; that flag concerns a stored file, as the loaded component below shows.
  EXPECT_EQ(versions_.DeleteComponentEntry(0, 1, 2, 2, true), 2);
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_EQ(versions_.DeleteComponentEntry(0, 1, 2, 1, true), 1);
  EXPECT_EQ(versions_.Components(0)[2].keep_stored_file, -1);
}

// -- Loading on the sample's record files ------------------------------------

class LoadDocument : public RecordedDocument {
 protected:
  // Adds the cases a load has to filter: an attachment with a foreign security code, a checked-out
  // version, and a component whose version does not exist.
  void SetUp() override {
    RecordedDocument::SetUp();
    if (HasFatalFailure()) return;
    AddAttachment(1, 0);
    AddAttachment(2, 4711);  // a security code the user is not granted
    AddAttachment(3, 0);
    for (auto [a, v] : {std::pair{1, 1}, {1, 2}, {2, 1}, {3, 1}}) AddVersion(a, v, a == 1 && v == 2);
    AddComponent(1, 1, 1, "00000001\\00010001.DOC");
    AddComponent(1, 2, 1, "00000001\\00020002.DOC");
    AddComponent(2, 1, 1, "00000001\\00030003.DOC");
    AddComponent(3, 5, 1, "00000001\\00040004.DOC");  // no such version
  }
};

TEST_F(LoadDocument, WithheldAttachmentsDropOutWithTheirVersionsAndComponents) {
  // Both globals are set before the load because the load decides what the user gets to see.
  core::SecurityUnrestricted = false;
  core::UserLevel = "4";
  versions_.InitVersionControl(kDocument, true);
  EXPECT_THAT(Attachments(versions_, 0), ElementsAre(Pair(1, kUnchanged), Pair(3, kUnchanged)));
  EXPECT_THAT(Versions(versions_, 0), ElementsAre(Pair(101, kUnchanged), Pair(102, kUnchanged), Pair(301, kUnchanged)));
  // Component 20101 goes with its withheld attachment, and 30501 is dropped because attachment 3
  // has no version 5.
  EXPECT_THAT(Components(versions_, 0), ElementsAre(Pair(10101, kUnchanged), Pair(10201, kUnchanged)));
  EXPECT_EQ(versions_.Attachments(0)[0].description, "Attachment 1");
  EXPECT_EQ(versions_.Attachments(0)[0].stored, -1);
  const VersionEntry& checked_out = versions_.Versions(0)[1];
  EXPECT_EQ(checked_out.checked_out, -1);
  EXPECT_EQ(checked_out.checked_out_by, "CLERK");
  // The record of version 1/1 names CLERK too, but its flag is "N", so the name is not taken over.
  EXPECT_EQ(versions_.Versions(0)[0].checked_out_by, "");
  EXPECT_EQ(checked_out.date, core::FieldValue(core::Date{2024, 3, 5}));
  EXPECT_EQ(checked_out.time, "093000");
  EXPECT_EQ(versions_.Components(0)[1].stored_name, "00000001\\00020002.DOC");
  EXPECT_EQ(versions_.Components(0)[1].reload_status, "U");
  EXPECT_EQ(versions_.Components(0)[1].file_type, 5);
  EXPECT_TRUE(versions_.NumberedStoreFlag());
  EXPECT_FALSE(core::ComponentStoreDir.empty());
  EXPECT_EQ(core::VersionImageDir, core::ComponentStoreDir);
  EXPECT_EQ(versions_.ScanSettings(), "TIFF_COMPRESS = GROUP4\rOVERWRITE = PROMPT");
}

// Adding needs level 4 and deleting level 6; a level that is empty or not a number gives neither
// right.
TEST_F(LoadDocument, UserLevelGivesTheRightsToAddAndDelete) {
  const struct {
    const char* level;
    bool add, remove;
  } cases[] = {{"3", false, false}, {"4", true, false}, {"5", true, false}, {"6", true, true},
               {"9", true, true},   {"x", false, false}, {"", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    // The level is padded to ten characters, so the load has to cope with the padding when it
    // reads the number.
    core::UserLevel = core::PadToLength(c.level, 10);
    versions_.InitVersionControl(kDocument, true);
    EXPECT_EQ(versions_.AddAllowed(), c.add);
    EXPECT_EQ(versions_.DeleteAllowed(), c.remove);
  }
}

TEST_F(LoadDocument, ADocumentWithoutAttachmentsLoadsEmptyTables) {
  // Loading a document with components first turns the flag on, so the last check proves that the
  // second load resets it instead of finding it never set.
  versions_.InitVersionControl(kDocument, true);
  ASSERT_TRUE(versions_.NumberedStoreFlag());
  versions_.InitVersionControl(4242, true);
  for (int16_t table : {kAttachmentTable, kVersionTable, kComponentTable}) EXPECT_EQ(versions_.EntryCount(table, 0), 0);
  EXPECT_FALSE(versions_.NumberedStoreFlag());
}

// Each version control holds a document of its own: the program's, which
// the windows share, is not touched by another's load.
TEST_F(LoadDocument, TwoVersionControlsHoldTheirOwnDocuments) {
  // The program's version control is shared, so it is emptied first; the zero count at the end
  // then shows that neither load reached it.
  ProgramVersionControl().ClearWorkAreas();
  versions_.InitVersionControl(kDocument, true);
  VersionControl other;
  other.InitVersionControl(4242, true);
  EXPECT_EQ(versions_.CurrentDocumentNo(), kDocument);
  EXPECT_GT(versions_.EntryCount(kAttachmentTable, 0), 0);
  EXPECT_EQ(other.EntryCount(kAttachmentTable, 0), 0);
  EXPECT_EQ(ProgramVersionControl().EntryCount(kAttachmentTable, 0), 0);
}

}  // namespace
}  // namespace brev::attachments
