/*
 * Lists titles level by level, and at the last step the folders matching all of them, and checks
 * each way of moving through such a list. Lists turns the four boxes into a prepared search
 * without reading any rows; FirstPage then fills the page, Forward and Backward shift it, and
 * Locate restarts it at a typed text. Within a test each step starts from the page the one before
 * left, so the order of calls matters.
 */
#include "lookups/title_pages.h"

#include <gtest/gtest.h>

#include "core/field_access.h"
#include "core/record_layer.h"
#include "lookup_records.h"

namespace brev::lookups::testing {
namespace {

class TitlePages : public LookupRecords {
 protected:
  void SetUp() override {
    LookupRecords::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // T1, T2 and T3 differ at level 1 only in case and punctuation, so they count as one title. T3
    // is withheld, so its "April" must not turn up.
    AddFolder({"T1", "0001", 0, "", {"Staff, Leave;  Annual. Requests", "Policy", "", ""}});
    AddFolder({"T2", "0001", 0, "", {"STAFF LEAVE ANNUAL REQUESTS", "Forms", "2024", "March"}});
    AddFolder({"T3", "0001", kWithheld, "", {"Staff leave annual requests", "Forms", "2024", "April"}});
    AddFolder({"T4", "0001", 0, "", {"Buildings", "", "", ""}});
    AddFolder({"T5", "0001", 0, "", {"ABB", "a"}});
    AddFolder({"T6", "0001", 0, "", {"Abbey", "a"}});
    AddFolder({"T7", "0001", 0, "", {"ABC", "a"}});
    // The literal is split because "c" is a hexadecimal digit: unsplit, the escape would take it
    // in as well.
    AddFolder({"T8", "0001", 0, "", {"Buildings", "Works", "\xe9" "cole", "x"}});
    AddFolder({"T9", "0001", 0, "", {"Buildings", "Works", "Annex", "y"}});
    // The only folder under D2. Lists searches D1, so Zeta must stay out although it sorts after
    // every title there.
    AddFolder({"T10", "0001", 0, "", {"Zeta", "a"}, "D2"});
    for (const char* number : {"M1", "M2", "M3"}) AddFolder({number, "0001", 0, "", {"Minutes", "Board", "2020", "Q1"}});
    // A level 1 key written by other means: full length, ending in code 255.
    AddFolder({"T11", "0001", 0, "", {"Quorum"}});
    // AddFolder leaves T11 in the record buffer, so this changes and rewrites that folder. The key
    // becomes 49 letters and code 255, 50 characters in all, while the title shown stays "Quorum".
    core::SetField(core::FILE_l1key_title1, std::string(49, 'Q') + "\xff");
    core::db_io_rewrite(kFile);
  }
  static bool IsSkipped() { return ::testing::Test::IsSkipped(); }

  // The kind is taken from the prepared search, not from the caller, since a blank level can turn
  // a title list into a folder list.
  TitleLists Lists(std::array<std::string, 4> boxes, int kind) {
    TitleLists lists;
    lists.search.disposition = "D1";
    lists.kind = PrepareTitleSearch(boxes, kind, lists.search);
    return lists;
  }
  static std::string Texts(const TitleLists& lists) {
    std::string out;
    for (const TitleRow& row : lists.rows) out += (out.empty() ? "" : "|") + row.text;
    return out;
  }
};

TEST_F(TitlePages, LevelOneListsEachTitleOnceAndPagesBothWays) {
  TitleLists lists = Lists({"", "", "", ""}, 1);
  bool full = false, more = false, dropped = false;
  EXPECT_EQ(lists.FirstPage(3, full), 3);
  EXPECT_EQ(Texts(lists), "ABB|Abbey|ABC");
  EXPECT_TRUE(full);

  // The result counts the rows moved in, not the rows on the page. D1 has seven titles: three on
  // the first page, three here, and one for the next call, which keeps Minutes and Quorum above
  // it.
  EXPECT_EQ(lists.Forward(3, more), 3);
  EXPECT_EQ(Texts(lists), "Buildings|Minutes|Quorum");
  EXPECT_TRUE(more);
  // Titles differing only in case and punctuation are one; the key that
  // cannot be raised is passed over, not listed again and again.
  EXPECT_EQ(lists.Forward(3, more), 1);
  EXPECT_EQ(Texts(lists), "Minutes|Quorum|Staff, Leave;  Annual. Requests");
  EXPECT_FALSE(more) << "the next title lies under another disposition";
  EXPECT_EQ(lists.Forward(3, more), 0);

  // Asks for one row on a page of three: Buildings comes in at the top and Staff drops off the
  // bottom.
  EXPECT_EQ(lists.Backward(1, 3, more, dropped), 1);
  EXPECT_EQ(Texts(lists), "Buildings|Minutes|Quorum");
  EXPECT_TRUE(dropped);
  EXPECT_EQ(lists.Backward(2, 3, more, dropped), 2);
  EXPECT_EQ(Texts(lists), "Abbey|ABC|Buildings");
  EXPECT_TRUE(more);
  // ABBEY lies between ABB and ABC: the backward pages found it, and ABB.
  EXPECT_EQ(lists.Backward(3, 3, more, dropped), 1);
  // Three rows were asked for but only ABB was left, so just Buildings drops off.
  EXPECT_EQ(Texts(lists), "ABB|Abbey|ABC");
  EXPECT_FALSE(more);
}

TEST_F(TitlePages, LowerLevelsBlankMarkerAndMatchedFolders) {
  // The field kind is what the caller asks for, listed_kind what the search settles on. With the
  // marker at level 2 of Buildings, 3 becomes 5, and the row is the folder T4 itself.
  struct Case {
    const char* name;
    std::array<std::string, 4> boxes;
    int kind;
    int listed_kind;
    const char* rows;
  } cases[] = {
      {"level 2 of a title", {"staff leave annual requests", "", "", ""}, 2, 2, "Forms|Policy"},
      {"an empty level 2 shows the marker", {"Buildings", "", "", ""}, 2, 2, "* Intentionally blank|Works"},
      // Prefix ranges end at "z": the 8-bit first letter is found all the same.
      {"level 3 by prefix", {"Buildings", "Works", "", ""}, 3, 3, "Annex|\xe9" "cole"},
      {"one blank level lists the folders", {"Buildings", kBlankTitleMarker, "", ""}, 3, 5, "T4"},
      {"all four levels", {"Staff leave annual requests", "forms", "2024", "MARCH"}, 5, 5, "T2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TitleLists lists = Lists(c.boxes, c.kind);
    EXPECT_EQ(lists.kind, c.listed_kind);
    bool full = false;
    // Ten rows are more than any case yields, so the page is never full.
    lists.FirstPage(10, full);
    EXPECT_EQ(Texts(lists), c.rows);
    EXPECT_FALSE(full);
  }
}

// The three folders have the same four titles, so only their internal numbers, given in the order
// of adding, can separate them and keep a page from repeating or missing one.
TEST_F(TitlePages, MatchedFoldersPageByInternalNumber) {
  TitleLists lists = Lists({"Minutes", "Board", "2020", "Q1"}, 5);
  bool full = false, more = false, dropped = false;
  lists.FirstPage(2, full);
  EXPECT_EQ(Texts(lists), "M1|M2");
  EXPECT_EQ(lists.Forward(1, more), 1);
  EXPECT_EQ(Texts(lists), "M2|M3");
  EXPECT_EQ(lists.Backward(1, 2, more, dropped), 1);
  EXPECT_EQ(Texts(lists), "M1|M2");
  EXPECT_EQ(lists.rows[0].part, "0001");
}

TEST_F(TitlePages, LocateRestartsTheListOrKeepsIt) {
  TitleLists lists = Lists({"", "", "", ""}, 1);
  bool full = false;
  lists.FirstPage(3, full);
  const std::string first_key = lists.rows.front().key;

  // The page shows ABB to ABC; "bu" sorts after its last row and after the key of ABB, so both
  // flags are set.
  auto result = lists.Locate("bu", 3, first_key);
  EXPECT_EQ(result.outcome, TitleLists::Located::Listed);
  EXPECT_EQ(Texts(lists), "Buildings|Minutes|Quorum");
  EXPECT_TRUE(result.after_last && result.after_first_key);

  result = lists.Locate("Zebra", 3, first_key);  // only another disposition's titles follow
  EXPECT_EQ(result.outcome, TitleLists::Located::NothingThere);
  EXPECT_EQ(Texts(lists), "Buildings|Minutes|Quorum") << "the page stays";

  TitleLists short_list = Lists({"staff leave annual requests", "", "", ""}, 2);
  // Two titles on a page of three leave it short. "Rules" sorts after Policy, the last of them,
  // and the rows stay as they are.
  short_list.FirstPage(3, full);
  EXPECT_EQ(short_list.Locate("Rules", 3, "").outcome, TitleLists::Located::PastTheList);
  EXPECT_EQ(Texts(short_list), "Forms|Policy");
}

}  // namespace
}  // namespace brev::lookups::testing
