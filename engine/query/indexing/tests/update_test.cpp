#include <gtest/gtest.h>

#include "engine/indexing/indexing_run.h"
#include "indexing_test_support.h"

namespace brev::engine {
namespace {

using testing::IndexingFixture;

class UpdateTest : public IndexingFixture {};

TEST_F(UpdateTest, CreateIndexesTheFolderAndASecondUpdateFindsNothingToDo) {
  Write("DOCS/A.TXT", "The quick brown fox\njumps over the lazy dog.\n");
  Write("DOCS/B.TXT", "Quick thinking.\n\nA quick second paragraph.\n");
  const auto created = Command("CREATE");
  EXPECT_EQ(Message_Area_Text(), "");
  EXPECT_TRUE(Has(created, "3 common words loaded  (1 duplicates not loaded)") ||
              Has(created, "4 common words loaded")) << created.size();
  EXPECT_TRUE(Has(created, "Index Initialized."));
  EXPECT_TRUE(Has(created, "Indexing Complete."));

  OpenForReading();
  const auto catalogue = Catalogue();
  ASSERT_EQ(catalogue.size(), 2u);
  std::map<std::string, std::int32_t> number;
  for (const auto& [n, name] : catalogue) number[name] = n;
  ASSERT_TRUE(number.count("D:\\DOCS\\A.TXT")) << catalogue.begin()->second;
  ASSERT_TRUE(number.count("D:\\DOCS\\B.TXT"));
  const std::int32_t a = number["D:\\DOCS\\A.TXT"], b = number["D:\\DOCS\\B.TXT"];

  const auto quick = Postings("QUICK");
  ASSERT_EQ(quick.size(), 3u);
  // Ascending documents; B's second paragraph holds its second "quick".
  const std::int32_t first = std::min(a, b);
  EXPECT_EQ(static_cast<std::int32_t>(quick[0].document), first);
  const auto& in_b = quick[0].document == static_cast<std::uint32_t>(b) ? quick : quick;
  (void)in_b;
  int b_refs = 0;
  for (const auto& t : quick) {
    if (static_cast<std::int32_t>(t.document) == b) {
      ++b_refs;
      EXPECT_TRUE((t.paragraph == 1 && t.word == 1) || (t.paragraph == 2 && t.word == 2)) << t.paragraph << " " << t.word;
    } else {
      EXPECT_EQ(t.paragraph, 1u);
      EXPECT_EQ(t.word, 2u);
    }
  }
  EXPECT_EQ(b_refs, 2);
  EXPECT_TRUE(Postings("THE").empty()) << "a common word takes no references";
  const auto dog = Postings("DOG");
  ASSERT_EQ(dog.size(), 1u);
  EXPECT_EQ(static_cast<std::int32_t>(dog[0].document), a);

  IndexStore& store = *Database().store;
  TDocumentRecord record{};
  store.catalogue.Read(a, record);
  EXPECT_EQ(record.word_count, 9);
  EXPECT_EQ(record.hashed_word_count, 7);  // "the" twice is common
  EXPECT_EQ(record.complete, 1);
  EXPECT_EQ(record.format, 2);
  EXPECT_EQ(store.blocks.Header().document_count, 2);
  Close_Database_Files();

  const auto again = Command("UPDATE");
  EXPECT_TRUE(Has(again, "Indexes are up to date"));
}

TEST_F(UpdateTest, EditsDeletionsAndNewFilesLeaveTheSameIndexAsAFreshOne) {
  Write("DOCS/A.TXT", "alpha beta\n");
  Write("DOCS/B.TXT", "beta gamma\n");
  Write("DOCS/C.TXT", "gamma delta\n");
  Command("CREATE");
  ASSERT_EQ(Message_Area_Text(), "");
  std::filesystem::remove(root_ / "DOCS/A.TXT");
  Write("DOCS/B.TXT", "beta epsilon\n", 5);
  Write("DOCS/D.TXT", "delta zeta\n");
  const auto lines = Command("UPDATE");
  EXPECT_EQ(Message_Area_Text(), "");
  EXPECT_TRUE(Has(lines, "2 files of 4 words removed.")) << lines.size();
  EXPECT_TRUE(Has(lines, "Indexing Complete."));

  OpenForReading();
  std::map<std::string, std::vector<std::string>> words_of;
  const auto catalogue = Catalogue();
  for (const std::string word : {"ALPHA", "BETA", "GAMMA", "DELTA", "EPSILON", "ZETA"}) {
    for (const auto& t : Postings(word)) words_of[catalogue.at(static_cast<std::int32_t>(t.document))].push_back(word);
  }
  EXPECT_EQ(words_of["D:\\DOCS\\B.TXT"], (std::vector<std::string>{"BETA", "EPSILON"}));
  EXPECT_EQ(words_of["D:\\DOCS\\C.TXT"], (std::vector<std::string>{"GAMMA", "DELTA"}));
  EXPECT_EQ(words_of["D:\\DOCS\\D.TXT"], (std::vector<std::string>{"DELTA", "ZETA"}));
  EXPECT_EQ(words_of.count("D:\\DOCS\\A.TXT"), 0u);
  EXPECT_EQ(Database().store->blocks.Header().document_count, 3);
  std::int32_t block = 0, field = 0;
  Database().store->trees.Tree_Find(Database().store->vocabulary, "ALPHA", block, field);
  EXPECT_FALSE(Database().store->trees.tree_found) << "a word without references leaves the vocabulary";
}

TEST_F(UpdateTest, MissingConfigurationOrCommonWords) {
  std::filesystem::remove(root_ / "IDX/TARQ.CWD");
  Command("CREATE");
  EXPECT_NE(Message_Area_Text().find("TARQ.CWD"), std::string::npos) << Message_Area_Text();
  std::filesystem::remove(root_ / "IDX/TARQ.CFG");
  Command("UPDATE");
  EXPECT_NE(Message_Area_Text().find("No TARQ.CFG file exists"), std::string::npos) << Message_Area_Text();
  Command("BOGUS");
  EXPECT_NE(Message_Area_Text().find("Invalid Utility option"), std::string::npos) << Message_Area_Text();
}

TEST(ReferenceCodingTest, NybbleNumbers) {
  const PackedReference first = Pack_Reference(0, 1, 1);
  EXPECT_EQ(first.count, 3);
  EXPECT_EQ(first.bytes[0], 0x98);
  EXPECT_EQ(first.bytes[1], 0x09);
  std::uint8_t digits[11];
  ASSERT_EQ(Nybble_Digits(100, digits), 3);
  EXPECT_EQ(digits[0], 9);
  EXPECT_EQ(digits[1], 4);
  EXPECT_EQ(digits[2], 4);
  // Document above 2^24, paragraph and word above 32,767 fit in 21 nybbles.
  EXPECT_EQ(Pack_Reference(65535, 65535, 33554416).count, 21);
}

}  // namespace
}  // namespace brev::engine
