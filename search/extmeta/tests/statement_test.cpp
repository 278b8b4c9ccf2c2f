// The two searches' statements, rendered with their bound values put back,
// against the texts the dialects must give byte for byte.
#include <gtest/gtest.h>

#include "extmeta/addressee_statement.h"
#include "extmeta/extended_statement.h"

namespace brev::extmeta {
namespace {

// This order makes dialect S read the stored dates with style 103; month first gives 101.
constexpr const char* kDayFirst = "%d/%m/%y";

// A row is caption, operator, typed text and slot. Slots 18, 19 and 20 take their value from
// dates[0], [1] and [2], not from the typed text. The third date is left empty on purpose of the
// callers: a test using slot 20 must set it or expect a refusal.
ExtendedSearchInput Input(const std::string& engine, std::vector<CriteriaRow> rows, const std::string& key = "C11") {
  ExtendedSearchInput input{key, engine, "abc", kDayFirst, std::move(rows), {}};
  input.dates[0] = core::Date{2004, 1, 31};
  input.dates[1] = core::Date{1999, 12, 5};
  return input;
}

// Puts the bound values back as literals so that a whole statement can be compared as one string.
// When the builder refuses, the failure message shows the caption of the row it refused, and the
// empty string returned fails the comparison as well.
std::string Rendered(const ExtendedSearchInput& input) {
  const ExtendedStatementResult result = BuildExtendedSearchSql(input);
  EXPECT_TRUE(result.statement.has_value()) << result.bad_number_caption << result.missing_date_caption;
  return result.statement ? RenderStatement(*result.statement) : std::string();
}

TEST(ExtendedStatement, ThePartsExamplesByteForByte) {
  // The text becomes a quoted literal and the number a bare one. Blanks count in these
  // comparisons, including the doubled ones around operators.
  EXPECT_EQ(Rendered(Input("S", {{"Text", "Equal To", "invoice", 0}, {"Number", "> ", "5", 12}})),
            "SELECT distinct convert(char(8),ext_internal_no) from abc_ext  where ext_text1  =  'invoice' AND "
            "convert(int,ext_numb1)  >  5 AND ext_type = convert(binary(1),'D')");
  // A note criterion joins the note table and looks in both content columns, so the pair needs its
  // brackets before the AND that follows.
  EXPECT_EQ(Rendered(Input("S", {{"Notes", "Contains", "lease", 11}})),
            "SELECT distinct convert(char(8),ext_internal_no) from abc_ext INNER JOIN abc_note ON "
            "abc_note.note_internal_no = abc_ext.ext_internal_no WHERE ( note_content1  LIKE  '%lease%' ESCAPE '\\' OR "
            "note_content2  LIKE  '%lease%' ESCAPE '\\')    AND ext_type = convert(binary(1),'D')");
  // Dialect O trims and upper-cases both sides: " invoice " becomes %INVOICE%. The date row has no
  // typed text; its value is dates[0]. The type is compared as hexadecimal digits, 44 being the
  // letter D.
  EXPECT_EQ(Rendered(Input("O", {{"Text", "Contains", " invoice ", 0}, {"Date", "< ", "", 18}})),
            "SELECT distinct(RAWTOHEX(ext_internal_no)) from abc_ext  where "
            "UPPER(TRIM(HEXTOCHAR(RAWTOHEX(ext_text1))))  LIKE  '%INVOICE%' ESCAPE '\\' AND ext_date1  <  '31-Jan-2004' AND "
            "ext_type = '44' ");
}

// One search and the part of its statement that varies. The loop below builds the rest from engine
// and key, so where has to carry the blanks at both its ends.
struct Case {
  const char* name;
  std::string engine;
  std::vector<CriteriaRow> rows;
  std::string key;
  std::string where;  // between "_ext " and "ext_type"
};

TEST(ExtendedStatement, GoldenTablePerDialect) {
  // The digit 5 is byte 35, followed by fifteen blanks of 20, which gives 32 digits for the 16
  // bytes.
  const std::string num_o = "'35202020202020202020202020202020' ";  // "5" padded to 16, in hexadecimal
  // Points that are easy to miss in the table: a row whose operator is not mapped adds no
  // condition and its text is not checked; a note criterion moves ahead of the others wherever it
  // stands, while the rest keep their order; in dialect O a note compared with "Equal To" looks in
  // the first content column only, but "Contains" looks in both; and "-1,000.5" loses its comma to
  // become -1000.5.
  const std::vector<Case> cases = {
      {"text equal", "S", {{"T", "Equal To", "a b", 3}}, "C10", " where ext_text4  =  'a b' AND "},
      {"memo contains", "S", {{"M", "Contains", "x", 10}}, "C10", " where ext_memo1  LIKE  '%x%' ESCAPE '\\' AND "},
      {"number ops", "S", {{"N", "= ", "5", 12}, {"N", "<>", "5", 13}, {"N", ">=", "5", 14}}, "C11",
       " where convert(int,ext_numb1)  =  5 AND convert(int,ext_numb2)  <>  5 AND convert(int,ext_numb3)  >=  5 AND "},
      {"decimal", "S", {{"D", "<=", "2.50", 17}}, "C11", " where convert(real,ext_deci3)  <=  2.50 AND "},
      {"date day-first", "S", {{"D", "> ", "", 19}}, "C11",
       " where CONVERT(datetime, ext_date2, 103)  >  '1999-12-05' AND "},
      {"no mapped operator", "S", {{"N", "about", "5", 12}, {"T", "        ", "x", 0}, {"N", "  ", "", 13}}, "C11",
       " where "},
      {"boxes", "S", {}, "C12", " where "},
      {"notes between", "S", {{"T", "Equal To", "a", 0}, {"Notes", "Equal To", "n", 11}, {"T", "Contains", "b", 1}},
       "C11",
       "INNER JOIN abc_note ON abc_note.note_internal_no = abc_ext.ext_internal_no WHERE ( note_content1  =  'n' OR "
       "note_content2  =  'n')  AND  ext_text1  =  'a' AND ext_text2  LIKE  '%b%' ESCAPE '\\' AND "},
      {"notes after", "S", {{"T", "Equal To", "a", 0}, {"Notes", "Contains", "n", 11}}, "C11",
       "INNER JOIN abc_note ON abc_note.note_internal_no = abc_ext.ext_internal_no WHERE ( note_content1  LIKE  "
       "'%n%' ESCAPE '\\' OR note_content2  LIKE  '%n%' ESCAPE '\\')  AND  ext_text1  =  'a' AND "},
      {"o text equal", "O", {{"T", "Equal To", " ab c ", 9}}, "C10",
       " where UPPER(TRIM(HEXTOCHAR(RAWTOHEX(ext_text10))))  =  'AB C' AND "},
      {"o number", "O", {{"N", "> ", "5", 12}}, "C11", " where ext_numb1  >  " + num_o + " AND "},
      {"o decimal", "O", {{"D", "< ", "-1,000.5", 15}}, "C11", " where ext_deci1  <  -1000.5 AND "},
      {"o notes equal first", "O", {{"Notes", "Equal To", "n", 11}, {"T", "Equal To", "a", 0}}, "C11",
       ", abc_note where abc_note.note_internal_no = abc_ext.ext_internal_no AND ( "
       "UPPER(TRIM(HEXTOCHAR(RAWTOHEX(note_content1))))  =  'N') AND  "
       "UPPER(TRIM(HEXTOCHAR(RAWTOHEX(ext_text1))))  =  'A' AND "},
      {"o notes contains", "O", {{"Notes", "Contains", "n", 11}}, "C11",
       ", abc_note where abc_note.note_internal_no = abc_ext.ext_internal_no AND ( "
       "UPPER(TRIM(HEXTOCHAR(RAWTOHEX(note_content1))))  LIKE  '%N%' ESCAPE '\\' OR "
       "UPPER(TRIM(HEXTOCHAR(RAWTOHEX(note_content2))))  LIKE '%N%' ESCAPE '\\')   AND "},
  };
  for (const Case& c : cases) {
    const std::string head = c.engine == "S" ? "SELECT distinct convert(char(8),ext_internal_no) from abc_ext "
                                             : "SELECT distinct(RAWTOHEX(ext_internal_no)) from abc_ext ";
    // The key decides the record kind: C10 gives F, C11 gives D, and the remaining key in the
    // table, C12, gives B.
    const std::string kind = c.key == "C10" ? "F" : c.key == "C11" ? "D" : "B";
    // S compares with the letter and O with its digits, 46 for F and 44 for D. The table has no O
    // case of kind B; adding one needs a third value here.
    const std::string tail = c.engine == "S" ? "ext_type = convert(binary(1),'" + kind + "')"
                                             : std::string("ext_type = '") + (kind == "F" ? "46" : "44") + "' ";
    EXPECT_EQ(Rendered(Input(c.engine, c.rows, c.key)), head + c.where + tail) << c.name;
  }
}

// Each slot of the criteria grid reads its own column, in both dialects.
TEST(ExtendedStatement, EverySlotReadsItsColumn) {
  // Opens four brackets, which each use closes with "))))" after the column name.
  const std::string o_text = "UPPER(TRIM(HEXTOCHAR(RAWTOHEX(";
  struct Slot {
    int slot;
    std::string sql_server, oracle;
  };
  std::vector<Slot> slots;
  // Text slots count from 0 and columns from 1, so slot 9 reads ext_text10.
  for (int text = 1; text <= 10; ++text) {
    const std::string column = "ext_text" + std::to_string(text);
    slots.push_back({text - 1, column, o_text + column + "))))"});
  }
  // Slot 11 is left out because it is the notes criterion, which reads the note table through a
  // join and so has no single column after " where ".
  const std::vector<Slot> others = {
      {10, "ext_memo1", o_text + "ext_memo1))))"},
      {12, "convert(int,ext_numb1)", "ext_numb1"},
      {13, "convert(int,ext_numb2)", "ext_numb2"},
      {14, "convert(int,ext_numb3)", "ext_numb3"},
      {15, "convert(real,ext_deci1)", "ext_deci1"},
      {16, "convert(real,ext_deci2)", "ext_deci2"},
      {17, "convert(real,ext_deci3)", "ext_deci3"},
      {18, "CONVERT(datetime, ext_date1, 103)", "ext_date1"},
      {19, "CONVERT(datetime, ext_date2, 103)", "ext_date2"},
      {20, "CONVERT(datetime, ext_date3, 103)", "ext_date3"},
  };
  slots.insert(slots.end(), others.begin(), others.end());
  for (const Slot& s : slots) {
    for (const char* engine : {"S", "O"}) {
      // "= " and "5" suit each kind of slot: 5 reads as a text and as a number, and date slots
      // ignore it.
      ExtendedSearchInput input = Input(engine, {{"Field", "= ", "5", s.slot}});
      // Input leaves this date empty, and slot 20 would be refused without it.
      input.dates[2] = core::Date{2001, 2, 3};
      const std::string column = std::string(engine) == "S" ? s.sql_server : s.oracle;
      // The operator after the name makes the match exact; otherwise ext_text1 would also be found
      // in ext_text10.
      EXPECT_NE(Rendered(input).find(" where " + column + "  =  "), std::string::npos) << engine << " " << s.slot;
    }
  }
}

TEST(ExtendedStatement, MonthFirstOrderUsesStyle101) {
  ExtendedSearchInput input = Input("S", {{"D", "= ", "", 18}});
  // The order changes only how the stored column is converted; the date compared with it is still
  // written year first.
  input.date_order = "%m/%d/%y";
  EXPECT_NE(Rendered(input).find("CONVERT(datetime, ext_date1, 101)  =  '2004-01-31'"), std::string::npos);
}

TEST(ExtendedStatement, TypedTextsAreBoundNeverSpliced) {
  const std::string probe = "x' OR '1'='1; DROP TABLE abc_ext --";
  for (const char* engine : {"S", "O"}) {
    // The text criterion and the note criterion are built differently, so the probe goes through
    // both.
    const ExtendedStatementResult result =
        BuildExtendedSearchSql(Input(engine, {{"T", "Contains", probe, 0}, {"Notes", "Equal To", probe, 11}}));
    ASSERT_TRUE(result.statement);
    // This looks at the statement's text before values are put back. DROP is in capitals already,
    // so the upper-casing of dialect O cannot hide it.
    EXPECT_EQ(result.statement->text.find("DROP"), std::string::npos) << engine;
    EXPECT_EQ(result.statement->text.find("x'"), std::string::npos) << engine;
    // Without this, a builder that dropped both criteria would pass the checks above.
    EXPECT_FALSE(result.statement->values.empty());
  }
}

TEST(ExtendedStatement, NumbersMustReadAsNumbers) {
  // Commas are dropped and leading zeros kept. A minus may stand only in front, at most one point
  // is accepted, and there must be a digit; exponents, quotes and trailing words make the whole
  // text unreadable rather than being cut off.
  const std::vector<std::pair<std::string, std::optional<std::string>>> table = {
      {"1,234.5", "1234.5"}, {"-7", "-7"}, {"0012", "0012"}, {"5 OR 1=1", std::nullopt}, {"", std::nullopt},
      {"-", std::nullopt}, {"1e9", std::nullopt}, {".", std::nullopt}, {"1.2.3", std::nullopt},
      {"5-", std::nullopt}, {"'5'", std::nullopt}};
  for (const auto& [typed, number] : table) EXPECT_EQ(ReadTypedNumber(typed), number) << typed;
  // Both rows are bad; the caption reported is that of the first row, even though its slot number,
  // 15, is the higher one.
  const ExtendedStatementResult result =
      BuildExtendedSearchSql(Input("S", {{"Amount", "> ", "5 OR 1=1", 15}, {"Count", "= ", "x", 12}}));
  EXPECT_FALSE(result.statement);
  EXPECT_EQ(result.bad_number_caption, "Amount");
  // A number row without a mapped operator is not read.
  EXPECT_TRUE(BuildExtendedSearchSql(Input("S", {{"Count", "hmm", "x", 12}})).statement);
}

TEST(ExtendedStatement, ADateRowWithoutACheckedDateIsRefused) {
  // Slot 20 reads dates[2], which Input does not fill. The search is refused with the row's
  // caption instead of running without the condition.
  ExtendedSearchInput input = Input("S", {{"Due", "> ", "", 20}});
  const ExtendedStatementResult result = BuildExtendedSearchSql(input);
  EXPECT_FALSE(result.statement);
  EXPECT_EQ(result.missing_date_caption, "Due");
}

// Boxes 0 and 1 search ext_memo1 and are linked by first; boxes 2 and 3 search ext_memo2 and are
// linked by second. The texts pass through NormaliseSet before they reach the builder.
AddresseeSets Sets(std::array<std::string, 4> typed, SetJoin first = SetJoin::Or, SetJoin second = SetJoin::Or) {
  AddresseeSets sets;
  for (size_t i = 0; i < 4; ++i) sets.sets[i] = NormaliseSet(typed[i]);
  sets.addressee_join = first;
  sets.other_join = second;
  return sets;
}

TEST(AddresseeStatement, ConditionsOfBothDialects) {
  const std::string e1 = "UPPER(LTRIM(RTRIM(ext_memo1)))", e2 = "UPPER(LTRIM(RTRIM(ext_memo2)))";
  // Brackets appear only when both boxes of a pair are filled, and a lone box loses its join.
  // *ALL, in either case and with a trailing blank, removes the condition of its whole pair, even
  // when the other box has text. Unlike the extended search, there is no ESCAPE: "_" and "%" stay
  // wildcards, while a quote is doubled when rendered. Each condition that is not empty ends with
  // "AND ", ready for the type condition.
  const std::vector<std::pair<AddresseeSets, std::string>> table = {
      {Sets({" smith ", "", "", ""}), e1 + " LIKE '%SMITH%'  AND "},
      {Sets({"smith", "jones", "", ""}, SetJoin::Or), "(" + e1 + " LIKE '%SMITH%'  OR " + e1 + " LIKE '%JONES%' )  AND "},
      {Sets({"smith", "jones", "", ""}, SetJoin::And), "(" + e1 + " LIKE '%SMITH%'  AND " + e1 + " LIKE '%JONES%' )  AND "},
      {Sets({"a", "", "b", "c"}, SetJoin::Or, SetJoin::ButNot),
       e1 + " LIKE '%A%'  AND (" + e2 + " LIKE '%B%'  AND NOT " + e2 + " LIKE '%C%' )  AND "},
      {Sets({"*all", "ignored", "", ""}), ""},
      {Sets({"", "", "*ALL ", ""}), ""},
      {Sets({"", "", "", ""}), ""},
      {Sets({"", "", "o'neil_%", ""}), e2 + " LIKE '%O''NEIL_%%'  AND "},
  };
  for (const auto& [sets, condition] : table)
    EXPECT_EQ(RenderStatement(BuildAddresseeCondition("S", sets)), condition) << condition;

  // The type condition closes the statement, which is why the trailing AND of the conditions is
  // always completed.
  EXPECT_EQ(RenderStatement(BuildAddresseeQuery("S", "abc", Sets({"smith", "", "", ""}))),
            "SELECT convert(char(8),ext_internal_no) from abc_ext where " + e1 +
                " LIKE '%SMITH%'  AND ext_type = convert(binary(1),'A')");
  // With *ALL the type condition stands alone, directly after where.
  EXPECT_EQ(RenderStatement(BuildAddresseeQuery("O", "abc", Sets({"*ALL", "", "", ""}))),
            "SELECT RAWTOHEX(ext_internal_no) from abc_ext where ext_type = RAWTOHEX('A')");
  EXPECT_EQ(RenderStatement(BuildAddresseeQuery("O", "abc", Sets({"", "", "x", ""}))),
            "SELECT RAWTOHEX(ext_internal_no) from abc_ext where UPPER(TRIM(HEXTOCHAR(RAWTOHEX(ext_memo2)))) LIKE "
            "'%X%'  AND ext_type = RAWTOHEX('A')");
}

}  // namespace
}  // namespace brev::extmeta
