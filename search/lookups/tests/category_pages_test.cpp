// Pages of the record category list and the reads of its details window,
// over a small thesaurus written through the record layer.
#include "lookups/category_pages.h"

#include <gtest/gtest.h>

#include "core/texts.h"
#include "lookup_records.h"

namespace brev::lookups {
namespace {

using core::FieldValue;

// Checks the functions behind the category list without a window: each test writes terms, scope
// notes and relations, asks for pages or details, and compares them as short strings such as
// "KW:ACCOUNTS". A page is asked for by filter, direction, whether the start itself counts, a
// start position of term and record, and a number of lines; its first or last line gives the start
// of the neighbouring page. Details work in two steps, ReadCategoryTerm and then ReadTermDetails,
// which takes no argument and goes by the term last read.
class CategoryPagesTest : public testing::LookupRecords {
 protected:
  void SetUp() override {
    LookupRecords::SetUp();
    // A skip or fatal failure in the base SetUp ends that function alone, so it is asked for here
    // before the files are opened.
    if (IsSkipped() || HasFatalFailure()) return;
    OpenFiles({kKwth, kKrel});
  }

  void AddTerm(const std::string& type, const std::string& term, int32_t number, int32_t security = 0, int32_t use = 0) {
    AddRecord(kKwth, {{&core::KWTH_kind, FieldValue(type)},
                      {&core::KWTH_term, FieldValue(term)},
                      {&core::KWTH_term_no, FieldValue(number)},
                      {&core::KWTH_use_term_no, FieldValue(use)},
                      {&core::KWTH_category_code, FieldValue("RC" + std::to_string(number))},
                      {&core::KWTH_sec, FieldValue(security)}});
  }
  // A continuation is stored as a KWTH record of kind S whose term is a built key: byte 255, two
  // six-digit numbers and 37 spaces, 50 characters in all. Number 3 with continuation 1 gives
  // 000003000001 after the first byte, so the parts of one note sort together and in order.
  void AddScope(int32_t number, int32_t continuation, const std::string& text) {
    char key[64];
    std::snprintf(key, sizeof key, "\xFF%06d%06d", number, continuation);
    AddRecord(kKwth, {{&core::KWTH_kind, FieldValue(std::string("S"))},
                      {&core::KWTH_term, FieldValue(std::string(key) + std::string(37, ' '))},
                      {&core::KWTH_scope_note, FieldValue(text)}});
  }
  void Relate(const std::string& kind, int32_t from, int32_t to) {
    AddRecord(kKrel, {{&core::KREL_kind, FieldValue(kind)},
                      {&core::KREL_from_term_no, FieldValue(from)},
                      {&core::KREL_to_term_no, FieldValue(to)}});
  }

  // A thesaurus with a withheld first and last term, one term under two
  // types and one that begins with an 8-bit letter.
  void AddThesaurus() {
    AddTerm("K", "AARDVARK", 1, kWithheld);
    AddTerm("K", "ACCOUNTS", 2);
    AddTerm("D", "BUDGET", 3);
    AddTerm("K", "BUDGET", 4);
    // CASH points to term 2, ACCOUNTS, which can be seen; EXPENSES below points to 99, which no
    // term has.
    AddTerm("F", "CASH", 5, 0, 2);
    AddTerm("D", "DEBTS", 6);
    AddTerm("F", "EXPENSES", 7, 0, 99);
    AddTerm("K", "\xC9TAT", 8);
    AddTerm("K", "\xFEZZZ", 9, kWithheld);
    AddScope(3, 1, "first");
  }

  static std::string Terms(const CategoryPage& page) {
    std::string out;
    for (const CategoryLine& l : page.lines) out += (out.empty() ? "" : " ") + CategoryTypeCode(l.type) + ":" + l.term;
    return out;
  }
  // The leading :: is needed, since plain `testing` means brev::lookups::testing here.
  bool IsSkipped() const { return ::testing::Test::IsSkipped(); }
};

TEST_F(CategoryPagesTest, FiltersPassOverContinuationsAndWithheldTerms) {
  AddThesaurus();
  struct Case {
    char filter;
    std::string expected;
  } cases[] = {
      {' ', "KW:ACCOUNTS DE:BUDGET KW:BUDGET FT:CASH DE:DEBTS FT:EXPENSES KW:\xC9TAT"},
      {'K', "KW:ACCOUNTS KW:BUDGET KW:\xC9TAT"},
      {'D', "DE:BUDGET DE:DEBTS"},
      {'F', "FT:CASH FT:EXPENSES"},
  };
  for (const Case& c : cases) {
    // Twenty lines are more than the seven visible terms, so each filter fits on one page. The
    // blank start sorts before every term.
    const CategoryPage page = FillCategoryPage(c.filter, true, true, {" ", 0}, 20);
    EXPECT_EQ(Terms(page), c.expected) << c.filter;
    EXPECT_FALSE(page.previous) << c.filter;
    // Off although the withheld term 9 still follows: the flag speaks of terms the user may see,
    // not of records.
    EXPECT_FALSE(page.next) << c.filter;
  }
  EXPECT_EQ(FillCategoryPage(' ', true, true, {" ", 0}, 1).lines[0].Text(), "KW\tRC2\tACCOUNTS");
}

// With two lines to a page, the first break falls between the two BUDGET terms. The term alone
// could not tell them apart, so the record in the start position is what keeps the second from
// being skipped or the first from being repeated.
TEST_F(CategoryPagesTest, PagesMeetAtATermUnderTwoTypesAndReachTheEightBitLetter) {
  AddThesaurus();
  CategoryPage page = FillCategoryPage(' ', true, true, {" ", 0}, 2);
  ASSERT_EQ(Terms(page), "KW:ACCOUNTS DE:BUDGET");
  EXPECT_FALSE(page.previous);
  EXPECT_TRUE(page.next);
  std::string seen = Terms(page);
  while (page.next) {
    const CategoryLine& bottom = page.lines.back();
    // `bottom` refers into the page being replaced: its values are passed before the assignment
    // and it must not be used after it.
    page = FillCategoryPage(' ', true, false, {bottom.term, bottom.record}, 2);
    seen += " " + Terms(page);
  }
  EXPECT_EQ(seen, "KW:ACCOUNTS DE:BUDGET KW:BUDGET FT:CASH DE:DEBTS FT:EXPENSES KW:\xC9TAT");
  EXPECT_TRUE(page.previous);
  // And back from the last page.
  const CategoryLine top = page.lines.front();
  // Reading backward still gives the lines in ascending order: the two before the top line, DEBTS
  // and then EXPENSES.
  page = FillCategoryPage(' ', false, false, {top.term, top.record}, 2);
  EXPECT_EQ(Terms(page), "DE:DEBTS FT:EXPENSES");
  EXPECT_TRUE(page.previous);
  EXPECT_TRUE(page.next);
}

// All types list by term alone, where every continuation record sorts among
// the terms that begin with byte 255: a page leaps over them.
TEST_F(CategoryPagesTest, AllTypesLeapOverContinuationRecords) {
  AddThesaurus();
  for (int32_t n = 1; n <= 60; ++n) AddScope(n, 2, "note");
  // Z sorts above the digits that follow byte 255 in the continuation keys, which puts this term
  // behind all 61 of them.
  AddTerm("K", "\xFF" "ZZ", 10);  // after the continuation records
  const int64_t before = RecordReads();
  CategoryPage page = FillCategoryPage(' ', true, false, {"EXPENSES", 0}, 3);
  // Reading each continuation would take at least 61 reads, so a bound of 30 leaves room for the
  // terms themselves but not for a walk through the notes.
  EXPECT_LT(RecordReads() - before, 30) << "the continuation records are not read one by one";
  EXPECT_EQ(Terms(page), "FT:EXPENSES KW:\xC9TAT KW:\xFFZZ");
  EXPECT_FALSE(page.next) << "the term after the continuation records is the last";
  const CategoryLine bottom = page.lines.back();
  page = FillCategoryPage(' ', false, false, {bottom.term, bottom.record}, 1);
  EXPECT_EQ(Terms(page), "KW:\xC9TAT") << "and back over them";
}

TEST_F(CategoryPagesTest, LocateBeyondTheLastTermListsItAlone) {
  AddThesaurus();
  // By byte value ZEBRA sorts before the term that begins with 0xC9, so a term still lies ahead
  // here. Among descriptors nothing does, and the next case falls back to the last one, DEBTS.
  EXPECT_EQ(Terms(FillCategoryPage(' ', true, true, {"ZEBRA", 0}, 5)), "KW:\xC9TAT");
  EXPECT_EQ(Terms(FillCategoryPage('D', true, true, {"ZEBRA", 0}, 5)), "DE:DEBTS");
  EXPECT_EQ(Terms(FillCategoryPage(' ', true, true, {"CA", 0}, 2)), "FT:CASH DE:DEBTS");
}

TEST_F(CategoryPagesTest, EmptyOrWithheldOnlyListsNothing) {
  EXPECT_TRUE(FillCategoryPage(' ', true, true, {" ", 0}, 5).lines.empty());
  AddTerm("K", "HIDDEN", 1, kWithheld);
  const CategoryPage page = FillCategoryPage('K', true, true, {" ", 0}, 5);
  // The fallback to a last term does not bring up a withheld one.
  EXPECT_TRUE(page.lines.empty());
  EXPECT_FALSE(page.previous || page.next);
}

TEST_F(CategoryPagesTest, ForbiddenTermChecks) {
  AddThesaurus();
  // A use term that is withheld gives the same answer as one that does not exist: use_found is
  // false and its name is not given away.
  AddTerm("F", "SECRET USE", 10, 0, 1);  // its use term is withheld
  struct Case {
    std::string term;
    bool found, use_found;
    std::string use;
  } cases[] = {{"CASH", true, true, "ACCOUNTS"},
               {"EXPENSES", true, false, ""},
               {"SECRET USE", true, false, ""},
               {"NOT THERE", false, false, ""}};
  for (const Case& c : cases) {
    const ForbiddenTermCheck check = CheckForbiddenTerm(c.term);
    EXPECT_EQ(check.term_found, c.found) << c.term;
    EXPECT_EQ(check.use_found, c.use_found) << c.term;
    EXPECT_EQ(check.use_term, c.use) << c.term;
  }
}

TEST_F(CategoryPagesTest, DetailsReadNotesRelationsAndUseTerm) {
  AddThesaurus();
  AddScope(3, 2, "second");
  AddScope(6, 1, "not this term");
  Relate("R", 3, 6);
  Relate("R", 3, 2);
  Relate("R", 3, 1);   // withheld: left out
  Relate("R", 3, 77);  // no such term: left out
  Relate("N", 3, 4);
  // One level further down: DEBTS must not show among the narrower terms of term 3, only among
  // those of term 4.
  Relate("N", 4, 6);

  // The type is needed beside the term, as BUDGET is both a descriptor and a keyword.
  ASSERT_TRUE(ReadCategoryTerm("D", "BUDGET"));
  TermDetails d = ReadTermDetails();
  EXPECT_EQ(d.type, "D");
  EXPECT_EQ(core::TrimRight(d.scope_notes).substr(0, 5), "first");
  EXPECT_NE(d.scope_notes.find("second"), std::string::npos);
  EXPECT_LT(d.scope_notes.find("first"), d.scope_notes.find("second"));
  EXPECT_EQ(d.scope_notes.find("not this"), std::string::npos);
  ASSERT_EQ(d.related.size(), 2u);
  // ACCOUNTS comes first although its relation was added after that of DEBTS, so the order is not
  // that of adding.
  EXPECT_EQ(d.related[0], RelationLine("ACCOUNTS", "K"));
  EXPECT_EQ(d.related[1], RelationLine("DEBTS", "D"));
  // Spells the line out once: 8 letters and 42 spaces make the 50 of the term, then four spaces
  // and the type code.
  EXPECT_EQ(d.related[0], "ACCOUNTS" + std::string(42, ' ') + "    KW");
  EXPECT_TRUE(d.broader.empty());
  EXPECT_EQ(d.narrower, std::vector<std::string>{RelationLine("BUDGET", "K")});

  ASSERT_TRUE(ReadCategoryTerm("K", "BUDGET"));
  d = ReadTermDetails();
  EXPECT_EQ(d.narrower, std::vector<std::string>{RelationLine("DEBTS", "D")});

  ASSERT_TRUE(ReadCategoryTerm("F", "CASH"));
  d = ReadTermDetails();
  EXPECT_EQ(d.use_line, "KW " + core::PadToLength("ACCOUNTS", 50));
  EXPECT_TRUE(d.related.empty());
}

}  // namespace
}  // namespace brev::lookups
