#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/query/maintenance/support_commands.h"
#include "engine/readers/frame/format_tables.h"
#include "rebuild_fixture.h"

namespace brev::engine {
namespace {

using testing::RebuildTest;

class SupportTest : public RebuildTest {
 protected:
  // Changes the closed index through the store, then closes it again.
  void Damage(const std::function<void(IndexStore&)>& change) {
    Begin_Export_Call();
    Database().database_folder.clear();
    Open_Database_Files(true, FileAccessMode::kExclusive);
    ASSERT_FALSE(Aborted()) << Message_Area_Text();
    change(*Database().store);
    Close_Database_Files();
  }
  // A SUPPORT command's lines after the dispatcher's leading empty line
  // (sent when the command runs).
  std::vector<std::string> Support(const std::string& words) {
    std::vector<std::string> lines = Command("SUPPORT " + words);
    if (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
    return lines;
  }
  static std::vector<std::string> Matching(const std::vector<std::string>& lines, const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& line : lines)
      if (line.find(text) != std::string::npos) out.push_back(line);
    return out;
  }
};

std::string Row(const std::string& label, std::int64_t saved, std::int64_t counted) {
  std::string row = label;
  row.resize(20, ' ');
  const std::string a = std::to_string(saved), b = std::to_string(counted);
  return row + std::string(18 - a.size(), ' ') + a + std::string(18 - b.size(), ' ') + b +
         (saved == counted ? "        OK" : "        FAILED");
}

TEST_F(SupportTest, CheckCountsAndWalksAGoodIndex) {
  OpenForReading();
  const TIndexHeader h = Database().store->blocks.Header();
  Close_Database_Files();
  const std::vector<std::string> rows = {
      Row("  Common words", h.common_words, h.common_words),
      Row("  Documents", h.document_count, 3),
      "  Partial Documents" + std::string(18, ' ') + "0",
      Row("  Total Words", h.total_words, h.total_words),
      Row("  Indexed Words", h.indexed_words, h.indexed_words),
      Row("  Document Index", 3, 3),
      Row("  Word Population", h.tree_entries[0], h.tree_entries[0]),
      Row("  File Population", 3, 3),
  };
  std::vector<std::string> lite = rows;
  lite.insert(lite.end(), {"", "  End of Check - All linkages OK."});
  EXPECT_EQ(Support("CHECK LITE"), lite);

  std::vector<std::string> full = rows;
  full.insert(full.end(), {Row("  References", h.indexed_words, h.indexed_words), "", "Checking block integrity...",
                           "Done used space", "Done free space", "ReDone used space", "ReDone free space", "",
                           "  End of Check - All linkages OK."});
  EXPECT_EQ(Support("CHECK"), full);
  EXPECT_EQ(Message_Area_Text(), "");
}

TEST_F(SupportTest, CheckReportsDamagedBlocksAndSpaces) {
  // A posting block longer than its nybbles need, and a free space laid over
  // the vocabulary's root page.
  std::int32_t block = 0;
  Damage([&](IndexStore& store) {
    std::int32_t field = 0;
    store.trees.Tree_Find(store.vocabulary, "WATCH", block, field);
    const BlockRef ref = store.blocks.Get_Block(block);
    std::vector<std::uint8_t> bytes(ref.data, ref.data + ref.length);
    std::uint8_t* grown = store.blocks.Resize_Block(block, static_cast<std::int16_t>(bytes.size() + 4));
    std::memcpy(grown, bytes.data(), bytes.size());
    store.blocks.Mark_Block_Dirty(block);
  });
  const auto lines = Support("CHECK");
  EXPECT_EQ(Message_Area_Text(), "");
  const auto size = Matching(lines, "Size should be");
  ASSERT_EQ(size.size(), 1u) << ::testing::PrintToString(lines);
  EXPECT_EQ(size[0].rfind("Word WATCH Block " + std::to_string(block) + " Size should be ", 0), 0u) << size[0];
  const auto fails = std::find(lines.begin(), lines.end(), size[0]);
  ASSERT_NE(fails + 1, lines.end());
  EXPECT_EQ(*(fails + 1), "DATABASE FAILS INTEGRITY CHECK");
  EXPECT_EQ(lines.back(), "  End of Check - All linkages OK.");

  // The free-space table of class 1 pointing into a block: each byte claimed twice.
  OpenForReading();
  TBlockDirectoryEntry entry{};
  Database().store->blocks.Read_Block_Entry(block, entry);
  Close_Database_Files();
  {
    std::fstream ixb(root_ / "IDX/TARQ.IXB", std::ios::binary | std::ios::in | std::ios::out);
    ixb.seekp(431);
    const std::int32_t head[2] = {entry.address, 1};
    ixb.write(reinterpret_cast<const char*>(head), sizeof head);
  }
  const auto over = Matching(Support("CHECK"), "OVERWRITES BLOCK");
  ASSERT_EQ(over.size(), 6u);
  EXPECT_EQ(over[0], "Block size=6 rba=" + std::to_string(entry.address * 6) + " OVERWRITES BLOCK at offset 1");
}

TEST_F(SupportTest, CheckNamesFreeSpaceClaimedByTwoClasses) {
  // Classes 1 and 2 both start their free chain at one space past the blocks:
  // class 2's first six bytes lie on class 1's space.
  const std::uintmax_t size = std::filesystem::file_size(root_ / "IDX/TARQ.IXB");
  const std::int32_t space = static_cast<std::int32_t>((size + 5) / 6);
  std::filesystem::resize_file(root_ / "IDX/TARQ.IXB", static_cast<std::uintmax_t>(space) * 6 + 12);
  {
    std::fstream ixb(root_ / "IDX/TARQ.IXB", std::ios::binary | std::ios::in | std::ios::out);
    ixb.seekp(431);
    const std::int32_t heads[4] = {space, 1, space, 1};
    ixb.write(reinterpret_cast<const char*>(heads), sizeof heads);
  }
  const auto lines = Support("CHECK");
  const std::string rba = " rba=" + std::to_string(static_cast<std::int64_t>(space) * 6);
  EXPECT_EQ(Matching(lines, "Block size=12" + rba + " OVERWRITES FREESSPACE at offset ").size(), 6u)
      << ::testing::PrintToString(lines);
  // The recheck finds the same bytes in both spaces, under the free space's own name.
  EXPECT_EQ(Matching(lines, " OVERWRITES FREESPACE at offset ").size(), 12u);
}

TEST_F(SupportTest, DumpsListsAndBlocks) {
  auto lines = Support("DUMP WATCH");
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], "Word = WATCH total occs = 1");
  EXPECT_EQ(lines[2].rfind("Block= ", 0), 0u);
  EXPECT_NE(lines[2].find("profile= Short "), std::string::npos);
  EXPECT_EQ(lines[3].rfind("1:  1:1:3         Start=", 0), 0u) << lines[3];
  EXPECT_EQ(lines.back(), "End of Dump");
  EXPECT_EQ(Support("DUMP NOSUCHWORD"), std::vector<std::string>{"No words found"});
  lines = Support("DUMP WATER SUMMARY");
  EXPECT_TRUE(Matching(lines, "Start=").empty());
  EXPECT_GT(Matching(lines, "Block= ").size(), 1u);

  lines = Support("LIST DETAIL");
  EXPECT_EQ(Matching(lines, "Doc: 00000").size(), 3u);
  EXPECT_EQ(Matching(lines, "   File: D:\\DOCS\\C.TXT").size(), 1u);
  EXPECT_GE(Matching(lines, "TAGBLOCK = ").size(), 2u);
  EXPECT_GT(Matching(lines, " Tag:  P=").size(), 90u);
  EXPECT_EQ(lines.back(), "   End of Dump ");

  lines = Support("BLOCK WORD");  // not a number: block 0
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Block 0");
  OpenForReading();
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
  for (auto e = store.trees.Tree_Find_Or_Next(store.vocabulary, ""); e; e = store.trees.Tree_Next(store.vocabulary))
    ++distinct;
  Close_Database_Files();
  std::int64_t index_size = 0, disk = 0;
  for (const char* name : {"IDX/TARQ.IXA", "IDX/TARQ.IXB", "IDX/TARQ.IXC"})
    index_size += static_cast<std::int64_t>(std::filesystem::file_size(root_ / name));
  for (const char* name : {"DOCS/A.TXT", "DOCS/C.TXT", "DOCS/D.TXT"})  // B.TXT was removed
    disk += (static_cast<std::int64_t>(std::filesystem::file_size(root_ / name)) / 1024 + 1) * 1024;
  std::filesystem::remove(root_ / "DOCS/D.TXT");  // a file gone since indexing adds nothing
  disk -= 1024;

  const auto lines = Support("STATS");
  EXPECT_EQ(Message_Area_Text(), "");
  EXPECT_TRUE(std::any_of(records_.begin(), records_.end(), [](const std::string& r) {
    return r[0] == 'S' && r.find("DataBase Statistics") != std::string::npos;  // the status line
  }));
  ASSERT_EQ(lines.size(), 22u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[2], "Average Words/Doc: " + std::to_string(std::llround(double(h.total_words) / h.document_count)));
  EXPECT_EQ(lines[5].rfind("Percentage words indexed:  ", 0), 0u);
  EXPECT_EQ(lines[5].back(), '%');
  EXPECT_EQ(lines[10], "Distinct words:  " + Grouped(distinct));
  EXPECT_EQ(lines[17], "Index Size:  " + Grouped(index_size));
  EXPECT_EQ(lines[18], "Text Size from disk:  " + Grouped(disk));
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
  const auto pad = [](const std::string& path) { return std::string(40 - path.size(), ' ') + path + "   "; };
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
  ASSERT_EQ(lines.size(), 7u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[4], "FILES IN D:\\*.*");
  EXPECT_EQ(lines[5], pad("D:\\TOP.TXT") + Format_Name(ascii));
}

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
  const std::string before = Bytes("IDX/TARQ.IXB");
  EXPECT_EQ(Support("CORRUPT"), std::vector<std::string>{"The database corrupt flag has now been set."});
  EXPECT_EQ(Bytes("IDX/TARQ.IXB")[42], 1);
  const auto lines = Support("CLOSE");
  EXPECT_EQ(lines, (std::vector<std::string>{"", "", "", "", "The database corrupt flag has now been reset.", "", "",
                                             "This function is intended for support purposes only."}));
  EXPECT_EQ(Bytes("IDX/TARQ.IXB"), before);
}

TEST_F(SupportTest, TestWordsAndUnknownWords) {
  auto lines = Support("MORVTEST 2");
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
  for (const char* word : {"SUPPORT NOSUCH", "SUPPORT RUNERROR", "SUPPORT MAKEAV"}) {
    Command(word);
    EXPECT_NE(Message_Area_Text().find("Invalid Utility option"), std::string::npos) << word << Message_Area_Text();
  }
  ::setenv(kSupportTestSwitch, "1", 1);
  Support("RUNERROR");
  ::unsetenv(kSupportTestSwitch);
  EXPECT_NE(Message_Area_Text().find("Synthesised run-time error"), std::string::npos) << Message_Area_Text();
}

}  // namespace
}  // namespace brev::engine
