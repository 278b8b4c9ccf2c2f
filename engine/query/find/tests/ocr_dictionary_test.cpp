/*
 * Checks the OCR misreading dictionary from word distance through building to searching. The
 * fixture writes a small document set in which two frequent words have rare misreadings, and
 * CREATE or UPDATE turns it into IDX/TARQ.IXD. That file is compared byte for byte with a
 * hand-built image. The same image, cut short or given a bad offset, then serves as damaged input
 * for lookups. The open dictionary outlives a single call, so teardown closes it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <fstream>
#include <set>

#include "engine/query/find/find.h"
#include "engine/query/find/find_state.h"
#include "engine/query/find/ocr_dictionary.h"
#include "indexing_test_support.h"

namespace brev::engine {
namespace {

TEST(OcrDistance, OneCharacterReadAsTwoCountsOnce) {
  // M read as IN inside NAME costs 1, yet MODEM to MODERN costs 2. Six differing letters give 3,
  // so the result is not a plain count of differing letters.
  const struct {
    const char* x;
    const char* y;
    int distance;
  } cases[] = {
      {"SAME", "SAME", 0},      {"CLEAR", "CIEAR", 1},   {"WATER", "WAITER", 1}, {"WAITER", "WATER", 1},
      {"NAME", "NAINE", 1},     {"MODEM", "MODERN", 2},  {"ABCDEF", "UVWXYZ", 3}, {"BUILDING", "BUIIDINC", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(OCR_Word_Distance(c.x, c.y), c.distance) << c.x << " " << c.y;
}

std::string Repeat(const std::string& word, int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += word + " ";
  return text + "\n";
}

class OcrDictionaryTest : public testing::IndexingFixture {
 protected:
  void SetUp() override {
    IndexingFixture::SetUp();
    Write("IDX/TARQ.CFG", "VERSION 6\r\nFUZZYPRECOMPENSATION\r\nUNDER D:\\\r\nASCII DOCS\\*.TXT\r\n");
    Write("DOCS/A.TXT", Repeat("BUILDING", 12) + Repeat("CLEAR", 12) + Repeat("CLEAN", 5));
    // Misreadings, a word of the same stem, and two rare words alike.
    Write("DOCS/B.TXT", "BUIIDING CIEAR CLEARS CIEAP\n");
  }
  void TearDown() override {
    // The damaged-file test opens the dictionary directly and never closes it, so it is closed
    // here, before the base teardown.
    Close_OCR_Dictionary();
    IndexingFixture::TearDown();
  }
  std::string Dictionary_File() {
    std::ifstream in(root_ / "IDX/TARQ.IXD", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The image starts with 26 four-byte offsets, one per first letter, where 0 means no entries.
  // Entries follow as a length byte and text, with > marking a headword and its misreadings after
  // it. B starts at 104; >BUILDING takes 10 bytes and BUIIDING 9, so C starts at 123. Two zero
  // bytes end the file.
  static std::string Expected_Bytes() {
    std::string bytes(104, '\0');
    const std::int32_t b = 104, c = 104 + 10 + 9;
    std::memcpy(bytes.data() + 4, &b, 4);
    std::memcpy(bytes.data() + 8, &c, 4);
    for (const char* s : {">BUILDING", "BUIIDING", ">CLEAR", "CIEAR"}) {
      bytes.push_back(static_cast<char>(std::strlen(s)));
      bytes += s;
    }
    return bytes + std::string(2, '\0');
  }
};

TEST_F(OcrDictionaryTest, UpdateBuildsTheDictionaryAndFindsUseIt) {
  const auto lines = Command("CREATE");
  ASSERT_EQ(Message_Area_Text(), "");
  EXPECT_TRUE(Has(lines, "Performing Fuzzy precompensation for OCR scanning errors..."));
  EXPECT_TRUE(Has(lines, "Completed Fuzzy precompensation."));
  // The correlation's progress: percentages, then its end.
  std::vector<std::string> reports;
  // A report is an R, its text and a NUL; the length passed to substr leaves out both the R and
  // the NUL.
  for (const std::string& r : records_)
    if (!r.empty() && r[0] == 'R') reports.push_back(r.substr(1, r.find('\0', 1) - 1));
  const auto correlated = std::find(reports.begin(), reports.end(), "Correlated.... 100%");
  ASSERT_NE(correlated, reports.end()) << ::testing::PrintToString(reports);
  const auto first = std::find(reports.begin(), reports.end(), "Correlating... 0%");
  ASSERT_NE(first, reports.end()) << ::testing::PrintToString(reports);
  EXPECT_LT(first, correlated);
  // CLEAN (5 occurrences), CLEARS (same stem) and CIEAP (rare like
  // CIEAR, and too far from CLEAR for its length) take no part; BUIIDING, found by both passes, is stored once.
  EXPECT_EQ(Dictionary_File(), Expected_Bytes());

  Begin_Export_Call();
  Open_Database_Worker("D:\\IDX", false);
  ASSERT_EQ(Message_Area_Text(), "");
  EXPECT_EQ(OCR_Variants("BUILDING"), std::vector<std::string>{"BUIIDING"});
  EXPECT_EQ(OCR_Variants("CLEAR"), std::vector<std::string>{"CIEAR"});
  // Lookup goes one way: BUIIDING is stored only as a misreading, so it is no headword. DOOR,
  // ZEBRA and ABC start with letters whose offset is 0.
  for (const char* none : {"BUILT", "BUIIDING", "CLEAN", "DOOR", "ZEBRA", "ABC"}) EXPECT_FALSE(OCR_Lookup(none)) << none;
  Perform_Find_Query("clear");
  ASSERT_EQ(Message_Area_Text(), "");
  // CLEAR occurs 12 times in A.TXT, so references are reduced to distinct documents before
  // counting.
  std::set<std::int32_t> documents;
  const Rlist& found = Find().current_result;
  for (std::int32_t n = 1; n <= found.Live_Count(); ++n) documents.insert(found.At(n).document);
  EXPECT_EQ(documents.size(), 2u) << "the misreading's document is found too";
  Close_Find_Results();
  Close_Database_Worker();
  Find() = FindState{};

  EXPECT_EQ(Command("SUPPORT SHOWOCR C"),
            (std::vector<std::string>{"", "CLEAR occurs 12 times, searching will also find:", "          CIEAR  1",
                                      "End."}));

  // The next update erases the dictionary and builds it again.
  Write("DOCS/C.TXT", "CLEAR\n");
  Command("UPDATE");
  // CLEAR now occurs 13 times, but the file holds no counts, so a rebuild must give identical
  // bytes.
  EXPECT_EQ(Dictionary_File(), Expected_Bytes());
}

TEST_F(OcrDictionaryTest, DamagedDictionariesEndLookups) {
  const std::string good = Expected_Bytes();
  auto open_with = [&](const std::string& bytes) {
    // The temporary stream is destroyed at the end of this statement, which flushes the bytes
    // before the dictionary is opened.
    std::ofstream(root_ / "IDX/TARQ.IXD", std::ios::binary | std::ios::trunc) << bytes;
    Open_OCR_Dictionary();
  };
  // The image is 138 bytes, so 130 remain, ending exactly after >CLEAR: the headword is found but
  // no misreading follows.
  open_with(good.substr(0, good.size() - 8));  // cut inside CLEAR's entry
  EXPECT_TRUE(OCR_Lookup("CLEAR"));
  EXPECT_EQ(OCR_Next_Variant(), "");
  EXPECT_FALSE(OCR_Lookup("CLEARING"));
  std::string outside = good;
  // This offset lies far past the end of the file and replaces only C's slot, so words under B
  // must still be found.
  const std::int32_t far = 1 << 20;
  std::memcpy(outside.data() + 8, &far, 4);
  open_with(outside);
  EXPECT_FALSE(OCR_Lookup("CLEAR"));
  EXPECT_TRUE(OCR_Lookup("BUILDING"));
  open_with(std::string(50, '\0'));  // shorter than its directory
  EXPECT_FALSE(OCR_Lookup("BUILDING"));
}

TEST_F(OcrDictionaryTest, AFullCandidateTableLeavesNoDictionary) {
  Set_OCR_Candidate_Capacity(1);
  Command("CREATE");
  // The fixture's teardown leaves the capacity alone, so the test must undo its limit of 1 itself.
  Set_OCR_Candidate_Capacity(0);
  EXPECT_NE(Message_Area_Text().find("Too many unique words for OCR processing"), std::string::npos)
      << Message_Area_Text();
  EXPECT_FALSE(std::filesystem::exists(root_ / "IDX/TARQ.IXD"));
  EXPECT_FALSE(std::filesystem::exists(root_ / "IDX/TARQ.ID$"));
}

}  // namespace
}  // namespace brev::engine
