/*
 * Runs the page fills and the folder lookups behind the file number list straight on records,
 * without a window. The fixture writes twelve folders, some withheld, and the tests read them back
 * through the functions under test. A fill changes the page it is given and returns whether
 * visible folders lie before and after it, so both the rows and the two flags are checked. The
 * remaining tests count the record reads of a fill and check how a typed part becomes a key.
 */
#include "lookups/file_number_pages.h"

#include <gtest/gtest.h>

#include "lookup_records.h"

namespace brev::lookups::testing {
namespace {

class FileNumberPages : public LookupRecords {
 protected:
  void SetUp() override {
    LookupRecords::SetUp();
    // A skip or fatal failure in the base SetUp ends that function alone, so it is checked here
    // before records are written.
    if (IsSkipped() || HasFatalFailure()) return;
    // Key 0 order; withheld runs at the start, the middle and the end.
    for (const auto& [number, part, security] :
         {std::tuple{"0A", "0001", kWithheld}, {"A1", "0001", 0}, {"A1", "0002", kWithheld}, {"A1", "0003", 1},
          {"B1", "0001", kWithheld}, {"B2", "0001", 0}, {"C1", "0001", 0}, {"C2", "0001", 0},
          {"C3", "0001", kWithheld}, {"C4", "0001", kWithheld}, {"D1", "0001", 0}, {"E1", "0001", kWithheld}})
      AddFolder({number, part, security, "", {std::string("Title of ") + number, "two", "", "four"}});
  }
  // The leading colons are needed, because plain testing would mean the enclosing namespace here.
  static bool IsSkipped() { return ::testing::Test::IsSkipped(); }

  // An empty page gives an empty string, which is what the case after the last record expects.
  static std::string Keys(const PageTable& page) {
    std::string out;
    for (int r = 1; r <= page.Rows(); ++r) out += (r > 1 ? " " : "") + page.Cell(r, 1) + "/" + page.Cell(r, 2);
    return out;
  }
};

TEST_F(FileNumberPages, FillsFromTypedKeysAndPageButtons) {
  constexpr int kRows = 3;
  struct Case {
    const char* name;
    // A null pointer and "" differ: "" fills the page from the first visible folder before the
    // step under test.
    const char* prefill_from;  // nullptr: the page starts empty; else a forward page from this number
    bool forward;
    const char* number;
    const char* part;
    // The number of rows to add, which may be less than the page size kRows. One row added after
    // B2/0001 to a full page brings in C1/0001 and pushes out A1/0001.
    int count;
    bool include_start;
    const char* rows;
    // Withheld folders do not count: 0A lies before A1 and E1 after D1, yet neither sets a flag.
    bool more_before, more_after;
  } cases[] = {
      {"blank key: from the first visible", nullptr, true, "", "", kRows, true, "A1/0001 A1/0003 B2/0001", false, true},
      {"withheld run before the key", nullptr, true, "A1", "", kRows, true, "A1/0001 A1/0003 B2/0001", false, true},
      {"missing key: from the next", nullptr, true, "B", "", kRows, true, "B2/0001 C1/0001 C2/0001", true, true},
      {"only withheld follow the page", nullptr, true, "C2", "1", kRows, true, "C2/0001 D1/0001", true, false},
      {"after the last record", nullptr, true, "Z", "", kRows, true, "", true, false},
      {"pass-over leaves the key out", nullptr, true, "C2", "0001", kRows, false, "D1/0001", true, false},
      {"backward to the first", nullptr, false, "B2", "0001", kRows, false, "A1/0001 A1/0003", false, false},
      {"backward one before a key after the last", nullptr, false, "Z", "", 1, false, "D1/0001", true, false},
      {"\"&>\" on a full page slides it", "", true, "B2", "0001", 1, false, "A1/0003 B2/0001 C1/0001", true, true},
      {"\"&<\" on a full page slides it", "B", false, "B2", "0001", 1, false, "A1/0003 B2/0001 C1/0001", true, true},
      {"\"&<\" at the first visible adds nothing", "", false, "A1", "0001", 1, false, "A1/0001 A1/0003 B2/0001",
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageTable page;
    page.Reset(kFileNumberLastColumn);
    if (c.prefill_from) FillFileNumbersForward(page, c.prefill_from, "", kRows, kRows, true);
    // The backward fill takes no include_start; it leaves the start key out.
    const PageFill fill = c.forward
                              ? FillFileNumbersForward(page, c.number, c.part, c.count, kRows, c.include_start)
                              : FillFileNumbersBackward(page, c.number, c.part, c.count, kRows);
    EXPECT_EQ(Keys(page), c.rows);
    EXPECT_EQ(fill.more_before, c.more_before);
    EXPECT_EQ(fill.more_after, c.more_after);
  }
}

TEST_F(FileNumberPages, RowsAndReadsOfAPage) {
  PageTable page;
  page.Reset(kFileNumberLastColumn);
  // The difference is taken because the counter may already stand above zero.
  const int64_t before = RecordReads();
  FillFileNumbersForward(page, "A1", "0003", 2, 2, true);
  // Look-back A1/0002 (withheld) and A1/0001; A1/0003; B1 (withheld) and B2;
  // the look-ahead C1: two rows cost six reads.
  EXPECT_EQ(RecordReads() - before, 6);
  // The empty third title line keeps its place, so two separators follow each other.
  EXPECT_EQ(page.Cell(1, 3), "Title of A1 - two -  - four");
}

TEST_F(FileNumberPages, OkFindsTheLatestVisiblePartAndTypedParts) {
  std::string part;
  EXPECT_TRUE(FindLatestVisiblePart("A1", part));  // A1/0002 is withheld, A1/0003 not
  EXPECT_EQ(part, "0003");
  EXPECT_FALSE(FindLatestVisiblePart("E1", part));  // withheld
  // No folder has the number B; the search must not accept a part of a neighbouring number.
  EXPECT_FALSE(FindLatestVisiblePart("B", part));   // ends on another number

  // Typed parts are trimmed and filled with zeros to four digits, so "1" and " 3 " find 0001 and
  // 0003. "00001" is already too long and is not shortened, and "2" is withheld.
  struct Case {
    const char* number;
    const char* part;
    bool found;
  } cases[] = {
      {"A1", "1", true},      {"A1", "0003", true}, {"A1", " 3 ", true}, {"A1", "2", false},
      {"A1", "12345", false}, {"A1", "abc", false}, {"A1", "", false},    {"A1", "00001", false},
  };
  for (const Case& c : cases) EXPECT_EQ(FindVisibleFolder(c.number, c.part), c.found) << c.number << "/" << c.part;
  EXPECT_EQ(PartKey("7"), "0007");
  // Text that is not a number stays as typed, so it matches none of the parts on file.
  EXPECT_EQ(PartKey("abc"), "abc");
}

}  // namespace
}  // namespace brev::lookups::testing
