// The version control's work areas: sequences of pushes, commits, pops and
// edits checked against the entry states they must leave, and the loading of
// one document from ATTS, VERS and COMP.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app_fixture.h"
#include "attachments/component_files.h"
#include "attachments/version_control.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/rights.h"
#include "core/session.h"
#include "forms/run_time_error.h"
#include "testsupport/temp_dir.h"

namespace brev::attachments {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::Pair;

// (number, state) of every counted entry of an area: attachment numbers,
// version numbers, or component numbers.
std::vector<std::pair<int, int>> Attachments(int16_t area) {
  std::vector<std::pair<int, int>> seen;
  for (int i = 0; i < EntryCount[kAttachmentTable][area]; ++i)
    seen.emplace_back(WorkAreas.attachments[area][i].attachment_no, WorkAreas.attachments[area][i].state);
  return seen;
}
std::vector<std::pair<int, int>> Versions(int16_t area) {
  std::vector<std::pair<int, int>> seen;
  for (int i = 0; i < EntryCount[kVersionTable][area]; ++i)
    seen.emplace_back(WorkAreas.versions[area][i].attachment_no * 100 + WorkAreas.versions[area][i].version_no,
                      WorkAreas.versions[area][i].state);
  return seen;
}
std::vector<std::pair<int, int>> Components(int16_t area) {
  std::vector<std::pair<int, int>> seen;
  for (int i = 0; i < EntryCount[kComponentTable][area]; ++i) {
    const ComponentEntry& c = WorkAreas.components[area][i];
    seen.emplace_back(c.attachment_no * 10000 + c.version_no * 100 + c.component_no, c.state);
  }
  return seen;
}

AttachmentEntry Attachment(int16_t number, const std::string& description) {
  AttachmentEntry entry;
  entry.attachment_no = number;
  entry.description = description;
  return entry;
}

class WorkAreas_ : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearWorkAreas();
    KeepStoredFiles = false;
  }
  // Area 0 as loaded: attachment 1 with version 1 (components 1 and 2) and
  // version 2 (component 1).
  static void LoadedDocument() {
    WorkAreas.attachments[0].push_back(Attachment(1, ""));
    WorkAreas.attachments[0][0].stored = -1;
    WorkAreas.attachments[1].resize(1);
    EntryCount[kAttachmentTable][0] = 1;
    const std::pair<int16_t, int16_t> versions[] = {{1, 1}, {1, 2}};
    for (auto [a, v] : versions) {
      VersionEntry entry;
      entry.attachment_no = a;
      entry.version_no = v;
      entry.stored = -1;
      for (auto& area : WorkAreas.versions) area.resize(EntryCount[kVersionTable][0] + 1);
      WorkAreas.versions[0][EntryCount[kVersionTable][0]++] = entry;
    }
    const int16_t components[][3] = {{1, 1, 1}, {1, 1, 2}, {1, 2, 1}};
    for (const auto& c : components) {
      ComponentEntry entry;
      entry.attachment_no = c[0];
      entry.version_no = c[1];
      entry.component_no = c[2];
      entry.position = c[2];
      entry.stored = -1;
      for (auto& area : WorkAreas.components) area.resize(EntryCount[kComponentTable][0] + 1);
      WorkAreas.components[0][EntryCount[kComponentTable][0]++] = entry;
    }
  }
  static ComponentEntry NewComponent(int16_t a, int16_t v, const std::string& copy = "copy") {
    ComponentEntry entry;
    entry.attachment_no = a;
    entry.version_no = v;
    entry.local_copy = copy;
    return entry;
  }
};

struct Sequence {
  std::string name;
  std::function<void()> steps;
  std::vector<std::pair<int, int>> attachments0, versions0, components0;
};

TEST_F(WorkAreas_, SequencesLeaveTheStatesOfTheTable) {
  const Sequence cases[] = {
      {"update marks a loaded entry changed, a new one stays new",
       [] {
         AttachmentEntry a;
         AddAttachmentEntry(0, a);
         UpdateAttachmentEntry(0, Attachment(1, "x"));
         UpdateAttachmentEntry(0, Attachment(2, "y"));
         VersionEntry v;
         v.attachment_no = 1;
         v.version_no = 2;
         UpdateVersionEntry(0, v);
       },
       {{1, kChanged}, {2, kNew}},
       {{101, kUnchanged}, {102, kChanged}},
       {{10101, kUnchanged}, {10102, kUnchanged}, {10201, kUnchanged}}},
      {"a deleted loaded attachment stays, its number is taken again, and a delete reaches the live one",
       [] {
         EXPECT_EQ(DeleteAttachmentEntry(0, 1), 1);
         AttachmentEntry a;
         AddAttachmentEntry(0, a);
         EXPECT_EQ(a.attachment_no, 1);
         EXPECT_EQ(a.description, "*** Attachment 1");
         EXPECT_EQ(FindAttachmentEntry(0, 1), 1);
         EXPECT_EQ(DeleteAttachmentEntry(0, 1), 2);
       },
       {{1, kDeleted}},
       {{101, kDeleted}, {102, kDeleted}},
       {{10101, kDeleted}, {10102, kDeleted}, {10201, kDeleted}}},
      {"a version added and deleted in one window is removed with its components",
       [] {
         VersionEntry v;
         v.attachment_no = 1;
         AddVersionEntry(0, v);
         EXPECT_EQ(v.version_no, 3);
         ComponentEntry c = NewComponent(1, 3, "");
         c.local_copy = "a";
         EXPECT_TRUE(AddComponentEntry(0, c));
         EXPECT_EQ(DeleteVersionEntry(0, 1, 3), 2);
       },
       {{1, kUnchanged}},
       {{101, kUnchanged}, {102, kUnchanged}},
       {{10101, kUnchanged}, {10102, kUnchanged}, {10201, kUnchanged}}},
      {"a moved version: Find misses it, delete leaves it, its components stay findable",
       [] {
         MoveVersionEntry(0, 1, 2, 777, 3, 5);
         EXPECT_EQ(FindVersionEntry(0, 1, 2), -1);
         EXPECT_EQ(FindComponentEntry(0, 1, 2), 2);
         EXPECT_EQ(DeleteVersionEntry(0, 1, 2), 0);
         EXPECT_EQ(WorkAreas.versions[0][1].description, "*** Version 5");
         EXPECT_EQ(WorkAreas.components[0][2].target_document, 777);
         EXPECT_EQ(WorkAreas.components[0][2].position, 3);
       },
       {{1, kUnchanged}},
       {{101, kUnchanged}, {102, kMoved}},
       {{10101, kUnchanged}, {10102, kUnchanged}, {10201, kMoved}}},
      {"a component added to a version takes the next component number, not 1",
       [] {
         ComponentEntry c = NewComponent(1, 1);
         EXPECT_TRUE(AddComponentEntry(0, c));
         EXPECT_EQ(c.position, 3);
         EXPECT_EQ(DeleteComponentEntry(0, 1, 1, 1), 1);
         ComponentEntry d = NewComponent(1, 1);
         EXPECT_TRUE(AddComponentEntry(0, d));
       },
       {{1, kUnchanged}},
       {{101, kUnchanged}, {102, kUnchanged}},
       {{10101, kDeleted}, {10102, kUnchanged}, {10201, kUnchanged}, {10103, kNew}, {10104, kNew}}},
      {"a cancelled window leaves the areas below as they were",
       [] {
         const int16_t area = PushWorkArea(kComponentTable);
         ComponentEntry c = NewComponent(1, 2);
         AddComponentEntry(area, c);
         DeleteComponentEntry(area, 1, 1, 2);
         PopWorkArea(kComponentTable, area);
         EXPECT_EQ(CurrentArea[kComponentTable], 0);
       },
       {{1, kUnchanged}},
       {{101, kUnchanged}, {102, kUnchanged}},
       {{10101, kUnchanged}, {10102, kUnchanged}, {10201, kUnchanged}}},
      {"an OK commits every window down to area 0",
       [] {
         const int16_t att = PushWorkArea(kAttachmentTable);
         const int16_t ver = PushWorkArea(kVersionTable);
         const int16_t comp1 = PushWorkArea(kComponentTable);
         const int16_t ver2 = PushWorkArea(kVersionTable);
         const int16_t comp2 = PushWorkArea(kComponentTable);
         EXPECT_EQ(ver2, 2);
         VersionEntry v;
         v.attachment_no = 1;
         AddVersionEntry(ver2, v);
         ComponentEntry c = NewComponent(1, 3);
         AddComponentEntry(comp2, c);
         DeleteComponentEntry(comp2, 1, 2, 1);
         CommitWorkArea(kVersionTable, ver2);
         CommitWorkArea(kComponentTable, comp2);
         PopWorkArea(kVersionTable, ver2);
         PopWorkArea(kComponentTable, comp2);
         AttachmentEntry a;
         AddAttachmentEntry(att, a);
         for (int16_t table : {kAttachmentTable, kVersionTable, kComponentTable})
           CommitWorkArea(table, table == kAttachmentTable ? att : table == kVersionTable ? ver : comp1);
       },
       {{1, kUnchanged}, {2, kNew}},
       {{101, kUnchanged}, {102, kUnchanged}, {103, kNew}},
       {{10101, kUnchanged}, {10102, kUnchanged}, {10201, kDeleted}, {10301, kNew}}},
  };
  for (const Sequence& sequence : cases) {
    SCOPED_TRACE(sequence.name);
    ClearWorkAreas();
    LoadedDocument();
    sequence.steps();
    EXPECT_THAT(Attachments(0), ElementsAreArray(sequence.attachments0));
    EXPECT_THAT(Versions(0), ElementsAreArray(sequence.versions0));
    EXPECT_THAT(Components(0), ElementsAreArray(sequence.components0));
  }
}

TEST_F(WorkAreas_, PushPastTheLastAreaAndInsertWithoutAComponentAreErrorNine) {
  LoadedDocument();
  PushWorkArea(kAttachmentTable);
  auto error_number = [](const std::function<void()>& step) {
    try {
      step();
    } catch (const forms::RunTimeError& error) {
      return error.Number();
    }
    return 0;
  };
  EXPECT_EQ(error_number([] { PushWorkArea(kAttachmentTable); }), forms::kErrSubscript);
  EXPECT_EQ(CurrentArea[kAttachmentTable], 1);
  PushWorkArea(kVersionTable);
  PushWorkArea(kVersionTable);
  EXPECT_EQ(error_number([] { PushWorkArea(kVersionTable); }), forms::kErrSubscript);
  EXPECT_EQ(CurrentArea[kVersionTable], 2);

  VersionEntry key;
  key.attachment_no = 1;
  key.version_no = 9;
  ComponentEntry c = NewComponent(0, 0);
  EXPECT_EQ(error_number([&] { InsertComponentEntry(0, key, c); }), forms::kErrSubscript);
  EXPECT_EQ(EntryCount[kComponentTable][0], 3);
}

TEST_F(WorkAreas_, InsertGoesAheadOfTheFirstComponentAndShiftsTheRest) {
  LoadedDocument();
  VersionEntry key;
  key.attachment_no = 1;
  key.version_no = 1;
  ComponentEntry c = NewComponent(0, 0);
  c.component_no = 7;  // not consulted
  EXPECT_TRUE(InsertComponentEntry(0, key, c));
  EXPECT_EQ(c.position, 1);
  std::vector<int> positions;
  for (int i = 0; i < EntryCount[kComponentTable][0]; ++i) positions.push_back(WorkAreas.components[0][i].position);
  EXPECT_THAT(positions, ElementsAre(2, 3, 1, 1));
  EXPECT_EQ(CountComponents(0, 1, 1), 3);
  EXPECT_EQ(MaxComponentNo(0, 1, 1), 3);
}

TEST_F(WorkAreas_, CommitDeletesTheSupersededCopyUnlessKept) {
  testsupport::TempDir folder;
  auto file = [&](const std::string& name) {
    const fs::path path = folder.path() / name;
    std::ofstream(path) << name;
    return path.string();
  };
  LoadedDocument();
  WorkAreas.components[0][0].local_copy = file("lower0");
  WorkAreas.components[0][0].own_copy = -1;
  WorkAreas.components[0][1].local_copy = file("lower1");
  WorkAreas.components[0][1].own_copy = -1;
  const int16_t area = PushWorkArea(kComponentTable);
  EXPECT_EQ(WorkAreas.components[area][0].own_copy, 0);
  for (int i : {0, 1}) {
    WorkAreas.components[area][i].local_copy = file("upper" + std::to_string(i));
    WorkAreas.components[area][i].own_copy = -1;
  }
  WorkAreas.components[area][1].keep_stored_file = -1;
  CommitWorkArea(kComponentTable, area);
  EXPECT_FALSE(fs::exists(folder.path() / "lower0"));
  EXPECT_TRUE(fs::exists(folder.path() / "lower1"));
  EXPECT_EQ(WorkAreas.components[0][0].local_copy, (folder.path() / "upper0").string());
}

TEST_F(WorkAreas_, DeletingAComponentRemovesItsOwnCopy) {
  testsupport::TempDir folder;
  const fs::path copy = folder.path() / "own.doc";
  std::ofstream(copy) << "x";
  LoadedDocument();
  ComponentEntry c = NewComponent(1, 2, copy.string());
  ASSERT_TRUE(AddComponentEntry(0, c));
  KeepStoredFiles = true;
  EXPECT_EQ(DeleteComponentEntry(0, 1, 2, 2), 2);
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_EQ(DeleteComponentEntry(0, 1, 2, 1), 1);
  EXPECT_EQ(WorkAreas.components[0][2].keep_stored_file, -1);
}

// -- Loading on the sample's record files ------------------------------------

constexpr int32_t kDocument = 9001;

class LoadDocument : public app::testing::AppFixture {
 protected:
  void SetUp() override {
    Start();
    for (RecordFile file : {kAtts, kVers, kComp}) {
      core::db_io_close(file);
      core::db_io_open(file, "");
      if (core::db_io_erc != 0) core::db_io_create(file, "");
      ASSERT_EQ(core::db_io_erc, 0);
    }
    AddAttachment(1, 0);
    AddAttachment(2, 4711);  // a security code the user is not granted
    AddAttachment(3, 0);
    for (auto [a, v] : {std::pair{1, 1}, {1, 2}, {2, 1}, {3, 1}}) AddVersion(a, v, a == 1 && v == 2);
    AddComponent(1, 1, 1, "00000001\\00010001.DOC");
    AddComponent(1, 2, 1, "00000001\\00020002.DOC");
    AddComponent(2, 1, 1, "00000001\\00030003.DOC");
    AddComponent(3, 5, 1, "00000001\\00040004.DOC");  // no such version
  }
  static void AddAttachment(int32_t number, int32_t security) {
    core::ClearRecordBuffer(kAtts);
    core::SetField(core::ATTS_docintno, kDocument);
    core::SetField(core::ATTS_no, number);
    core::SetField(core::ATTS_description, "Attachment " + std::to_string(number));
    core::SetField(core::ATTS_sec, security);
    core::db_io_add(kAtts);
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
    core::SetField(core::COMP_number1, 5);
    core::SetField(core::COMP_number2, 1);
    core::SetField(core::COMP_reload_state, std::string("U"));
    core::db_io_add(kComp);
    ASSERT_EQ(core::db_io_erc, 0);
  }
};

TEST_F(LoadDocument, WithheldAttachmentsDropOutWithTheirVersionsAndComponents) {
  core::SecurityUnrestricted = false;
  core::UserLevel = "4";
  InitVersionControl(kDocument, true);
  EXPECT_THAT(Attachments(0), ElementsAre(Pair(1, kUnchanged), Pair(3, kUnchanged)));
  EXPECT_THAT(Versions(0), ElementsAre(Pair(101, kUnchanged), Pair(102, kUnchanged), Pair(301, kUnchanged)));
  EXPECT_THAT(Components(0), ElementsAre(Pair(10101, kUnchanged), Pair(10201, kUnchanged)));
  EXPECT_EQ(WorkAreas.attachments[0][0].description, "Attachment 1");
  EXPECT_EQ(WorkAreas.attachments[0][0].stored, -1);
  const VersionEntry& checked_out = WorkAreas.versions[0][1];
  EXPECT_EQ(checked_out.checked_out, -1);
  EXPECT_EQ(checked_out.checked_out_by, "CLERK");
  EXPECT_EQ(WorkAreas.versions[0][0].checked_out_by, "");
  EXPECT_EQ(checked_out.date, core::FieldValue(core::Date{2024, 3, 5}));
  EXPECT_EQ(checked_out.time, "093000");
  EXPECT_EQ(WorkAreas.components[0][1].stored_name, "00000001\\00020002.DOC");
  EXPECT_EQ(WorkAreas.components[0][1].reload_status, "U");
  EXPECT_EQ(WorkAreas.components[0][1].file_type, 5);
  EXPECT_TRUE(NumberedStoreFlag);
  EXPECT_FALSE(core::ComponentStoreDir.empty());
  EXPECT_EQ(core::VersionImageDir, core::ComponentStoreDir);
  EXPECT_EQ(ScanSettings, "TIFF_COMPRESS = GROUP4\rOVERWRITE = PROMPT");
}

TEST_F(LoadDocument, UserLevelGivesTheRightsToAddAndDelete) {
  const struct {
    const char* level;
    bool add, remove;
  } cases[] = {{"3", false, false}, {"4", true, false}, {"5", true, false}, {"6", true, true},
               {"9", true, true},   {"x", false, false}, {"", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    core::UserLevel = core::PadToLength(c.level, 10);
    InitVersionControl(kDocument, true);
    EXPECT_EQ(AddAllowed, c.add);
    EXPECT_EQ(DeleteAllowed, c.remove);
  }
}

TEST_F(LoadDocument, ADocumentWithoutAttachmentsLoadsEmptyTables) {
  InitVersionControl(kDocument, true);
  ASSERT_TRUE(NumberedStoreFlag);
  InitVersionControl(4242, true);
  EXPECT_EQ(EntryCount[kAttachmentTable][0], 0);
  EXPECT_EQ(EntryCount[kVersionTable][0], 0);
  EXPECT_EQ(EntryCount[kComponentTable][0], 0);
  EXPECT_FALSE(NumberedStoreFlag);
}

}  // namespace
}  // namespace brev::attachments
