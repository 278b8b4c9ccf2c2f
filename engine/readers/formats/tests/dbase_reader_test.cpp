#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "dbase_maker.h"
#include "engine/frame/block_manager.h"
#include "engine/frame/database_state.h"
#include "engine/frame/host_path.h"
#include "engine/readers/formats/dbase_reader.h"
#include "engine/readers/formats/dbase_table.h"
#include "reader_test_support.h"
#include "test_bytes.h"

namespace brev::engine {
namespace {

using testing::DBaseFieldSpec;
using testing::DBaseMaker;
using testing::ReaderFixture;

using testing::kParagraphMark;
constexpr std::uint16_t kIdent = rule_flag::kIdent;
constexpr std::uint16_t kFullRec = rule_flag::kFullRec;

class DBaseTest : public ReaderFixture {
 protected:
  void Write_Table(const std::string& name, const DBaseMaker& maker, const char* memo_extension = nullptr) {
    Write(name + ".DBF", maker.Table());
    if (memo_extension != nullptr) Write(name + memo_extension, maker.Memo_File());
  }

  // Opens a table document by name; the open's result.
  int Open_Name(const std::string& name, std::uint16_t flags, const std::string& ident = "") {
    Close_Document_Reader(reader_);
    reader_ = ReaderState();
    reader_.format = format::kDbase;
    reader_.flags = flags;
    reader_.ident_field = ident;
    return Open_Document_Reader(reader_, name);
  }

  std::string Read_Name(const std::string& name, std::uint16_t flags, const std::string& ident = "") {
    EXPECT_EQ(Open_Name(name, flags, ident), 0) << name;
    return Characters();
  }

  // The record names of a walk that skips deleted records, view by view.
  std::vector<std::string> Walk(const std::string& table_name, std::uint16_t flags, const std::string& ident = "") {
    DBaseTable table;
    EXPECT_EQ(table.Open(table_name, flags, ident), 0);
    std::vector<std::string> names;
    while (table.Read_Next_Record(true))
      for (int view = 0; view <= table.Memo_Count(); ++view) names.push_back(table.Record_Name(view));
    return names;
  }

  // Staff table of dBASE III with memos: a live record, a deleted one, and
  // one whose memo is longer than a memo block.
  std::string long_memo_;
  void Write_Staff(std::uint8_t version = 0x83) {
    DBaseMaker staff(version, {{"NAME", 'C', 24}, {"AGE", 'N', 3}, {"NOTES", 'M', 10}});
    staff.Record({"Alice Longername Smithers", "30", staff.Memo("likes cats\r\nand dogs\x8D soft")});
    staff.Record({"Bob", "41", staff.Memo("gone")}, '*');
    for (int i = 0; long_memo_.size() < 1500; ++i) long_memo_ += "word" + std::to_string(i) + " ";
    staff.Record({"Carol", "52", staff.Memo(long_memo_)});
    staff.Record({"Dan", "60", ""});
    Write_Table("STAFF", staff, ".DBT");
  }
};

TEST_F(DBaseTest, OpenResults) {
  DBaseMaker plain(0x03, {{"NAME", 'C', 8}});
  plain.Record({"x"});
  Write("PLAIN.DBF", plain.Table());
  DBaseMaker four(0x8B, {{"NAME", 'C', 8}, {"TEXT", 'M', 10}});
  four.Record({"y", four.Memo("z")});
  Write_Table("FOUR", four, ".DBT");
  Write("NOMEMO.DBF", four.Table());
  DBaseMaker fox(0xF5, {{"NAME", 'C', 8}, {"TEXT", 'M', 10}}, 64);
  Write("NOFPT.DBF", fox.Table());
  std::string foreign = plain.Table();
  foreign[0] = 0x30;
  Write("FOREIGN.DBF", foreign);
  Write("SHORT.DBF", plain.Table().substr(0, 31));
  Write("CUT.DBF", plain.Table().substr(0, 50));
  std::string wide = plain.Table();
  wide[10] = 5;  // records shorter than their fields
  Write("WIDE.DBF", wide);
  const struct {
    const char* name;
    int result;
  } cases[] = {{"PLAIN.DBF", 0},   {"FOUR.DBF", 0},  {"MISSING.DBF", 1}, {"SHORT.DBF", 2}, {"FOREIGN.DBF", 3},
               {"CUT.DBF", 4},     {"WIDE.DBF", 4},  {"NOMEMO.DBF", 5},  {"NOFPT.DBF", 5}};
  for (const auto& c : cases) {
    DBaseTable table;
    EXPECT_EQ(table.Open(c.name, 0, ""), c.result) << c.name;
  }
}

TEST_F(DBaseTest, WalkNamesRecordsAndMemosWithTheirTitles) {
  Write_Staff();
  // IDENT with the field: the title is the field's text in upper case, cut
  // to 20 characters; the deleted record is skipped.
  EXPECT_EQ(Walk("STAFF.DBF", kIdent, "name"),
            (std::vector<std::string>{"STAFF.DBF 000001 ALICE LONGERNAME SMI",
                                      "STAFF.DBF 000001 NOTES ALICE LONGERNAME SMI",
                                      "STAFF.DBF 000003 CAROL", "STAFF.DBF 000003 NOTES CAROL", "STAFF.DBF 000004 DAN",
                                      "STAFF.DBF 000004 NOTES DAN"}));
  // IDENT naming no field: the first field that is not a memo.
  EXPECT_EQ(Walk("STAFF.DBF", kIdent, "NOSUCH")[0], "STAFF.DBF 000001 ALICE LONGERNAME SMI");
  // Without IDENT the title is empty.
  EXPECT_EQ(Walk("STAFF.DBF", 0)[1], "STAFF.DBF 000001 NOTES ");
  // A walk that keeps deleted records sees them with their flag.
  DBaseTable table;
  ASSERT_EQ(table.Open("STAFF.DBF", 0, ""), 0);
  ASSERT_TRUE(table.Read_Next_Record(false));
  ASSERT_TRUE(table.Read_Next_Record(false));
  EXPECT_TRUE(table.Deleted());
  EXPECT_EQ(table.Record_Number(), 2);
  EXPECT_EQ(table.Record_Name(2), "");  // no second memo field
}

TEST_F(DBaseTest, MemosOpenByNameAndReadWhole) {
  Write_Staff();
  // 0x8D is nothing.
  EXPECT_EQ(Read_Name("STAFF.DBF 000001 NOTES ALICE", kIdent, "NAME"), "likes cats" + kParagraphMark + " and dogs soft");
  // Longer than any block: read whole, the name in parentheses.
  EXPECT_EQ(Read_Name("STAFF.DBF (000003 NOTES CAROL)", 0), long_memo_);
  // A memo's time stamp is its block number under dBASE III.
  EXPECT_EQ(Open_Name("STAFF.DBF 000001 NOTES", 0), 0);
  EXPECT_EQ(Get_Current_Document_Time_Stamp(reader_), 1);
  const struct {
    const char* name;
    std::uint16_t flags;
  } refused[] = {{"STAFF.DBF 000002 NOTES BOB", 0},   // deleted
                 {"STAFF.DBF 000009 NOTES", 0},       // beyond the table
                 {"STAFF.DBF 000001 REMARKS", 0},     // no such memo field
                 {"STAFF.DBF 000001", 0},             // no memo named
                 {"STAFF.DBF 0000x1 NOTES", 0},       // not a number
                 {"STAFFDBF 000001 NOTES", 0},        // no '.'
                 {"OTHER.DBF 000001 NOTES", 0},       // no table
                 {"STAFF.DBF 000002", kFullRec}};
  for (const auto& c : refused) EXPECT_EQ(Open_Name(c.name, c.flags), 1) << c.name;
}

TEST_F(DBaseTest, WholeRecordsCarryLabelsAndMemos) {
  DBaseMaker table(0x83, {{"NAME", 'C', 6}, {"_DBASELOCK", 'C', 8}, {"NOTES", 'M', 10}, {"CITY", 'C', 5}});
  table.Record({"Ann", std::string("\x34\x12rest\x1A\r", 8), table.Memo("memo\rtext"), "Oslo"});
  table.Record({"Ben", std::string("\x01\x00", 2), "", "Rome"});
  Write_Table("LOCKED", table, ".DBT");
  const std::string label_name = "NAME:        ", label_notes = "NOTES:       ", label_city = "CITY:        ";
  EXPECT_EQ(Read_Name("LOCKED.DBF 000001", kFullRec),
            label_name + "Ann   " + kParagraphMark + label_notes + "memo" + kParagraphMark + "text" + kParagraphMark + label_city + "Oslo " + kParagraphMark);
  // The lock field is not listed; its first two bytes are every record's time stamp.
  EXPECT_EQ(Get_Current_Document_Time_Stamp(reader_), 0x1234);
  // A memo field without a block reads the field's own bytes.
  EXPECT_EQ(Read_Name("LOCKED.DBF 000002 BEN", kFullRec),
            label_name + "Ben   " + kParagraphMark + label_notes + std::string(10, ' ') + kParagraphMark + label_city + "Rome " + kParagraphMark);
  EXPECT_EQ(Get_Current_Document_Time_Stamp(reader_), 1);

  // Without a lock field, whole records carry the table file's time; bytes
  // below 0x20 in a field are blanks, so a 0x1A ends nothing.
  DBaseMaker plain(0x03, {{"CODE", 'C', 4}, {"CITY", 'C', 5}});
  plain.Record({std::string("a\x1A\x0C" "b", 4), "Bonn"});
  Write("PLAIN.DBF", plain.Table());
  EXPECT_EQ(Read_Name("PLAIN.DBF 000001", kFullRec), "CODE:        a  b" + kParagraphMark + label_city + "Bonn " + kParagraphMark);
  std::int32_t file_time = 0;
  RecordFile file;
  ASSERT_EQ(file.file.Open(Host_Path("PLAIN.DBF"), FileAccessMode::kRead, OpenDisposition::kOpenExisting), 0);
  Get_File_Time(file, file_time);
  EXPECT_EQ(Get_Current_Document_Time_Stamp(reader_), file_time);
}

TEST_F(DBaseTest, DBase4AndFoxProMemoLayouts) {
  for (int block : {64, 128}) {
    DBaseMaker fox(0xF5, {{"NAME", 'C', 6}, {"NOTES", 'M', 10}}, block);
    fox.Record({"Eve", fox.Memo(std::string(150, 'f') + " end")});
    fox.Record({"Finn", fox.Memo("")});
    Write_Table("FOX", fox, ".FPT");
    EXPECT_EQ(Read_Name("FOX.DBF 000001 NOTES", 0), std::string(150, 'f') + " end") << block;
    EXPECT_EQ(Get_Current_Document_Time_Stamp(reader_), 154);  // the memo's length
    // An empty memo reads as nothing, and the scanner's time stamp 0 leaves it out.
    EXPECT_EQ(Read_Name("FOX.DBF 000002 NOTES", 0), "");
    DBaseTable table;
    ASSERT_EQ(table.Open("FOX.DBF", 0, ""), 0);
    table.Seek_Record(2);
    ASSERT_TRUE(table.Read_Next_Record(true));
    EXPECT_EQ(table.Record_Time_Stamp(1), 0);
  }

  DBaseMaker four(0x8B, {{"NAME", 'C', 6}, {"NOTES", 'M', 10}});
  four.Record({"Gus", four.Memo(std::string(700, 'g'))});
  std::string head_beyond = four.Memo("short");
  four.Record({"Hal", head_beyond});
  std::string memo = four.Memo_File();
  memo.replace(static_cast<std::size_t>(std::stoi(head_beyond)) * 512 + 4, 4, DBaseMaker::Little32(1u << 30));
  Write("FOUR.DBF", four.Table());
  Write("FOUR.DBT", memo);
  EXPECT_EQ(Read_Name("FOUR.DBF 000001 NOTES GUS", 0), std::string(700, 'g'));
  EXPECT_EQ(Get_Current_Document_Time_Stamp(reader_), 700);
  // A length beyond the file gives what the file holds.
  const std::string rest = Read_Name("FOUR.DBF 000002 NOTES", 0);
  EXPECT_EQ(rest.substr(0, 5), "short");
  EXPECT_EQ(rest.size(), 512u - 8u);
}

TEST_F(DBaseTest, OpeningATableKeepsAnIndexUpdateMarkedIncomplete) {
  Write_Staff();
  BlockManager& blocks = Database().store->blocks;
  blocks.Create_Block_Files("TARQ");
  blocks.Open_Block_Files("TARQ", true, FileAccessMode::kExclusive);
  const NewBlockRef block = blocks.New_Block(5);
  std::memcpy(block.data, "dirty", 5);
  DBaseTable table;
  ASSERT_EQ(table.Open("STAFF.DBF", 0, ""), 0);
  std::ifstream in("TARQ.IXB", std::ios::binary);
  const std::string ixb((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(ixb.size(), 42u);
  EXPECT_EQ(ixb[42], 1);                                // still being updated
  EXPECT_NE(ixb.find("dirty"), std::string::npos);      // the buffers were written back
  blocks.Close_Block_Files();
}

}  // namespace
}  // namespace brev::engine
