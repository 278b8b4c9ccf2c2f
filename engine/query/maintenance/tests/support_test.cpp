/*
 * Runs the SUPPORT words on the maintenance index and checks the lines they send, the message area
 * and, where they write, the files. Expected figures are worked out separately, from the opened
 * store or from file sizes on disk, and the store is closed before the command runs. Support()
 * drops one leading empty line, so line indexes count from the line after it; the empty-index test
 * calls Command directly and searches the lines instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/query/maintenance/support_commands.h"
#include "engine/readers/frame/format_tables.h"
#include "support_fixture.h"

namespace brev::engine {
namespace {

using testing::SupportTest;

TEST_F(SupportTest, DumpsListsAndBlocks) {
  auto lines = Support("DUMP WATCH");
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], "Word = WATCH total occs = 1");
  EXPECT_EQ(lines[2].rfind("Block= ", 0), 0u);
  EXPECT_NE(lines[2].find("profile= Short "), std::string::npos);
  // Document 1, paragraph 1, word 3: WATCH is the third word of A.TXT, the first document indexed.
  EXPECT_EQ(lines[3].rfind("1:  1:1:3         Start=", 0), 0u) << lines[3];
  EXPECT_EQ(lines.back(), "End of Dump");
  EXPECT_EQ(Support("DUMP NOSUCHWORD"), std::vector<std::string>{"No words found"});
  // SUMMARY keeps the block lines and leaves out the references. WATER is used because its 3,003
  // references need more than one block.
  lines = Support("DUMP WATER SUMMARY");
  EXPECT_TRUE(Matching(lines, "Start=").empty());
  EXPECT_GT(Matching(lines, "Block= ").size(), 1u);

  lines = Support("LIST DETAIL");
  // Four records exist but only three are listed, as B's is empty. The large tag count comes from
  // C, whose checkpoints fill more than one block.
  EXPECT_EQ(Matching(lines, "Doc: 00000").size(), 3u);
  EXPECT_EQ(Matching(lines, "   File: D:\\DOCS\\C.TXT").size(), 1u);
  EXPECT_GE(Matching(lines, "TAGBLOCK = ").size(), 2u);
  EXPECT_GT(Matching(lines, " Tag:  P=").size(), 90u);
  EXPECT_EQ(lines.back(), "   End of Dump ");

  lines = Support("BLOCK WORD");  // not a number: block 0
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Block 0");
  OpenForReading();
  // This is the first number past the last block, so one less must be dumped and the number itself
  // refused.
  const std::int32_t end = Database().store->blocks.NextNewBlock();
  Close_Database_Files();
  lines = Support("BLOCK " + std::to_string(end - 1));
  EXPECT_EQ(Message_Area_Text(), "");
  EXPECT_EQ(lines.back().rfind("Data=  ", 0), 0u) << lines.back();
  Support("BLOCK " + std::to_string(end));
  EXPECT_NE(Message_Area_Text().find("Block " + std::to_string(end) + " is not in the index"), std::string::npos)
      << Message_Area_Text();
  lines = Support("SAVEBLOCK 1");
  EXPECT_EQ(lines.back(), "Written to TARQBLK1.DMP");
  EXPECT_TRUE(std::filesystem::exists(root_ / "IDX/TARQBLK1.DMP"));
}

// 1234567 as "1,234,567".
std::string Grouped(std::int64_t n) {
  // A comma goes before a digit when the digits left, itself included, are a multiple of three: in
  // 1234567 before the 2 (six left) and the 5 (three left). The test on i keeps 123456 from
  // starting with a comma. A minus sign would be counted as a digit, so n must not be negative.
  const std::string digits = std::to_string(n);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

TEST_F(SupportTest, StatisticsOfAnIndex) {
  OpenForReading();
  const TIndexHeader h = Database().store->blocks.Header();
  std::int64_t distinct = 0;
  IndexStore& store = *Database().store;
  // Counts each vocabulary entry, including those without postings, which Snapshot leaves out.
  for (auto e = store.trees.Tree_Find_Or_Next(store.vocabulary, ""); e; e = store.trees.Tree_Next(store.vocabulary))
    ++distinct;
  Close_Database_Files();
  std::int64_t index_size = 0, disk = 0;
  for (const char* name : {"IDX/TARQ.IXA", "IDX/TARQ.IXB", "IDX/TARQ.IXC"})
    index_size += static_cast<std::int64_t>(std::filesystem::file_size(root_ / name));
  // Each file counts as its whole kilobytes plus one: 22 bytes give 1,024, and exactly 1,024 bytes
  // would give 2,048.
  for (const char* name : {"DOCS/A.TXT", "DOCS/C.TXT", "DOCS/D.TXT"})  // B.TXT was removed
    disk += (static_cast<std::int64_t>(std::filesystem::file_size(root_ / name)) / 1024 + 1) * 1024;
  std::filesystem::remove(root_ / "DOCS/D.TXT");  // a file gone since indexing adds nothing
  // D.TXT has 21 bytes and was counted above as one kilobyte, which is taken off again.
  disk -= 1024;

  const auto lines = Support("STATS");
  EXPECT_EQ(Message_Area_Text(), "");
  EXPECT_TRUE(std::any_of(records_.begin(), records_.end(), [](const std::string& r) {
    return r[0] == 'S' && r.find("DataBase Statistics") != std::string::npos;  // the status line
  }));
  ASSERT_EQ(lines.size(), 22u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "");
  // Rounded to the nearest whole number, with halves going up.
  EXPECT_EQ(lines[2], "Average Words/Doc: " + std::to_string(std::llround(double(h.total_words) / h.document_count)));
  EXPECT_EQ(lines[5].rfind("Percentage words indexed:  ", 0), 0u);
  EXPECT_EQ(lines[5].back(), '%');
  EXPECT_EQ(lines[10], "Distinct words:  " + Grouped(distinct));
  EXPECT_EQ(lines[17], "Index Size:  " + Grouped(index_size));
  EXPECT_EQ(lines[18], "Text Size from disk:  " + Grouped(disk));
  // The sizes recorded in the index: 22 bytes for A, 21 for D and C's file size. D still counts
  // here although its file is gone, which is what sets this figure apart from the one read from
  // disk.
  const std::int64_t text = 22 + 21 + static_cast<std::int64_t>(std::filesystem::file_size(root_ / "DOCS/C.TXT"));
  EXPECT_EQ(lines[19], "Text Size from IXC:  " + Grouped(text));
  char overhead[64];
  std::snprintf(overhead, sizeof overhead, "TARQ Overhead (from IXC):  %.2f%%", 100.0 * double(index_size) / double(text));
  EXPECT_EQ(lines[21], overhead);
}

TEST_F(SupportTest, FormatsListsSelectedAndDetectedFormats) {
  Write("DOCS/X.BIN", std::string("\x01\x02\x03\x00\xff\xfe\x00\x07binary", 15));
  Write("DOCS/Y.DAT", "");  // too short to detect
  std::filesystem::remove(root_ / "DOCS/C.TXT");
  Write("TOP.TXT", "a text at the top of the drive\n");
  Write("IDX/TARQ.CFG", "VERSION 6\r\nFORMATS ASCII\r\nUNDER D:\\\r\nASCII DOCS\\*.TXT\r\n");
  const std::uint8_t ascii = Format_Keyword_Ordinal("ASCII");
  auto lines = Support("FORMATS D:\\DOCS\\*.*");
  EXPECT_EQ(Message_Area_Text(), "");
  // Sets a path flush right in forty columns, then adds three spaces; D:\DOCS\A.TXT has 13
  // characters and gets 27 in front. A path over forty would make the unsigned subtraction wrap
  // round, so the test keeps its names short.
  const auto pad = [](const std::string& path) { return std::string(40 - path.size(), ' ') + path + "   "; };
  // C.TXT is absent because it was removed above. The last two files show the two other outcomes:
  // one that is bypassed and one too short to detect.
  const std::vector<std::string> expected = {"SELECTED FORMATS: ",
                                             std::string(13, ' ') + Format_Name(ascii),
                                             "   ",
                                             "",
                                             "FILES IN D:\\DOCS\\*.*",
                                             pad("D:\\DOCS\\A.TXT") + Format_Name(ascii),
                                             pad("D:\\DOCS\\D.TXT") + Format_Name(ascii),
                                             pad("D:\\DOCS\\X.BIN") + "ByPass     ",
                                             pad("D:\\DOCS\\Y.DAT") + "?",
                                             ""};
  EXPECT_EQ(lines, expected);
  lines = Support("FORMATS D:");  // a bare drive: its files, not its folders
  // Four heading lines, the FILES IN line, one file and the closing empty line. The folders DOCS
  // and IDX at the top of the drive must not add any.
  ASSERT_EQ(lines.size(), 7u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[4], "FILES IN D:\\*.*");
  EXPECT_EQ(lines[5], pad("D:\\TOP.TXT") + Format_Name(ascii));
}

// Built on the plain indexing fixture, because SupportTest's SetUp would already have filled the
// index.
class EmptyIndexSupportTest : public testing::IndexingFixture {};

TEST_F(EmptyIndexSupportTest, StatisticsOfAnEmptyIndex) {
  Command("CREATE");
  ASSERT_EQ(Message_Area_Text(), "");
  records_.clear();
  const auto lines = Command("SUPPORT STATS");
  EXPECT_EQ(Message_Area_Text(), "");
  EXPECT_TRUE(Has(lines, "Average Words/Doc: 1"));  // counts of 0 are taken as 1
  EXPECT_TRUE(Has(lines, "Percentage words indexed:  100.00%"));
  EXPECT_TRUE(Has(lines, "Text Size from disk:  0"));
  EXPECT_FALSE(Has(lines, "TARQ Overhead"));  // no text to divide by
}

TEST_F(SupportTest, CorruptFlagSetAndReset) {
  Support("CLOSE");
  EXPECT_NE(Message_Area_Text().find("Database is not currently open"), std::string::npos) << Message_Area_Text();
  // Taken while the flag is clear, so the last comparison shows that setting and resetting it
  // changes nothing else in the file.
  const std::string before = Bytes("IDX/TARQ.IXB");
  EXPECT_EQ(Support("CORRUPT"), std::vector<std::string>{"The database corrupt flag has now been set."});
  EXPECT_EQ(Bytes("IDX/TARQ.IXB")[42], 1);
  const auto lines = Support("CLOSE");
  // The four empty lines at the front come on top of the one that Support has already dropped.
  EXPECT_EQ(lines, (std::vector<std::string>{"", "", "", "", "The database corrupt flag has now been reset.", "", "",
                                             "This function is intended for support purposes only."}));
  EXPECT_EQ(Bytes("IDX/TARQ.IXB"), before);
}

TEST_F(SupportTest, TestWordsAndUnknownWords) {
  auto lines = Support("MORVTEST 2");
  // The lines asked for, an empty one and the time taken: 2 + 2. Without a number the command
  // sends 1,000 lines, hence 1002 below.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "repeated output line rendering test 1");
  EXPECT_EQ(lines[1], "repeated output line rendering test 2");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3].rfind("time taken = ", 0), 0u);
  EXPECT_EQ(Support("MORVTEST").size(), 1002u);
  EXPECT_EQ(Support("SCANTRACE ON"), std::vector<std::string>{"SCANTRACE is now ON"});
  EXPECT_EQ(Support("SCANTRACE"), std::vector<std::string>{"SCANTRACE is now OFF"});
  EXPECT_EQ(Support("STATUS"), std::vector<std::string>{});

  Support("EXCEPT");
  EXPECT_NE(Message_Area_Text().find("Synthesised exception"), std::string::npos) << Message_Area_Text();
  // RUNERROR and MAKEAV are refused exactly like an unknown word as long as the environment switch
  // is not set.
  for (const char* word : {"SUPPORT NOSUCH", "SUPPORT RUNERROR", "SUPPORT MAKEAV"}) {
    Command(word);
    EXPECT_NE(Message_Area_Text().find("Invalid Utility option"), std::string::npos) << word << Message_Area_Text();
  }
  ::setenv(kSupportTestSwitch, "1", 1);
  // The switch belongs to the whole process, so it is set for this one command and cleared before
  // the result is checked; left on, it would change what later tests see.
  Support("RUNERROR");
  ::unsetenv(kSupportTestSwitch);
  EXPECT_NE(Message_Area_Text().find("Synthesised run-time error"), std::string::npos) << Message_Area_Text();
}

}  // namespace
}  // namespace brev::engine
