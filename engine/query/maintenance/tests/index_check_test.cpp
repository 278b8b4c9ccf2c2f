#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "support_fixture.h"

namespace brev::engine {
namespace {

class IndexCheckTest : public testing::SupportTest {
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
};

std::string Row(const std::string& label, std::int64_t saved, std::int64_t counted) {
  std::string row = label;
  row.resize(20, ' ');
  const std::string a = std::to_string(saved), b = std::to_string(counted);
  return row + std::string(18 - a.size(), ' ') + a + std::string(18 - b.size(), ' ') + b +
         (saved == counted ? "        OK" : "        FAILED");
}

TEST_F(IndexCheckTest, CheckCountsAndWalksAGoodIndex) {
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

TEST_F(IndexCheckTest, CheckReportsDamagedBlocksAndSpaces) {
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

TEST_F(IndexCheckTest, CheckNamesFreeSpaceClaimedByTwoClasses) {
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

TEST_F(IndexCheckTest, ReportsCountsNamesAndChainsThatDisagree) {
  TIndexHeader h{};
  std::int32_t falls = 0;
  Damage([&](IndexStore& store) {
    h = store.blocks.Header();
    store.blocks.Header().total_words += 1;
    // WATCH's entry claims five references more than its chain holds.
    std::int32_t block = 0, field = 0;
    std::string key = "WATCH";
    store.trees.Tree_Find(store.vocabulary, key, block, field);
    store.trees.Tree_Insert(store.vocabulary, block, 5, key);
    // WATER's newest block names itself as the next older one.
    store.trees.Tree_Find(store.vocabulary, "WATER", block, field);
    const BlockRef newest = store.blocks.Get_Block(block);
    ASSERT_GE(newest.length, 6);
    std::memcpy(newest.data + 2, &block, 4);
    store.blocks.Mark_Block_Dirty(block);
    // WATERFALL's only block holds no digit that ends a number.
    store.trees.Tree_Find(store.vocabulary, "WATERFALL", falls, field);
    const BlockRef only = store.blocks.Get_Block(falls);
    ASSERT_NE(only.data[1] & 0x80, 0) << "the chain's first block";
    std::memset(only.data + 2, 0, static_cast<std::size_t>(only.length) - 2);
    store.blocks.Mark_Block_Dirty(falls);
    // A catalogue record renamed behind the names tree's back.
    std::int32_t document = 0;
    store.trees.Tree_Find(store.names, "D:\\DOCS\\A.TXT", document, field);
    ASSERT_TRUE(store.trees.tree_found);
    TDocumentRecord record{};
    store.catalogue.Read(document, record);
    Set_Record_Name(record, "D:\\DOCS\\X.TXT");
    store.catalogue.Write(record, document);
  });
  const auto lines = Support("CHECK");
  EXPECT_EQ(Message_Area_Text(), "");
  // Each broken rule's line and the line that follows it.
  const std::string fails = "DATABASE FAILS INTEGRITY CHECK";
  const std::pair<std::string, std::string> expected[] = {
      {Row("  Total Words", h.total_words + 1, h.total_words), fails},
      {"Error: Vtree records name as D:\\DOCS\\A.TXT", "       But IXC records as    D:\\DOCS\\X.TXT"},
      {"Word WATCH Saved occs=6 Counted occs=1", fails},
      {"Word WATER chain breaks", fails},
      {"Word WATERFALL Block " + std::to_string(falls) + " Went to nyb -1", fails},
      {Row("  References", h.indexed_words, h.indexed_words + 5), fails},
  };
  for (const auto& [line, next] : expected) {
    const auto found = std::find(lines.begin(), lines.end(), line);
    ASSERT_NE(found, lines.end()) << line << "\n" << ::testing::PrintToString(lines);
    ASSERT_NE(found + 1, lines.end()) << line;
    EXPECT_EQ(*(found + 1), next) << line;
  }
  // A loop ends the walk: the references before it are counted once.
  const auto water = Matching(lines, "Word WATER Saved occs=3003 Counted occs=");
  ASSERT_EQ(water.size(), 1u) << ::testing::PrintToString(lines);
  EXPECT_NE(water[0], "Word WATER Saved occs=3003 Counted occs=3003");
}

}  // namespace
}  // namespace brev::engine
