// The Pick menu: the three commands over the handed-over item values, the
// picking-list entries they store and the one-second "OK" caption.
#include <gtest/gtest.h>

#include <list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/dictionary_fields.h"
#include "core/record_layer.h"
#include "forms/testing/harness.h"
#include "launcher/main_window.h"
#include "launcher/pick_commands.h"
#include "launcher/picking_list.h"
#include "launcher/session_values.h"
#include "launcher_fixture.h"
#include "lock_holder_process.h"

namespace brev::launcher {
namespace {

using core::FieldAt;

// Shown when the box value is absent or blank. The other two texts are less symmetrical: a blank
// document value ends the command silently, and the file text appears when the part is absent.
constexpr char kNoBox[] =
    "Please select a box within one of the modules. This function allows the last selected box to be added to "
    "your picking list.";
constexpr char kNoDocument[] =
    "Please select a loose document within one of the modules. This function allows the last selected loose "
    "document to be added to your picking list.";
constexpr char kNoFile[] =
    "Please select a file within one of the modules. This function allows the last selected file to be added to "
    "your picking list.";

// Drives the three menu entries on a loaded main window. A scripted clock replaces real waiting
// and doubles as the witness for the caption, which is back to normal by the time a click returns.
class PickCommands : public testkit::LauncherFixture {
 protected:
  PickCommands() {
    SelectDatabase(Folder(), "DB1");
    OpenFiles({kBox, kDocs, kFile, kPl});
    AddRecord(kBox, {{&core::BOX_no, std::string("BX-1")}});
    AddRecord(kDocs, {{new_field(kDocs, 24, 8), std::string("00000001")},
                      {&core::DOCS_registration, std::string("D-LOOSE")}, {&core::DOCS_on_file, std::string("N")}});
    AddRecord(kDocs, {{new_field(kDocs, 24, 8), std::string("00000002")},
                      {&core::DOCS_registration, std::string("D-FILED")}, {&core::DOCS_on_file, std::string("Y")}});
    // A lower-case "y" does not count as on file, so this document can still be picked as a loose
    // one.
    AddRecord(kDocs, {{new_field(kDocs, 24, 8), std::string("00000003")},
                      {&core::DOCS_registration, std::string("D-LOWER")}, {&core::DOCS_on_file, std::string("y")}});
    AddRecord(kFile, {{&core::FILE_no, std::string("F-1")},
                      {&core::FILE_part_no, std::string("0007")},
                      {&core::FILE_location, std::string("AB12")}});
    // Stored entries carry this user, so a test can write as somebody else by changing it.
    PickingListUser = "CLERK";
    for (const char* name : {"DFAULT-BOX-NO", "DFAULT-REGNO", "DFAULT-FILE-NO", "DFAULT-PART-NO"}) RemoveValue(name);
    // The clock moves a quarter second a reading and notes the caption the
    // user sees meanwhile.
    SetPickClock([this] {
      captions_.push_back(main_.mnuPick->Caption());
      // Readings start at 100.25, so a wait that ends one second after its first reading is over
      // at the fifth, 101.25, and no real time passes.
      return now_ += 0.25;
    });
  }
  ~PickCommands() override {
    // The clock function holds a pointer to this fixture and must be gone before the fixture is.
    SetPickClock(nullptr);
    // An ender that does nothing is set before the forms are unloaded, so that unloading the main
    // window cannot end the test process through it.
    SetProcessEnder([](int) {});
    forms::Forms().UnloadAll();
  }
  // The caller gets a pointer into fields_. That is a std::list, whose elements stay put as more
  // are added; in a vector a later push_back could leave earlier pointers dangling.
  const core::FieldDescriptor* new_field(RecordFile file, int offset, int length) {
    fields_.push_back(FieldAt(file, offset, length));
    return &fields_.back();
  }
  // Every entry as kind|number|part|first field|user, blanks trimmed.
  std::vector<std::string> Entries() {
    std::vector<std::string> rows;
    // An empty buffer makes the browse on key 1 begin at the first entry. The loop ends at the
    // first status other than 0, and rows come out in key order: user, then kind, then item.
    core::ClearRecordBuffer(kPl);
    core::db_io_start(kPl, 1, 0, 0);
    for (core::db_io_next(kPl, 1); core::db_io_erc == 0; core::db_io_next(kPl, 1))
      rows.push_back(FieldText(kPl, 4, 1) + "|" + core::FieldText(core::PL18_file_no) + "|" + FieldText(kPl, 25, 4) + "|" +
                     FieldText(kPl, 0, 4) + "|" + FieldText(kPl, 29, 10));
    core::db_io_endstart(kPl);
    return rows;
  }
  void ClearEntries() {
    // Each round browses afresh for the first entry left, ends the browse, reads that entry again
    // with 2 and deletes it. The loop ends when the browse finds nothing.
    for (;;) {
      core::ClearRecordBuffer(kPl);
      core::db_io_start(kPl, 1, 0, 0);
      core::db_io_next(kPl, 1);
      // The status is saved before the browse is closed, so that a status set by db_io_endstart is
      // not mistaken for the result of the search.
      const bool found = core::db_io_erc == 0;
      core::db_io_endstart(kPl);
      if (!found) return;
      core::db_io_read(kPl, 1, 2);
      core::db_io_delete(kPl);
      // A failed delete leaves the helper here; otherwise the same entry would be found again
      // forever.
      ASSERT_EQ(core::db_io_erc, 0);
    }
  }
  void Pick(forms::Menu* entry) {
    // Captions from an earlier pick would let Acknowledged report an "OK" that this pick never
    // showed.
    captions_.clear();
    entry->PerformClick();
  }
  // True when the caption was "OK" at the first clock reading of the pick and is the normal one
  // again now. A pick that never waits reads no clock and leaves captions_ empty.
  bool Acknowledged() const {
    return !captions_.empty() && captions_.front() == "OK" && main_.mnuPick->Caption() == "&Pick";
  }

  forms::testing::Harness h_;
  // Members are built in the order they are declared, so the harness exists before the main window
  // is loaded.
  Brevwin& main_ = LoadBrevwin();
  std::list<core::FieldDescriptor> fields_;
  std::vector<std::string> captions_;
  double now_ = 100.0;
};

struct PickCase {
  const char* name;
  int command;  // 0 box, 1 document, 2 file
  std::map<std::string, std::string> handed_over;
  int answer;
  std::vector<std::string> prompts;
  std::vector<std::string> entries;
};

TEST_F(PickCommands, StoresTheHandedOverItemAfterTheChecks) {
  const std::string ask_box = "Click OK to record Box: BX-1 in Picking List";
  const std::string ask_document = "Click OK to record Document in Picking List\rDocument D-LOOSE";
  // The file prompt shows the part as handed over, padded to four ("7   "), while the entry stores
  // 0007 and takes AB12 from the file record. An unknown box and a blank file are still asked
  // about, and only after OK is nothing stored.
  const std::vector<PickCase> cases = {
      {"box", 0, {{"DFAULT-BOX-NO", "BX-1"}}, forms::vbOK, {ask_box}, {"B|BX-1|||CLERK"}},
      {"box missing", 0, {}, forms::vbOK, {kNoBox}, {}},
      {"box blank", 0, {{"DFAULT-BOX-NO", "   "}}, forms::vbOK, {kNoBox}, {}},
      {"box cancelled", 0, {{"DFAULT-BOX-NO", "BX-1"}}, forms::vbCancel, {ask_box}, {}},
      {"box unknown", 0, {{"DFAULT-BOX-NO", "BX-9"}}, forms::vbOK, {"Click OK to record Box: BX-9 in Picking List"}, {}},
      {"document", 1, {{"DFAULT-REGNO", "D-LOOSE"}}, forms::vbOK, {ask_document}, {"D|D-LOOSE|||CLERK"}},
      {"document missing", 1, {}, forms::vbOK, {kNoDocument}, {}},
      {"document blank", 1, {{"DFAULT-REGNO", "  "}}, forms::vbOK, {}, {}},
      {"document on file", 1, {{"DFAULT-REGNO", "D-FILED"}}, forms::vbOK,
       {"Document D-FILED is on file. Please select a loose document."}, {}},
      {"document lower-case switch is loose", 1, {{"DFAULT-REGNO", "D-LOWER"}}, forms::vbOK,
       {"Click OK to record Document in Picking List\rDocument D-LOWER"}, {"D|D-LOWER|||CLERK"}},
      {"document cancelled", 1, {{"DFAULT-REGNO", "D-LOOSE"}}, forms::vbCancel, {ask_document}, {}},
      {"file part formatted", 2, {{"DFAULT-FILE-NO", "F-1"}, {"DFAULT-PART-NO", "7"}}, forms::vbOK,
       {"Click OK to record File Number in Picking List\rFile F-1  Part 7   "}, {"F|F-1|0007|AB12|CLERK"}},
      {"file without part", 2, {{"DFAULT-FILE-NO", "F-1"}}, forms::vbOK, {kNoFile}, {}},
      {"file blank", 2, {{"DFAULT-FILE-NO", " "}, {"DFAULT-PART-NO", " "}}, forms::vbOK,
       {"Click OK to record File Number in Picking List\rFile   Part     "}, {}},
      {"file cancelled", 2, {{"DFAULT-FILE-NO", "F-1"}, {"DFAULT-PART-NO", "0007"}}, forms::vbCancel,
       {"Click OK to record File Number in Picking List\rFile F-1  Part 0007"}, {}},
  };
  for (const PickCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A pick leaves the handed-over values in place, so the values of the previous case have to be
    // removed here.
    for (const char* name : {"DFAULT-BOX-NO", "DFAULT-REGNO", "DFAULT-FILE-NO", "DFAULT-PART-NO"}) RemoveValue(name);
    for (const auto& [name, value] : c.handed_over) WriteValue(name.c_str(), value);
    {
      core::testkit::MessageRecorder recorder(c.answer);
      Pick(c.command == 0 ? main_.PickBox : c.command == 1 ? main_.PickDoc : main_.PickFile);
      EXPECT_EQ(recorder.Prompts(), c.prompts);
    }
    EXPECT_EQ(Entries(), c.entries);
    // The "OK" caption must appear exactly when an entry was stored, not merely when the user
    // agreed.
    EXPECT_EQ(Acknowledged(), !c.entries.empty());
    // The values stay for the next pick.
    for (const auto& [name, value] : c.handed_over) EXPECT_EQ(Value(name.c_str()), value);
    ClearEntries();
  }
}

// Picking one item twice leaves one entry, with the values of the second pick;
// another user's entry of the same item stays.
TEST_F(PickCommands, ARepeatedPickLeavesOneEntry) {
  // This entry has the same user, file and part as the later pick, so its "OLD " must give way to
  // AB12 from the file record. The one stored for OTHER differs only in the user and keeps "OTH".
  AddFileToPickingList("F-1", "0007", "OLD ");
  PickingListUser = "OTHER";
  AddFileToPickingList("F-1", "0007", "OTH ");
  PickingListUser = "CLERK";
  WriteValue("DFAULT-FILE-NO", "F-1");
  WriteValue("DFAULT-PART-NO", "7");
  WriteValue("DFAULT-BOX-NO", "BX-1");
  WriteValue("DFAULT-REGNO", "D-LOOSE");
  // Two rounds of three commands make six picks, yet CLERK ends with three entries, one for each
  // item.
  for (int round = 0; round < 2; ++round)
    for (forms::Menu* entry : {main_.PickFile, main_.PickDoc, main_.PickBox}) Pick(entry);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"B|BX-1|||CLERK", "D|D-LOOSE|||CLERK", "F|F-1|0007|AB12|CLERK",
                                                 "F|F-1|0007|OTH|OTHER"}));
}

// Another session holding the user's entry of the item locked: the write
// fails, its message shows the record library's status, and no "OK" follows.
TEST_F(PickCommands, AFailingWriteShowsItsMessage) {
  // The entry has to exist first, as the other session locks this very record, named by user, kind
  // and number.
  AddDocumentToPickingList("D-LOOSE");
  const testkit::LockHolder other(Folder(), "DB1", "PL:CLERK/D/D-LOOSE", dir_.path() / "holder.status");
  ASSERT_EQ(other.status(), 0);

  WriteValue("DFAULT-REGNO", "D-LOOSE");
  core::testkit::MessageRecorder recorder(forms::vbOK);
  Pick(main_.PickDoc);
  // Stops the test if the second message is missing, since it is indexed below.
  ASSERT_EQ(recorder.Prompts().size(), 2u) << ::testing::PrintToString(recorder.Prompts());
  EXPECT_EQ(recorder.Prompts()[0], "Click OK to record Document in Picking List\rDocument D-LOOSE");
  EXPECT_TRUE(recorder.Prompts()[1].starts_with("Error writing to Picking List file - ")) << recorder.Prompts()[1];
  // A 0 here would mean that the status of some later, successful call was shown in place of the
  // one that failed.
  EXPECT_NE(recorder.Prompts()[1], "Error writing to Picking List file - 0");
  EXPECT_FALSE(Acknowledged());
  EXPECT_EQ(Entries(), std::vector<std::string>{"D|D-LOOSE|||CLERK"});
}

// The first reading is the start. 10.99 is still short of a second and 11.0 ends the wait, so four
// readings are used and 50.0 is left. After midnight the clock falls from 86399.7 to 0.1; a
// reading below the start ends the wait at once, as the difference would otherwise stay negative
// for almost a day.
TEST(PickWait, EndsAfterOneSecondOrWhenMidnightPasses) {
  std::vector<double> readings = {10.0, 10.5, 10.99, 11.0, 50.0};
  size_t next = 0;
  WaitOneSecond([&] { return readings[next++]; });
  EXPECT_EQ(next, 4u);
  readings = {86399.5, 86399.7, 0.1, 0.5};
  next = 0;
  WaitOneSecond([&] { return readings[next++]; });
  EXPECT_EQ(next, 3u);
}

// Blanks around a number are dropped before it is filled with zeros, so " 12 " becomes 0012. Other
// text is only padded to four, and a blank or empty part becomes four blanks, not 0000.
TEST(PickPart, NumbersGetFourDigitsOthersStay) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"7", "0007"}, {"7   ", "0007"}, {" 12 ", "0012"}, {"0001", "0001"}, {"A1", "A1  "}, {"    ", "    "}, {"", "    "}};
  for (const auto& [part, formatted] : cases) EXPECT_EQ(FormatPartNumber(part), formatted) << part;
}

}  // namespace
}  // namespace brev::launcher
