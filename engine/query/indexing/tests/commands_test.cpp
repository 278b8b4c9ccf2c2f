/*
 * Runs the database commands against a small index of two text files and checks the lines they
 * list and the message area. Each test starts from a freshly created database, so the counts it
 * expects follow from the words written in the set-up. Commands that change nothing are tried
 * beside UPDATE, which takes in what PREVIEW has announced. The last test calls the multiplex
 * entry directly and reads its answers from the arguments it passed.
 */
#include <gtest/gtest.h>

#include "engine/frame/multiplex.h"
#include "indexing_test_support.h"

namespace brev::engine {
namespace {

using testing::IndexingFixture;

class CommandsTest : public IndexingFixture {
 protected:
  void SetUp() override {
    // The base set-up must come first, as the writes and the command after it work in the folder
    // it prepares.
    IndexingFixture::SetUp();
    Write("DOCS/A.TXT", "water waterfall watch\n");
    Write("DOCS/B.TXT", "water and more water\n");
    Command("CREATE");
    // ASSERT stops the set-up here when CREATE complained, so a failure is not blamed on the
    // command under test.
    ASSERT_EQ(Message_Area_Text(), "");
  }
  // Keeps the matching lines in their listed order, so a test can check the number of matches as
  // well as which comes first.
  static std::vector<std::string> Containing(const std::vector<std::string>& lines, const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& line : lines)
      if (line.find(text) != std::string::npos) out.push_back(line);
    return out;
  }
};

TEST_F(CommandsTest, PreviewDetailListsWhatTheNextUpdateDoes) {
  // One file goes, one changes and one is new, so each kind of pending work has a count of exactly
  // 1.
  std::filesystem::remove(root_ / "DOCS/A.TXT");
  Write("DOCS/B.TXT", "changed water\n", 4);
  Write("DOCS/C.TXT", "new words\n");
  const auto lines = Command("PREVIEW DETAIL");
  EXPECT_EQ(Message_Area_Text(), "");
  EXPECT_EQ(Containing(lines, "Reindex  ASCII       D:\\DOCS\\B.TXT").size(), 1u);
  EXPECT_EQ(Containing(lines, " Index  ASCII       D:\\DOCS\\C.TXT").size(), 1u);
  EXPECT_EQ(Containing(lines, "Deindex  D:\\DOCS\\A.TXT").size(), 1u);
  // Without DETAIL the summary alone tells what the next UPDATE does.
  for (const auto& listing : {lines, Command("PREVIEW")}) {
    // The second listing comes from a new PREVIEW over the same database, so equal counts also
    // show that the first one left the pending work alone.
    for (const char* count : {"       1 New documents to be Indexed", "       1 Deleted documents to be DeIndexed",
                              "       1 Changed documents to be ReIndexed"})
      EXPECT_EQ(Containing(listing, count).size(), 1u) << count;
    const auto created = Containing(listing, "Database was created on ");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].size(), std::string("Database was created on 2025/04/01 at 10:20:30").size()) << created[0];
    // The heading is 24 characters long, so the slashes of the date stand at 24 + 4 = 28 and 24 +
    // 7 = 31, and " at " follows the ten characters of the date at 34.
    EXPECT_EQ(created[0].substr(28, 1) + created[0].substr(31, 1) + created[0].substr(34, 4), "// at ") << created[0];
    EXPECT_EQ(Containing(listing, "Last Update was done on ").size(), 1u);
  }
  EXPECT_TRUE(Has(Command("UPDATE"), "Indexing Complete."));
  // UPDATE has taken in all three changes, so the same command must now announce none.
  const auto up_to_date = Command("PREVIEW");
  EXPECT_TRUE(Has(up_to_date, "Indexes are up to date"));
  EXPECT_TRUE(Containing(up_to_date, "documents to be").empty());
  Command("PREVIEW NONSENSE");
  EXPECT_NE(Message_Area_Text().find("NONSENSE"), std::string::npos) << Message_Area_Text();
}

TEST_F(CommandsTest, ListFreqStatCommonAndVersion) {
  auto lines = Command("LIST");
  auto rows = Containing(lines, "D:\\DOCS\\");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], "     2        ASCII        4  D:\\DOCS\\B.TXT");  // the newest first
  rows = Containing(Command("LIST REVERSE"), "D:\\DOCS\\");
  EXPECT_NE(rows[0].find("A.TXT"), std::string::npos);
  EXPECT_TRUE(Has(lines, "Number of documents        2"));
  Command("LIST ALPHA REVERSE");
  EXPECT_NE(Message_Area_Text().find("mutually exclusive"), std::string::npos);

  lines = Command("FREQ WAT*");
  // WATER stands once in A.TXT and twice in B.TXT; WATERFALL and WATCH are counted apart although
  // the pattern covers them too.
  EXPECT_EQ(Containing(lines, "\tWATER\toccurs 3 times").size(), 1u);
  EXPECT_EQ(Containing(lines, "\tWATERFALL\toccurs 1 times").size(), 1u);
  EXPECT_EQ(Containing(lines, "\tWATCH\toccurs 1 times").size(), 1u);
  // WATER, with 3, is the only word that occurs more than once, so a single line is left.
  lines = Command("FREQ 2");
  EXPECT_EQ(Containing(lines, "occurs").size(), 1u);

  lines = Command("STATISTICS");
  EXPECT_TRUE(Has(lines, "Documents: \t2"));
  // A.TXT has 3 words and B.TXT has 4. AND is on the list that COMMON shows, which leaves 6
  // indexed words.
  EXPECT_TRUE(Has(lines, "Total Words: \t7"));
  EXPECT_TRUE(Has(lines, "Common Words: \t4"));
  EXPECT_TRUE(Has(lines, "Indexed Words: \t6"));
  EXPECT_TRUE(Has(lines, "Index File C: \t1,224"));

  lines = Command("COMMON");
  EXPECT_TRUE(Has(lines, "\tA\tAND\tOF"));
  EXPECT_TRUE(Has(Command("VERSION"), "TARQ Version 6.03"));
  EXPECT_TRUE(Command("MEMORY").empty());
}

TEST_F(CommandsTest, WaitAndSynonymTexts) {
  // A word in place of the number is repeated as it stands, while one in place of a time is shown
  // as 0:0.
  auto lines = Command("WAIT FOR SOON");
  EXPECT_TRUE(Has(lines, "     Waiting for SOON Minutes"));
  lines = Command("WAIT UNTIL LATER");
  EXPECT_TRUE(Has(lines, "     Waiting until 0:0"));
  Command("WAIT A WHILE");
  EXPECT_NE(Message_Area_Text().find("A"), std::string::npos);
  EXPECT_TRUE(Has(Command("SYN WATER"), "Synonyms of WATER"));
}

TEST_F(CommandsTest, MultiplexCodes) {
  char name[256] = "ARCHIVE.ZIP (MEMBER.TXT)";
  // The arguments carry addresses as integers; p2 starts at 0, so the 1 expected below must come
  // from the call.
  intptr_t p1 = reinterpret_cast<intptr_t>(name), p2 = 0;
  Tarq_Multiplex(28, &p1, &p2, nullptr);
  EXPECT_EQ(p2, 1);
  char document[256] = "D:\\DOCS\\A.TXT";
  p1 = reinterpret_cast<intptr_t>(document);
  p2 = 2;
  Tarq_Multiplex(119, &p1, &p2, nullptr);
  // The call has written the name of the text file over the document's name in the same buffer.
  // The file stays on disk, so the test deletes it once it is read.
  const std::string text_file = document;
  ASSERT_FALSE(text_file.empty());
  std::ifstream in(paths::ToPosix(text_file), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "water waterfall watch\r");
  std::filesystem::remove(paths::ToPosix(text_file));
  p1 = 0;
  Tarq_Multiplex(3, &p1, nullptr, nullptr);
  EXPECT_EQ(p1, 144);
}

}  // namespace
}  // namespace brev::engine
