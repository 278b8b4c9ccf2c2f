/*
 * Pins the rewriting down to the exact text: a statement goes in with its dialect and back end,
 * and the result must match character for character, blanks included. One table of cases covers
 * the conversions; two smaller tests cover the recorded select list and the refusals. No database
 * is opened, so fragments that begin at WHERE, or even in the middle of a condition, serve as well
 * as whole statements.
 */
#include "provider_rewrite.h"

#include <gtest/gtest.h>

#include "ado/ado.h"

namespace {

using brev::ado::BackendKind;
using brev::ado::RewriteStatement;

// One row of the table: what goes into RewriteStatement and the SQL it must give. The select items
// are not compared here.
struct Case {
  char dialect;
  BackendKind backend;
  const char* sql;
  // The literals are C++ source, so each backslash of the SQL is written twice: four in a row here
  // mean two in the statement.
  const char* expected;
};

// The kind of a column decides much of the result: convert(char, ..) becomes numfield for
// doc_internal_no but disappears around frz_reason, which is text. The long CASE for PostgreSQL
// reads text as a number: NULL stays NULL, blank text is trimmed to '', turned into NULL by NULLIF
// and then into '0', and ' 12 ' gives 12.
TEST(ProviderRewrite, VendorConstructsBecomeBackEndSql) {
  // Some constructs appear once for each back end because the results differ. PostgreSQL takes a
  // backslash in a pattern as the escape character by default, so a literal one is doubled there
  // and a bound pattern gets ESCAPE ''. SQLite has no default escape character, so the same
  // patterns stay as they are.
  constexpr BackendKind L = BackendKind::Sqlite, P = BackendKind::Postgres;
  // The hexadecimal rows can be checked by hand. '415F25%' is A, _ and % followed by the wildcard
  // that was outside the digits, so the first two signs are escaped and the last is not.
  // '4F274E65696C2020' is O'Neil with two blanks: the blanks go and the quote is doubled.
  // '3030303030313233' is 00000123, which a number column compares as 123. '312E' is "1." and '2D'
  // is "-", neither a complete number, so both stay quoted.
  const Case cases[] = {
      // Extended search, SQL Server form.
      {'S', L,
       "SELECT distinct convert(char(8),ext_internal_no) from abc_ext  where ext_text1  =  'invoice' AND "
       "convert(int,ext_numb1)  >  5 AND ext_type = convert(binary(1),'D')",
       "SELECT distinct numfield(ext_internal_no, 8) from abc_ext  where ext_text1  =  'invoice' AND "
       "CAST(ext_numb1 AS INTEGER)  >  5 AND ext_type = 'D'"},
      {'S', P, "where CONVERT(datetime, ext_date1, 103)  <  '2004-01-31' AND convert(real,ext_deci1) > 1.5",
       "where ext_date1  <  '2004-01-31' AND CASE WHEN (ext_deci1) IS NULL THEN NULL ELSE "
       "CAST(COALESCE(NULLIF(BTRIM(CAST(ext_deci1 AS TEXT)), ''), '0') AS REAL) END > 1.5"},
      // Extended search, hexadecimal form: raw comparisons and a day-month-year date.
      {'O', L,
       "SELECT distinct(RAWTOHEX(ext_internal_no)) from abc_ext  where UPPER(TRIM(HEXTOCHAR(RAWTOHEX(ext_text1))))  "
       "LIKE  '%INVOICE%' AND ext_date1  <  '31-Jan-2004' AND ext_type = '44' ",
       "SELECT distinct(RAWTOHEX(numfield(ext_internal_no, 8))) from abc_ext  where "
       "UPPER(TRIM(HEXTOCHAR(RAWTOHEX(ext_text1))))  LIKE  '%INVOICE%' AND ext_date1  <  '2004-01-31' AND ext_type = 'D' "},
      // Bracketed LIKE classes; the server compares without case.
      {'S', L, "WHERE vers_filename LIKE 'A[%]B%' AND", "WHERE vers_filename LIKE 'A\\%B%' ESCAPE '\\' AND"},
      {'S', P, "WHERE vers_filename LIKE 'A[_]%' AND", "WHERE vers_filename ILIKE 'A\\_%' ESCAPE '\\' AND"},
      {'S', P, "WHERE vers_filename LIKE 'A\\%' AND", "WHERE vers_filename ILIKE 'A\\\\%' ESCAPE '\\' AND"},
      {'S', L, "WHERE vers_filename LIKE 'A\\%' AND", "WHERE vers_filename LIKE 'A\\%' AND"},
      // A bound pattern on PostgreSQL: no escape character.
      {'S', P, "WHERE ext_text1 LIKE ? AND", "WHERE ext_text1 ILIKE ? ESCAPE '' AND"},
      {'O', P, "WHERE UPPER(TRIM(HEXTOCHAR(RAWTOHEX(ext_memo1)))) LIKE ? AND",
       "WHERE UPPER(TRIM(HEXTOCHAR(RAWTOHEX(ext_memo1)))) LIKE ? ESCAPE '' AND"},
      {'S', L, "WHERE ext_text1 LIKE ? AND", "WHERE ext_text1 LIKE ? AND"},
      // TOP and conversions of text columns.
      {'S', P, "select top 1 convert(char, frz_reason) as frz_reason From std_frz order by frz_date desc",
       "select frz_reason as frz_reason From std_frz order by frz_date desc LIMIT 1"},
      {'S', L, "where convert(char, doc_internal_no) = '00000123'", "where numfield(doc_internal_no, 8) = '00000123'"},
      // Hexadecimal literals: decoded bytes that LIKE would read as wildcards are escaped.
      {'O', L, "WHERE vers_filename LIKE '415F25%' AND", "WHERE vers_filename LIKE 'A\\_\\%%' ESCAPE '\\' AND"},
      {'S', L, "where atts_description LIKE 0x4142% ", "where atts_description LIKE 'AB%' "},
      // A decoded quote stays inside the literal.
      {'O', P, "where ext_text1 = '4F274E65696C2020'", "where ext_text1 = 'O''Neil'"},
      // Raw comparisons with calls and numbers.
      {'O', L, "where doc_internal_no = HEXTORAW(RAWTOHEX('00000123'))",
       "where doc_internal_no = CAST(HEXTORAW(RAWTOHEX('00000123')) AS NUMERIC)"},
      {'O', L, "where ext_type = RAWTOHEX('A')", "where ext_type = hextoraw(RAWTOHEX('A'))"},
      {'O', L, "where abc_comp.comp_docintno = '3030303030313233'", "where abc_comp.comp_docintno = 123"},
      // Only a plain number becomes a number token: no comment, no arithmetic.
      {'O', P, "where comp_docintno = '2D352E3530' and x", "where comp_docintno = -5.50 and x"},
      {'O', P, "where comp_docintno = '3130322D2D' and x", "where comp_docintno = '102--' and x"},
      {'O', L, "where comp_docintno = '3130322D31' and x", "where comp_docintno = '102-1' and x"},
      {'O', L, "where comp_docintno = '312E' and x", "where comp_docintno = '1.' and x"},
      {'O', L, "where comp_docintno = '2D' and x", "where comp_docintno = '-' and x"},
      {'O', L, "select HEXTOCHAR(atts_author) from x", "select HEXTOCHAR(RAWTOHEX(atts_author)) from x"},
      // An emptied number column becomes NULL; text stays text.
      {'O', P,
       "update abc_doc set doc_dump_file_name = '', doc_dump_file_count = '' where doc_dump_file_name = HEXTORAW('41' )",
       "update abc_doc set doc_dump_file_name = '', doc_dump_file_count = NULL where doc_dump_file_name = "
       "HEXTORAW('41' )"},
      // The attachment search's date criteria and TO_DATE.
      {'S', L, "atts_date_created >= '01/31/2004' AND atts_date_received < TO_DATE('02/29/2004', 'MM/DD/YYYY')",
       "atts_date_created >= '2004-01-31' AND atts_date_received < '2004-02-29'"},
      // Text against a number compares as numbers, as the servers convert it.
      {'O', L, "and ext_deci1  >  2.5 AND", "and CAST(ext_deci1 AS NUMERIC)  >  2.5 AND"},
      {'S', P, "AND (convert(char, ext_internal_no) = abc_atts.bookmark AND",
       "AND (CASE WHEN (numfield(ext_internal_no, 8)) IS NULL THEN NULL ELSE CAST(COALESCE(NULLIF(BTRIM(CAST("
       "numfield(ext_internal_no, 8) AS TEXT)), ''), '0') AS NUMERIC) END = abc_atts.bookmark AND"},
      // Nothing vendor-specific: unchanged, literals included.
      {'S', P, "SELECT x FROM t WHERE y = 'a ''where'' = b' AND bookmark = 3",
       "SELECT x FROM t WHERE y = 'a ''where'' = b' AND bookmark = 3"},
  };
  // EXPECT lets the loop go on after a mismatch, and the input statement printed with it tells
  // which row failed.
  for (const Case& c : cases) EXPECT_EQ(RewriteStatement(c.sql, c.dialect, c.backend).sql, c.expected) << c.sql;
}

// The items must be the original texts, alias included and without the blanks around the commas,
// so that a caller can find a field by the expression it wrote.
TEST(ProviderRewrite, SelectItemsAsWritten) {
  const auto statement = RewriteStatement(
      "SELECT RAWTOHEX(atts_no) atts_no, RAWTOHEX(atts_record_category), atts_record_category FROM abc_atts", 'O',
      BackendKind::Sqlite);
  // The comparison covers order as well as content. The parentheses around the vector keep the
  // macro from splitting its arguments at the commas in the braces.
  EXPECT_EQ(statement.select_items,
            (std::vector<std::string>{"RAWTOHEX(atts_no) atts_no", "RAWTOHEX(atts_record_category)",
                                      "atts_record_category"}));
}

// Each input must throw rather than reach the back end half translated: a conversion to a type
// outside the supported ones, a TOP without a number, and a date text that fits no accepted form,
// since 31/31/2004 read as MM/DD/YYYY would need a month 31.
TEST(ProviderRewrite, ConstructsItCannotServeAreErrors) {
  EXPECT_THROW(RewriteStatement("select convert(xml, a) from t", 'S', BackendKind::Sqlite), brev::ado::Error);
  EXPECT_THROW(RewriteStatement("select top x a from t", 'S', BackendKind::Sqlite), brev::ado::Error);
  EXPECT_THROW(RewriteStatement("where d = TO_DATE('31/31/2004')", 'O', BackendKind::Sqlite), brev::ado::Error);
}

}  // namespace
