/*
 * Drives the page walk that turns a list of hits into rows. A fill starts after the number it is
 * given, reads each hit's record, drops those that are missing, withheld, outside the criteria or
 * refused by the re-check, and collects the rest until the page is full. The start number is
 * passed by reference and comes back as the next passing hit, or 0 when nothing follows. The
 * fixture supplies the hits, records the texts sent to the re-check and can make the re-check
 * fail. The last test covers stepping through a list of sorted numbers, which needs no records.
 */
#include "results/page_walk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "core/dates.h"
#include "core/dictionary_fields.h"
#include "core/locations.h"
#include "core/texts.h"
#include "profile/profile.h"
#include "results/restriction_filter.h"
#include "walk_fixture.h"

namespace brev::results {
namespace {

class Walk : public testkit::WalkFixture {
 protected:
  Walk() {
    // Hits 1-30: even numbers hold the word, odd ones are dropped by the re-check.
    for (int32_t n = 1; n <= 30; ++n) {
      Document(n, n % 2 == 0 ? "A ROSE GARDEN" : "A TULIP FIELD");
      hits.push_back(n);
    }
  }
  // Only the parent label is changed from the design, so no criterion is in force and the re-check
  // alone decides which of the fixture's documents pass.
  PageWalk DocumentsWalk(const std::string& parent = "W") {
    ListLabels labels = DesignLabels(ListKind::Documents);
    labels.captions["parent"] = parent;
    return PageWalk(ListKind::Documents, labels);
  }
};

TEST_F(Walk, PagesCountTheirEliminationsAndEndExactly) {
  PageWalk walk = DocumentsWalk();
  int32_t start = 0;
  PageFill first = walk.Fill(start, 10, {});
  EXPECT_EQ(first.rows, 10);
  EXPECT_EQ(first.keys.front(), 2);
  EXPECT_EQ(first.keys.back(), 20);
  EXPECT_EQ(first.eliminated, 11) << "1, 3, ..., 19 and 21, passed on the way to the hit after the page";
  EXPECT_EQ(start, 22) << "the first passing hit after the page";
  EXPECT_EQ(first.cells[0][1], "R2");
  EXPECT_EQ(first.cells[0][6], "SMITH / A ROSE GARDEN");
  EXPECT_EQ(first.cells[0][7], "Loose");

  // The next page starts from the last row shown, 20, and not from the 22 that the first fill
  // returned. A fill looks only at hits after its start, so starting at 22 would lose that row.
  int32_t after = first.keys.back();
  PageFill second = walk.Fill(after, 10, {});
  EXPECT_EQ(second.rows, 5);
  EXPECT_EQ(second.eliminated, 5) << "21 before 22 ... 29; the end is no elimination";
  EXPECT_EQ(after, 0);

  int32_t last = 30;
  EXPECT_TRUE(walk.IsLastHit(last));
  // The question is put to the hit list and not to the records: 29 is the next hit although the
  // re-check would drop it. The argument is moved on to that hit.
  int32_t not_last = 28;
  EXPECT_FALSE(walk.IsLastHit(not_last));
  EXPECT_EQ(not_last, 29);

  // Prev: page 1 again from its top (first row - 1) counts the same eliminations.
  int32_t top = first.keys.front() - 1;
  PageFill again = walk.Fill(top, 10, {});
  EXPECT_EQ(again.keys, first.keys);
  EXPECT_EQ(again.eliminated, 10) << "from 1: hit 1 is behind the start, 3 ... 21 are counted";
}

TEST_F(Walk, HitsWithoutRecordsWithheldOrFailingCriteriaAreDropped) {
  hits.push_back(99);  // no such record
  Document(31, "ROSE", {{&core::DOCS_sec, 7}});
  Document(32, "ROSE", {{&core::DOCS_date, core::Date{2020, 1, 1}}});
  hits.push_back(31);
  hits.push_back(32);
  // Replaces the whole list, the fixture's thirty hits included, so the three eliminations counted
  // below are exactly these records.
  hits = {31, 32, 99};
  core::SecurityUnrestricted = false;
  ListLabels labels = DesignLabels(ListKind::Documents);
  labels.captions["parent"] = "W";
  labels.captions["date_from"] = "01/01/2024";
  labels.captions["date_to"] = "31/12/2024";
  PageWalk walk(ListKind::Documents, labels);
  int32_t start = 0;
  PageFill fill = walk.Fill(start, 10, {});
  EXPECT_EQ(fill.rows, 0);
  EXPECT_EQ(fill.eliminated, 3);
  EXPECT_TRUE(checked.empty()) << "no record reached the re-check";
  EXPECT_FALSE(walk.RecordQualifies(31));
  // Record number 0 means no record and never qualifies.
  EXPECT_FALSE(walk.RecordQualifies(0));
}

// The walk asks its labels once whether any criterion is in force; each
// record's answer is still the full check's, with criteria and without.
TEST_F(Walk, EachRecordQualifiesAsItsOwnCheckSays) {
  hits.clear();
  for (int32_t n = 31; n <= 38; ++n) {
    Document(n, "ROSE",
             {{&core::DOCS_date, core::Date{n % 2 == 0 ? 2024 : 2020, 6, 1}}, {&core::DOCS_sec, n % 4 == 3 ? 7 : 0}});
    hits.push_back(n);
  }
  core::SecurityUnrestricted = false;
  // Even numbers dated 2024, odd ones 2020; 31 and 35 withheld from the user.
  const std::vector<std::pair<std::map<std::string, std::string>, int>> label_sets = {
      {{}, 6},
      {{{"date_from", "01/01/2024"}, {"date_to", "31/12/2024"}}, 4},
      {{{"date_from", "01/01/2019"}, {"date_to", "31/12/2020"}}, 2},
      {{{"author_type", "ZZZ"}}, 0},
      {{{"CurLoc", "*ALL"}, {"VitalRecordType", "*ALL"}}, 6},
  };
  for (const auto& [set, expected] : label_sets) {
    ListLabels labels = DesignLabels(ListKind::Documents);
    labels.captions["parent"] = "W";
    for (const auto& [name, value] : set) labels.captions[name] = value;
    PageWalk walk(ListKind::Documents, labels);
    int passing = 0;
    for (int32_t n : hits) {
      const bool qualifies = walk.RecordQualifies(n);
      // The two checks below take no record number and judge what is in the record buffers, so the
      // document and its folder are read again here before they are called.
      ASSERT_TRUE(ReadListRecord(ListKind::Documents, n));
      core::ReadParentFile();
      const bool by_its_check =
          CheckRestrictions(ListKind::Documents, labels) == 0 && !AccessWithheld(ListKind::Documents, labels);
      EXPECT_EQ(qualifies, by_its_check) << "record " << n << " with " << set.size() << " labels set";
      passing += qualifies ? 1 : 0;
    }
    EXPECT_EQ(passing, expected) << set.size() << " labels set";
  }
}

TEST_F(Walk, YieldEveryTenthEliminationMayStopTheWalk) {
  for (int32_t n = 31; n <= 60; ++n) {
    Document(n, "TULIP");
    hits.push_back(n);
  }
  // Leaves the odd numbers from 1 to 59, thirty hits that all fail the re-check, so no row
  // interrupts the count of eliminations.
  hits.erase(std::remove_if(hits.begin(), hits.end(), [](int32_t n) { return n % 2 == 0; }), hits.end());
  PageWalk walk = DocumentsWalk();
  int yields = 0;
  int32_t start = 0;
  WalkHooks hooks;
  // Answers true at the tenth elimination and false at the twentieth. False stops the walk, with
  // ten hits still unread.
  hooks.yield = [&] { return ++yields < 2; };
  PageFill fill = walk.Fill(start, 10, hooks);
  EXPECT_TRUE(fill.stopped);
  EXPECT_EQ(fill.eliminated, 20) << "stopped at the second yield";
  EXPECT_EQ(start, 0);
}

TEST_F(Walk, StopAfterARowAndRowsAsTheyCome) {
  PageWalk walk = DocumentsWalk();
  int shown = 0;
  int32_t start = 0;
  WalkHooks hooks;
  // The count reaches 3 only once the third row has been handed to the other hook, so the walk has
  // to ask again after a row and before it adds a fourth.
  hooks.stop_requested = [&] { return shown == 3; };
  hooks.row_added = [&](int32_t, const std::vector<std::string>&) { ++shown; };
  PageFill fill = walk.Fill(start, 10, hooks);
  EXPECT_TRUE(fill.stopped);
  EXPECT_EQ(fill.rows, 3);
}

// The walk reads the user's date format once between its hooks: a format
// changed while a row is shown formats the rows after it.
TEST_F(Walk, DateFormatChangedInAHookFormatsTheRowsAfterIt) {
  // Makes the pattern follow the user's current setting each time it is asked for, so a change
  // made inside a hook can reach the walk.
  core::SetShortDatePatternSource([] { return core::GetShortDateFormat(); });
  std::filesystem::create_directories(std::filesystem::path(profile::UserSettingsFile()).parent_path());
  // The first row depends on this format, so the test stops here if the write fails.
  ASSERT_NE(::WriteProfileString("intl", "sShortDate", "dd/MM/yyyy"), 0);
  hits.clear();
  for (int32_t n = 41; n <= 43; ++n) {
    Document(n, "ROSE", {{&core::DOCS_date, core::Date{2024, 5, n - 40}}});
    hits.push_back(n);
  }
  // The hook writes one of these after each row. Row 1 is already formatted day first by then, row
  // 2 gets the first entry and row 3 the second. The third entry is written after the last row and
  // shows nowhere. There are three entries for three rows, and a fourth row would index past the
  // end.
  const char* formats[] = {"yyyy/MM/dd", "MM/dd/yyyy", "dd/MM/yyyy"};
  int shown = 0;
  WalkHooks hooks;
  hooks.row_added = [&](int32_t, const std::vector<std::string>&) {
    ::WriteProfileString("intl", "sShortDate", formats[shown++]);
  };
  PageWalk walk = DocumentsWalk();
  int32_t start = 0;
  // The setting is removed straight after the fill, before the assertions, so that a failed one
  // cannot leave a changed date format behind.
  const PageFill fill = walk.Fill(start, 10, hooks);
  ::WriteProfileString("intl", "sShortDate", nullptr);
  ASSERT_EQ(fill.rows, 3);
  EXPECT_EQ(fill.cells[0][0], "01/05/2024");
  EXPECT_EQ(fill.cells[1][0], "2024/05/02");
  EXPECT_EQ(fill.cells[2][0], "05/03/2024");
}

TEST_F(Walk, EachRowShowsItsOwnTermsCategoryIdOnARepeatedTerm) {
  AddRecord(kKwth, {{&core::KWTH_term, std::string("FINANCE")},
                    {&core::KWTH_category_code, std::string("FIN-01")},
                    {&core::KWTH_term_no, 1}});
  AddRecord(kKwth, {{&core::KWTH_term, std::string("LEGAL")},
                    {&core::KWTH_category_code, std::string("LEG-02")},
                    {&core::KWTH_term_no, 2}});
  hits.clear();
  // Terms come back after others have been in between, and LEGAL follows a term that has no entry.
  // An answer kept from an earlier row must therefore match the row's own term, and the empty ID
  // of UNKNOWN must not carry over to the next row.
  const std::vector<std::string> terms{"FINANCE", "LEGAL", "FINANCE", "UNKNOWN", "LEGAL"};
  for (int32_t n = 41; n <= 45; ++n) {
    Document(n, "ROSE", {{&core::DOCS_record_category, terms[static_cast<size_t>(n - 41)]}});
    hits.push_back(n);
  }
  PageWalk walk = DocumentsWalk();
  int32_t start = 0;
  const PageFill fill = walk.Fill(start, 10, {});
  ASSERT_EQ(fill.rows, 5);
  std::vector<std::string> ids;
  for (const auto& cells : fill.cells) ids.push_back(cells[3]);
  EXPECT_EQ(ids, (std::vector<std::string>{"FIN-01", "LEG-02", "FIN-01", "", "LEG-02"}));
}

TEST_F(Walk, ReCheckErrorEndsTheFillKeepingItsRows) {
  PageWalk walk = DocumentsWalk();
  int32_t start = 0;
  PageFill fill = walk.Fill(start, 4, {});
  ASSERT_EQ(fill.rows, 4);
  // From here the re-check reports an error. The first fill showed 2, 4, 6 and 8, so the second
  // starts after 8 and fails before it has a row.
  check_code = -2;
  int32_t next = fill.keys.back();
  PageFill failed = walk.Fill(next, 4, {});
  EXPECT_EQ(failed.check_error, -2);
  EXPECT_EQ(failed.rows, 0);
  // The start is 0 just as at the end of the hits, so a caller has to look at the check error to
  // tell the two apart.
  EXPECT_EQ(next, 0);
}

TEST_F(Walk, HitSourceThatDoesNotMoveEndsTheWalk) {
  // The next call leaves the record number untouched, and the check would accept any text. Without
  // a test that the number has moved, the walk would stay on hit 5 for good.
  core::SetIndexQueryCalls({.start = [](int32_t) -> int16_t { return 0; },
                            .next = [](int32_t*) -> int16_t { return -1; },
                            .check = [](char*) -> int16_t { return 1; }});
  PageWalk walk = DocumentsWalk();
  int32_t start = 5;
  PageFill fill = walk.Fill(start, 10, {});
  EXPECT_EQ(fill.rows, 0);
  EXPECT_EQ(start, 0);
}

TEST_F(Walk, CheckTextsOfTheThreeLists) {
  FileFolder(1, "ROSE FOLDER");
  Box(1, "ROSE BOX");
  hits = {1};
  for (ListKind kind : {ListKind::Documents, ListKind::Folders, ListKind::Boxes}) {
    checked.clear();
    ListLabels labels = DesignLabels(kind);
    labels.captions["parent"] = "W";
    PageWalk walk(kind, labels);
    int32_t start = 0;
    PageFill fill = walk.Fill(start, 10, {});
    // The text is recorded whether or not the record passes. Document 1 has no ROSE in it and
    // gives no row, yet its text is here, so its case looks at the text only.
    ASSERT_EQ(checked.size(), 1u);
    switch (kind) {
      // The literal is split because a hex escape takes every hex digit that follows: joined up,
      // the A would become part of the character code. The R and S after the other codes are not
      // hex digits, so those need no split.
      case ListKind::Documents: EXPECT_EQ(checked[0], "\x02" "A TULIP FIELD\x03SMITH"); break;
      case ListKind::Folders:
        EXPECT_EQ(checked[0], "\x01ROSE FOLDER    about ROSE FOLDER    ");
        EXPECT_EQ(fill.cells.at(0), (std::vector<std::string>{"F-1", "  1", "", "", "about ROSE FOLDER"}));
        break;
      case ListKind::Boxes:
        EXPECT_EQ(checked[0], "\x04ROSE BOX ");
        EXPECT_EQ(fill.cells.at(0), (std::vector<std::string>{"B-1", "", "", "ROSE BOX - "}));
        break;
    }
  }
}

// A document's folder decides its row's folder cells and is left in the FILE
// buffer for a print's detail; it is read for the documents that pass.
TEST_F(Walk, APassingDocumentsFolderIsReadForItsRow) {
  FileFolder(1, "ROSE FOLDER");
  // Writes a document that is on file in the given folder, part "0001", which the row shows as
  // "1".
  auto on_file = [](int32_t n, const std::string& abstract, const std::string& folder) {
    Document(n, abstract,
             {{&core::DOCS_on_file, std::string("Y")},
              {&core::DOCS_file_no, folder},
              {&core::DOCS_file_part_no, std::string("0001")}});
  };
  on_file(31, "ROSE", "F-1");
  on_file(32, "TULIP", "F-1");
  Document(33, "ROSE");
  on_file(34, "ROSE", "GONE-1");
  hits = {31, 32, 33, 34};
  PageWalk walk = DocumentsWalk();
  int32_t start = 0;
  const PageFill fill = walk.Fill(start, 10, {});
  // Document 32 is on file in an existing folder too, but its abstract fails the re-check. A
  // missing folder does not drop a document: 34 keeps its row and shows the folder number from its
  // own record.
  ASSERT_EQ(fill.keys, (std::vector<int32_t>{31, 33, 34}));
  auto folder_cells = [&](size_t row) { return std::make_pair(fill.cells[row][4], fill.cells[row][5]); };
  EXPECT_EQ(folder_cells(0), std::make_pair(std::string("F-1"), std::string("1")));
  EXPECT_EQ(folder_cells(1), std::make_pair(std::string(" "), std::string(" "))) << "loose";
  EXPECT_EQ(folder_cells(2), std::make_pair(std::string("GONE-1"), std::string("1"))) << "on a missing folder";

  // Judges one record outside a fill and answers 1 when it passes, leaving the buffers filled for
  // the caller.
  ASSERT_EQ(walk.TestCandidate(31), 1);
  EXPECT_EQ(core::TrimRight(core::FieldText(core::FILE_title1)), "ROSE FOLDER") << "for a print's detail";
}

// Each step answers as the scan from the first entry: the entry after the
// first equal one, none after the last entry.
TEST(SortedNumbers, NextAfterTheFirstEqualEntry) {
  const SortedNumbers numbers({"00000030", "00000010", "00000020 ", "00000010", "00000040", "00000020"});
  // 0 asks for the first entry and a number not in the list gives 0. For 10 the first of its two
  // entries counts, so the answer is 20 and not 40. The entry with a trailing blank still counts
  // as 20, and it is the first one, so 10 follows.
  const std::vector<std::pair<int32_t, int32_t>> steps = {
      {0, 30}, {30, 10}, {10, 20}, {20, 10}, {40, 20}, {99, 0},
  };
  for (const auto& [current, next] : steps) EXPECT_EQ(numbers.Next(current), next) << "after " << current;
  EXPECT_EQ(SortedNumbers({"00000007", "00000008", "00000007"}).Next(7), 8) << "a later equal last entry";
  EXPECT_EQ(SortedNumbers({"00000008", "00000007"}).Next(7), 0) << "the first equal entry is the last";
  EXPECT_EQ(SortedNumbers().Next(0), 0);
}

}  // namespace
}  // namespace brev::results
