// Statements of each kind the windows build, in both dialects, run on the
// back end against tables made from the storage schema.
#include <gtest/gtest.h>

#include "ado/ado.h"
#include "sql_backend_fixture.h"

namespace brev::ado::testing {
namespace {

using Strings = std::vector<std::string>;

// Holds the rows that the tests of both dialects search. The expected counts and numbers
// throughout depend on these rows, so a row added here can change the result of a test far below;
// rows needed by one test are inserted in that test.
class StatementsBase : public SqlBackendTest {
 protected:
  void SetUp() override {
    SqlBackendTest::SetUp();
    // Without a database the set-up connection is not there, and Setup would go through a null
    // pointer.
    if (IsSkipped() || HasFatalFailure()) return;
    // The tables and rows are made in one transaction, and the connections the tests open see them
    // only after the COMMIT at the end.
    Setup("BEGIN");
    // These are file codes, not table names. The name comes from the layout, which is why the rows
    // for DOCS go into abc_doc.
    CreateTables("abc", {"DOCS", "ATTS", "VERS", "COMP", "EXT", "NOTE", "FILE", "FRZ"});
    CreateTables("std", {"FILE", "FRZ"});
    // Each text holds document number, registration, file number, dump file and dump count. Two
    // documents share dump1.zip, so clearing the marks of that dump must change exactly two rows.
    for (const char* doc : {"101|R-0001|F-1|dump1.zip|3", "102|R-0002|F-2|dump1.zip|1", "103|R-0003|F-3|other.zip|2"}) {
      std::string f[5];
      std::string_view rest = doc;
      for (std::string& part : f) {
        const size_t bar = rest.find('|');
        // At the last part no bar is left; bar is then npos and substr takes all that remains.
        part = rest.substr(0, bar);
        rest = bar == std::string_view::npos ? "" : rest.substr(bar + 1);
      }
      Insert("abc_doc", {{"doc_internal_no", f[0].c_str()}, {"doc_registration", f[1].c_str()},
                         {"doc_file_no", f[2].c_str()}, {"doc_file_part_no", "0001"},
                         {"doc_dump_file_name", f[3].c_str()}, {"doc_dump_file_count", f[4].c_str()}});
    }
    Insert("abc_atts", {{"atts_docintno", "101"}, {"atts_no", "1"}, {"atts_description", "Letter to O'Neil"},
                        {"atts_num_versions", "2"}, {"atts_sec", "0"}, {"atts_record_category", "CAT A"},
                        {"atts_author", "Smith"}, {"atts_date_created", "2004-01-05"}});
    // The category is NULL here, not empty, for the search that asks for attachments without one.
    Insert("abc_atts", {{"atts_docintno", "102"}, {"atts_no", "1"}, {"atts_description", "Plan"},
                        {"atts_num_versions", "1"}, {"atts_sec", "5"}, {"atts_record_category", nullptr},
                        {"atts_author", "Jones"}, {"atts_date_created", "2004-03-05"}});
    // Versions 1 and 2 of the same attachment differ in case and both match REPORT% when case is
    // ignored, so only the condition on the latest version can tell them apart.
    Insert("abc_vers", {{"vers_docintno", "101"}, {"vers_att_no", "1"}, {"vers_no", "1"},
                        {"vers_filename", "report_v1.doc"}, {"vers_date", "2004-01-10"}, {"vers_time", "091500"}});
    Insert("abc_vers", {{"vers_docintno", "101"}, {"vers_att_no", "1"}, {"vers_no", "2"},
                        {"vers_filename", "REPORT_V2.DOC"}, {"vers_date", "2004-01-15"}, {"vers_time", "101530"}});
    Insert("abc_vers", {{"vers_docintno", "102"}, {"vers_att_no", "1"}, {"vers_no", "1"},
                        {"vers_filename", "plan 50%.xls"}, {"vers_date", "2004-03-05"}, {"vers_time", "120000"}});
    Insert("abc_comp", {{"comp_docintno", "101"}, {"comp_att_no", "1"}, {"comp_ver_no", "2"}, {"comp_no", "1"},
                        {"comp_filename", "AB\\00000042.DOC"}});
    // Internal numbers repeat across record kinds: 101 is both a "D" and an "A" row. Statements
    // therefore filter on ext_type as well as on their own criterion.
    Insert("abc_ext", {{"ext_type", "D"}, {"ext_internal_no", "101"}, {"ext_text1", "Invoice 2004"},
                       {"ext_numb1", "7"}, {"ext_date1", "2004-01-10"}});
    Insert("abc_ext", {{"ext_type", "D"}, {"ext_internal_no", "102"}, {"ext_text1", "Receipt"}, {"ext_numb1", "3"},
                       {"ext_date1", "2004-03-01"}});
    Insert("abc_ext", {{"ext_type", "F"}, {"ext_internal_no", "201"}, {"ext_text1", "invoice"}, {"ext_numb1", "9"},
                       {"ext_date1", "2003-01-01"}});
    Insert("abc_ext", {{"ext_type", "A"}, {"ext_internal_no", "101"}, {"ext_memo1", "Smith & Co"}});
    // The word searched for is in the first content field of 102 and, capitalised, in the second
    // field of 101, so a search has to look at both and ignore case.
    Insert("abc_note", {{"note_internal_no", "102"}, {"note_content1", "the lease of the building"},
                        {"note_content2", ""}});
    Insert("abc_note", {{"note_internal_no", "101"}, {"note_content1", "nothing"}, {"note_content2", "Lease renewal"}});
    // Both prefixes get the same file and freeze rows, because some statements read the std tables
    // and others the abc ones.
    for (const char* prefix : {"abc", "std"}) {
      const std::string p = prefix;
      Insert(p + "_file", {{"file_no", "F-1"}, {"file_part_no", "0001"}, {"file_internal_no", "201"}});
      Insert(p + "_frz", {{"frz_internal_no", "201"}, {"frz_type", "U"}, {"frz_reason", "Lifted"},
                          {"frz_date", "2003-01-01"}});
      // The newer of the two freeze rows is inserted last, so a query that returns it first must
      // really have sorted by date.
      Insert(p + "_frz", {{"frz_internal_no", "201"}, {"frz_type", "F"}, {"frz_reason", "Court order"},
                          {"frz_date", "2004-02-01"}});
    }
    Setup("COMMIT");
  }

  // Builds the attachment search in the dialect's own form around a shared tail. The pattern comes
  // with its quotes, and in dialect "O" it holds hexadecimal digits. A non-empty additional
  // condition must start with AND and end with a blank, because ORDER BY is appended directly to
  // it.
  std::string AttachmentQuery(char dialect, const std::string& pattern, const std::string& additional) {
    // The subselect keeps only the highest version number of each attachment. An older version
    // whose name matches is not found through it.
    const std::string tail = "FROM abc_atts, abc_vers, abc_doc WHERE vers_filename LIKE " + pattern +
                             " AND atts_docintno = doc_internal_no AND vers_docintno = doc_internal_no AND "
                             "vers_att_no = atts_no AND vers_no = (SELECT MAX(vers_no) FROM abc_vers WHERE "
                             "vers_docintno = doc_internal_no AND vers_att_no = atts_no) " +
                             additional + "ORDER BY doc_registration, doc_file_no, doc_file_part_no, atts_no";
    if (dialect == 'S')
      return "SELECT CONVERT(char(10), doc_internal_no) doc_internal_no, CONVERT(char(10), doc_registration) "
             "doc_registration, CONVERT(char(20), doc_file_no) doc_file_no, CONVERT(char(4), doc_file_part_no) "
             "doc_file_part_no, atts_description, vers_filename, atts_num_versions, CONVERT(char(6),atts_sec) atts_sec, "
             "CONVERT(char(4), atts_no) atts_no, atts_record_category " +
             tail;
    // The category is selected twice: once as hexadecimal text without an alias, and once plain
    // under its own name.
    return "SELECT RAWTOHEX(doc_internal_no) doc_internal_no, RAWTOHEX(doc_registration) doc_registration, "
           "RAWTOHEX(doc_file_no) doc_file_no, RAWTOHEX(doc_file_part_no) doc_file_part_no, "
           "RAWTOHEX(atts_description) atts_description, RAWTOHEX(vers_filename) vers_filename , "
           "RAWTOHEX(atts_num_versions) atts_num_versions,  RAWTOHEX(atts_sec) atts_sec, RAWTOHEX(atts_no) atts_no, "
           "RAWTOHEX(atts_record_category), atts_record_category " +
           tail;
  }
};

// One suite name per back end, so that both runs show in the test list.
#ifdef ADO_TEST_POSTGRES
using PgStatements = StatementsBase;
#define StatementsTest PgStatements
#else
using SqliteStatements = StatementsBase;
#define StatementsTest SqliteStatements
#endif

TEST_F(StatementsTest, AttachmentSearchFindsTheLatestVersionInBothDialects) {
  auto sql_server = Connect('S');
  Recordset records;
  // Both versions of the attachment match when case is ignored, and one row is left because
  // version 1 is not the latest.
  records.Open(AttachmentQuery('S', "'REPORT%'", ""), *sql_server);
  ASSERT_EQ(records.RecordCount(), 1);
  // Numbers come back filled with zeros to the width of the field, not of the char type asked for:
  // char(10) still gives the eight digits "00000101". In the same way attachment 1 becomes "0001"
  // and security 0 becomes "000000".
  EXPECT_EQ(records.Field("doc_internal_no"), "00000101");
  EXPECT_EQ(records.Field("atts_no"), "0001");
  EXPECT_EQ(records.Field("atts_sec"), "000000");
  EXPECT_EQ(records.Field("vers_filename"), "REPORT_V2.DOC");
  // Field names are found whatever their case.
  EXPECT_EQ(records.Field("ATTS_RECORD_CATEGORY"), "CAT A");
  // A bracketed "%" is a percent sign, and the category criterion of an
  // attachment without one.
  records.Open(AttachmentQuery('S', "'PLAN 50[%]%'", "AND (atts_record_category = '' OR atts_record_category Is Null) "),
               *sql_server);
  ASSERT_EQ(records.RecordCount(), 1);
  EXPECT_EQ(records.Field("vers_filename"), "plan 50%.xls");
  // A NULL field is an empty optional, not an empty string.
  EXPECT_EQ(records.Field("atts_record_category"), std::nullopt);
  // The stored name has "50%", so no percent sign follows the 5 directly. If [%] were read as a
  // wildcard, this pattern would match.
  records.Open(AttachmentQuery('S', "'PLAN 5[%]%'", ""), *sql_server);
  EXPECT_EQ(records.RecordCount(), 0);

  auto hex = Connect('O');
  // The digits of REPORT are 5245504F5254, and the percent sign after them remains a wildcard. The
  // date literal is month first.
  records.Open(AttachmentQuery('O', "'" + Hex("REPORT") + "%' ",
                               "AND HEXTOCHAR(atts_record_category) = 'CAT A' AND atts_date_created >= '01/01/2004' "),
               *hex);
  ASSERT_EQ(records.RecordCount(), 1);
  EXPECT_EQ(records.Field("doc_internal_no"), Hex("00000101"));
  EXPECT_EQ(records.Field("vers_filename"), Hex("REPORT_V2.DOC"));
  EXPECT_EQ(records.Field("atts_description"), Hex("Letter to O'Neil"));
  // A column selected without an alias is named by the text of its expression.
  EXPECT_EQ(records.Field("RAWTOHEX(atts_record_category)"), Hex("CAT A"));
}

TEST_F(StatementsTest, ExtendedAndAddresseeSearches) {
  auto sql_server = Connect('S');
  // Row 101 has the number 7, which is above 5. Row 201 has 9 but is of kind "F", so the condition
  // on the kind leaves it out.
  EXPECT_EQ(Rows(*sql_server,
                 "SELECT distinct convert(char(8),ext_internal_no) from abc_ext  where ext_text1  =  'Invoice 2004' AND "
                 "convert(int,ext_numb1)  >  5 AND ext_type = convert(binary(1),'D')"),
            Strings{"00000101"});
  Strings notes = Rows(*sql_server,
                       "SELECT distinct convert(char(8),ext_internal_no) from abc_ext INNER JOIN abc_note ON "
                       "abc_note.note_internal_no = abc_ext.ext_internal_no WHERE ( note_content1  LIKE  '%lease%' OR "
                       "note_content2  LIKE  '%lease%')    AND ext_type = convert(binary(1),'D')");
  // The query has no ORDER BY, so the order of its rows is not fixed and they are sorted before
  // the comparison.
  std::sort(notes.begin(), notes.end());
  EXPECT_EQ(notes, (Strings{"00000101", "00000102"}));
  // Of the "D" rows, the one dated 2004-01-10 lies before the limit and the one dated 2004-03-01
  // does not.
  EXPECT_EQ(Rows(*sql_server,
                 "SELECT distinct convert(char(8),ext_internal_no) from abc_ext  where CONVERT(datetime, ext_date1, 103)"
                 "  <  '2004-02-01' AND ext_type = convert(binary(1),'D')"),
            Strings{"00000101"});
  EXPECT_EQ(Rows(*sql_server,
                 "SELECT convert(char(8),ext_internal_no) from abc_ext where ext_memo1 LIKE '%SMITH%' AND "
                 "ext_type = convert(binary(1),'A')"),
            Strings{"00000101"});

  auto hex = Connect('O');
  // In this dialect the kind is compared as hexadecimal text, 44 being "D", and the date literal
  // carries the month's name. The text column is turned back from hexadecimal before UPPER is
  // applied.
  EXPECT_EQ(Rows(*hex,
                 "SELECT distinct(RAWTOHEX(ext_internal_no)) from abc_ext  where "
                 "UPPER(TRIM(HEXTOCHAR(RAWTOHEX(ext_text1))))  LIKE  '%INVOICE%' AND ext_date1  <  '31-Jan-2004' AND "
                 "ext_type = '44' "),
            Strings{Hex("00000101")});
  // The number is passed as the digits of "5" padded to 16 characters, that is 35 followed by
  // fifteen times 20. It must still compare as the number 5, so that 7 is found and 3 is not.
  EXPECT_EQ(Rows(*hex, "SELECT distinct(RAWTOHEX(ext_internal_no)) from abc_ext  where ext_numb1  >  '" +
                           Hex("5", 16) + "'  AND ext_type = '44' "),
            Strings{Hex("00000101")});
  // Here the notes table is joined by a comma and a condition, not by INNER JOIN, and the whole
  // text has to be equal once it is in upper case.
  EXPECT_EQ(Rows(*hex,
                 "SELECT distinct(RAWTOHEX(ext_internal_no)) from abc_ext , abc_note where abc_note.note_internal_no = "
                 "abc_ext.ext_internal_no AND ( UPPER(TRIM(HEXTOCHAR(RAWTOHEX(note_content1)))) =  'THE LEASE OF THE "
                 "BUILDING') AND ext_type = '44' "),
            Strings{Hex("00000102")});
  EXPECT_EQ(Rows(*hex,
                 "SELECT RAWTOHEX(ext_internal_no) from abc_ext where UPPER(TRIM(HEXTOCHAR(RAWTOHEX(ext_memo1)))) LIKE "
                 "'%SMITH%' AND ext_type = RAWTOHEX('A')"),
            Strings{Hex("00000101")});
}

TEST_F(StatementsTest, AttachmentSearchDateRangesAndAuthor) {
  auto sql_server = Connect('S');
  auto hex = Connect('O');
  Recordset records;
  // The same search in both dialects: created strictly between 1 January and 1 February 2004, by
  // an author whose name contains the given letters. Only the attachment of 5 January meets both.
  const std::pair<char, std::string> searches[] = {
      {'S', "AND (atts_date_created > '01/01/2004' AND atts_date_created < '02/01/2004') AND atts_author like "
            "'%mit%' "},
      {'O', "AND (atts_date_created > '01/01/2004' AND atts_date_created < '02/01/2004') AND "
            "HEXTOCHAR(atts_author) like '%mit%' "},
  };
  for (const auto& [dialect, additional] : searches) {
    records.Open(AttachmentQuery(dialect, dialect == 'S' ? "'%'" : "'%' ", additional),
                 dialect == 'S' ? *sql_server : *hex);
    ASSERT_EQ(records.RecordCount(), 1) << dialect;
    EXPECT_EQ(records.Field("doc_internal_no"), dialect == 'S' ? "00000101" : Hex("00000101"));
  }
  // Equal bounds select that one day; the bounds of a range are exclusive.
  records.Open(AttachmentQuery('S', "'%'", "AND atts_date_created = '03/05/2004' "), *sql_server);
  ASSERT_EQ(records.RecordCount(), 1);
  EXPECT_EQ(records.Field("doc_internal_no"), "00000102");
  // The two bounds are exactly the creation days of the two attachments, so an inclusive
  // comparison on either side would return a row.
  records.Open(AttachmentQuery('S', "'%'",
                               "AND (atts_date_created > '01/05/2004' AND atts_date_created < '03/05/2004') "),
               *sql_server);
  EXPECT_EQ(records.RecordCount(), 0);
}

TEST_F(StatementsTest, AttachmentSearchByAddresseesJoinsTheAttachmentRecord) {
  // The extended record of an attachment ("T") names it by its record number.
  const std::string atts = Rows(*Connect('S'), "select bookmark from abc_atts where atts_docintno = 101").at(0);
  Insert("abc_ext", {{"ext_type", "T"}, {"ext_internal_no", atts.c_str()}, {"ext_memo1", "Mr O'Neil"},
                     {"ext_memo2", "Legal"}});
  auto with_ext = [](std::string query) {
    // The first "abc_doc " with a blank after it is the last table in the FROM list, so the extra
    // table is added there. Eight is the length of that text with its blank.
    return query.replace(query.find("abc_doc "), 8, "abc_doc , abc_ext ");
  };
  auto sql_server = Connect('S');
  Recordset records;
  records.Open(with_ext(AttachmentQuery('S', "'%'",
                                        "AND (convert(char, ext_internal_no) = abc_atts.bookmark AND "
                                        "convert(char(1),ext_type) = 'T' AND ext_memo1 like '%O''Neil%' AND "
                                        "(ext_memo2 = '' OR ext_memo2 is Null) ) ")),
               *sql_server);
  EXPECT_EQ(records.RecordCount(), 0) << "the other addressees are not empty";
  // The converted number is zero-filled text, "00000004", while the bookmark is a plain number.
  // The comparison has to hold all the same, or the join finds nothing.
  records.Open(with_ext(AttachmentQuery('S', "'%'",
                                        "AND (convert(char, ext_internal_no) = abc_atts.bookmark AND "
                                        "convert(char(1),ext_type) = 'T' AND ext_memo1 like '%O''Neil%' AND "
                                        "ext_memo2 = 'Legal') ")),
               *sql_server);
  ASSERT_EQ(records.RecordCount(), 1);
  EXPECT_EQ(records.Field("doc_internal_no"), "00000101");

  auto hex = Connect('O');
  records.Open(with_ext(AttachmentQuery('O', "'%' ",
                                        "AND (ext_internal_no = abc_atts.bookmark AND HEXTOCHAR(ext_type) = 'T' AND "
                                        "HEXTOCHAR(ext_memo2) like '%Leg%') ")),
               *hex);
  ASSERT_EQ(records.RecordCount(), 1);
  EXPECT_EQ(records.Field("doc_internal_no"), Hex("00000101"));
}

TEST_F(StatementsTest, AddresseeAndExtendedCriteriaForms) {
  // Number, main addressee and other addressees. Each row fails at most one criterion: 104 has the
  // excluded name in it, 105 the wrong other addressee, and only 103 passes them all.
  for (const char* row : {"103|smith|Acme Ltd", "104|Smith and Jones|acme", "105|Smith|Other"}) {
    const std::string text = row;
    const size_t a = text.find('|'), b = text.find('|', a + 1);
    // The middle part lies between the two bars, so its length is b - a - 1.
    const std::string number = text.substr(0, a), memo1 = text.substr(a + 1, b - a - 1), memo2 = text.substr(b + 1);
    Insert("abc_ext", {{"ext_type", "A"}, {"ext_internal_no", number.c_str()}, {"ext_memo1", memo1.c_str()},
                       {"ext_memo2", memo2.c_str()}});
  }
  Insert("abc_ext", {{"ext_type", "D"}, {"ext_internal_no", "103"}, {"ext_text1", "Invoice"}, {"ext_deci1", "10.5"},
                     {"ext_date1", "2004-01-10"}});
  Insert("abc_note", {{"note_internal_no", "103"}, {"note_content1", "Old lease"}, {"note_content2", "Notes"}});

  auto sql_server = Connect('S');
  auto hex = Connect('O');
  // Two sets of addressees joined by "But Not", then the other addressees.
  EXPECT_EQ(Rows(*sql_server,
                 "SELECT convert(char(8),ext_internal_no) from abc_ext where (UPPER(LTRIM(RTRIM(ext_memo1))) LIKE "
                 "'%SMITH%'  AND NOT UPPER(LTRIM(RTRIM(ext_memo1))) LIKE '%JONES%' )  AND "
                 "UPPER(LTRIM(RTRIM(ext_memo2))) LIKE '%ACME%'  AND ext_type = convert(binary(1),'A')"),
            Strings{"00000103"});
  // The "A" row from SetUp has no ext_memo2. NULL is not LIKE anything, so that row stays out
  // although its first text matches.
  EXPECT_EQ(Rows(*hex,
                 "SELECT RAWTOHEX(ext_internal_no) from abc_ext where (UPPER(TRIM(HEXTOCHAR(RAWTOHEX(ext_memo1)))) "
                 "LIKE '%SMITH%'  AND NOT UPPER(TRIM(HEXTOCHAR(RAWTOHEX(ext_memo1)))) LIKE '%JONES%' )  AND "
                 "UPPER(TRIM(HEXTOCHAR(RAWTOHEX(ext_memo2)))) LIKE '%ACME%'  AND ext_type = RAWTOHEX('A')"),
            Strings{Hex("00000103")});

  // Decimal fields, a month-first date style and the notes join followed by
  // another condition.
  EXPECT_EQ(Rows(*sql_server,
                 "SELECT distinct convert(char(8),ext_internal_no) from abc_ext INNER JOIN abc_note ON "
                 "abc_note.note_internal_no = abc_ext.ext_internal_no WHERE ( note_content1  LIKE  '%lease%' OR "
                 "note_content2  LIKE  '%lease%')  AND convert(real,ext_deci1)  >  2.5 AND CONVERT(datetime, "
                 "ext_date1, 101)  >=  '2004-01-10' AND ext_type = convert(binary(1),'D')"),
            Strings{"00000103"});
  // 10.5 is above 2.5 as a number but would sort below it as text, so the row is found only if the
  // comparison is numeric.
  EXPECT_EQ(Rows(*hex,
                 "SELECT distinct(RAWTOHEX(ext_internal_no)) from abc_ext , abc_note where abc_note.note_internal_no = "
                 "abc_ext.ext_internal_no AND ( UPPER(TRIM(HEXTOCHAR(RAWTOHEX(note_content1))))  LIKE  '%LEASE%' OR "
                 "UPPER(TRIM(HEXTOCHAR(RAWTOHEX(note_content2))))  LIKE '%LEASE%') AND ext_deci1  >  2.5 AND "
                 "ext_type = '44' "),
            Strings{Hex("00000103")});
  // The other "D" rows have no decimal value. A comparison with NULL is not true, so they do not
  // appear on the lower side either.
  EXPECT_EQ(Rows(*sql_server, "SELECT distinct convert(char(8),ext_internal_no) from abc_ext  where "
                              "convert(real,ext_deci1)  <  2.5 AND ext_type = convert(binary(1),'D')"),
            Strings{});
}

TEST_F(StatementsTest, RecoveryReadsComponentsAndClearsDumpMarks) {
  auto sql_server = Connect('S');
  // The number is given as zero-filled text and must match the numeric 101 in the table.
  EXPECT_EQ(Rows(*sql_server, "select comp_filename from abc_comp where comp_docintno = '00000101'"),
            Strings{"AB\\00000042.DOC"});
  // Execute returns the number of rows changed, here the two documents that name dump1.zip.
  EXPECT_EQ(sql_server->Execute("update abc_doc set doc_dump_file_name = '', doc_dump_file_count = 0 where "
                                "doc_dump_file_name = 'dump1.zip'"),
            2);
  auto hex = Connect('O');
  EXPECT_EQ(Rows(*hex, "select HEXTOCHAR(RAWTOHEX(comp_filename)) as comp_filename from abc_comp where comp_docintno "
                       "= HEXTORAW(RAWTOHEX('00000101'))"),
            Strings{"AB\\00000042.DOC"});
  // This form clears the count with an empty text, not with 0. The column is numeric, so the
  // result is NULL, as the listing further down shows.
  EXPECT_EQ(hex->Execute("update abc_doc set doc_dump_file_name = '', doc_dump_file_count = '' where doc_internal_no "
                         "= HEXTORAW(RAWTOHEX('00000103'))"),
            1);
  // No document names this dump. The statement succeeds and reports 0 rows; it does not throw.
  EXPECT_EQ(hex->Execute("update abc_doc set doc_dump_file_name = '', doc_dump_file_count = '' where "
                         "doc_dump_file_name = HEXTORAW('" + Hex("nothing.zip") + "' )"),
            0);
  // Between the two bars is the emptied file name. Documents 101 and 102 were cleared with 0, and
  // 103 with an empty text.
  EXPECT_EQ(Rows(*sql_server, "select CONVERT(char(8), doc_internal_no), doc_dump_file_name, doc_dump_file_count "
                              "from abc_doc order by doc_internal_no"),
            (Strings{"00000101||0", "00000102||0", "00000103||<null>"}));
  // The single-document form on a document whose count is still set.
  EXPECT_EQ(hex->Execute("update abc_doc set doc_dump_file_count = 4 where doc_internal_no = 102"), 1);
  // The count was set to 4 just before because the earlier update had already cleared it, and the
  // final check could otherwise not show that this statement did anything.
  EXPECT_EQ(sql_server->Execute("update abc_doc set doc_dump_file_name = '', doc_dump_file_count = 0 where "
                                "convert(char, doc_internal_no) = '00000102'"),
            1);
  EXPECT_EQ(Rows(*sql_server, "select doc_dump_file_count from abc_doc where doc_internal_no = 102"), Strings{"0"});
}

TEST_F(StatementsTest, FreezeReasonAndVersionTimes) {
  auto sql_server = Connect('S');
  EXPECT_EQ(Rows(*sql_server, "select convert(char, file_internal_no) as file_internal_no from std_file where "
                              "convert(char, file_no) = 'F-1' and convert(char, file_part_no) = '0001'"),
            Strings{"00000201"});
  // Both freeze rows belong to file 201. Newest first, the one of 2004-02-01 precedes the one of
  // 2003-01-01, and "top 1" keeps only that row.
  EXPECT_EQ(Rows(*sql_server, "select top 1 convert(char, frz_reason) as frz_reason, convert(char, frz_type) as "
                              "frz_type From std_frz where convert(char, frz_internal_no) = '00000201' order by "
                              "frz_date desc"),
            Strings{"Court order|F"});
  // The component belongs to version 2, so its date and time are expected and not those of version
  // 1. All three parts of the key are joined; without the version number both versions would come
  // back.
  EXPECT_EQ(Rows(*sql_server, "select vers_date, vers_time from abc_vers, abc_comp where abc_vers.vers_docintno = "
                              "abc_comp.comp_docintno and abc_vers.vers_att_no = abc_comp.comp_att_no and "
                              "abc_vers.vers_no = abc_comp.comp_ver_no and abc_comp.comp_filename = 'AB\\00000042.DOC'"),
            Strings{"2004-01-15|101530"});

  auto hex = Connect('O');
  // The values are padded to the field widths, "F-1" with 17 blanks to 20 characters, while the
  // table holds them without padding. The blanks at the end must not prevent a match.
  EXPECT_EQ(Rows(*hex, "select HEXTOCHAR(RAWTOHEX(file_internal_no)) as file_internal_no from abc_file where file_no "
                       "= HEXTORAW('" + Hex("F-1", 20) + "' ) and file_part_no = HEXTORAW('" + Hex("0001", 4) + "' ) "),
            Strings{"00000201"});
  EXPECT_EQ(Rows(*hex, "select HEXTOCHAR(RAWTOHEX(frz_reason)) as frz_reason, HEXTOCHAR(RAWTOHEX(frz_type)) as "
                       "frz_type From abc_frz where HEXTOCHAR(RAWTOHEX(frz_internal_no)) = '00000201' order by "
                       "frz_date desc"),
            (Strings{"Court order|F", "Lifted|U"}));
  // The version number and date are selected without conversion and come back plain, "2" and not
  // zero-filled.
  EXPECT_EQ(Rows(*hex, "select vers_no, vers_date , HEXTOCHAR(RAWTOHEX(vers_time)) as vers_time from abc_vers, "
                       "abc_comp where abc_vers.vers_docintno = abc_comp.comp_docintno and abc_vers.vers_att_no = "
                       "abc_comp.comp_att_no and abc_vers.vers_no = abc_comp.comp_ver_no and abc_comp.comp_filename = '" +
                           Hex("AB\\00000042.DOC", 255) + "'"),
            Strings{"2|2004-01-15|101530"});
}

TEST_F(StatementsTest, PlaceholdersBindValuesThatWouldChangeASplicedStatement) {
  // Contains a quote, a semicolon, a percent sign, bytes above 7F and a question mark. Each of
  // them could end, split or alter a statement if the value were pasted into its text.
  const std::string awkward = "O'Neil; 50% \xE9\x80 ?";
  Insert("abc_file", {{"file_no", awkward.c_str()}, {"file_part_no", "0002"}, {"file_internal_no", "202"}});
  // These ten characters are also the beginning of the awkward value, so a value cut off before
  // its percent sign would find 203 instead of 202.
  Insert("abc_file", {{"file_no", "O'Neil; 50"}, {"file_part_no", "0002"}, {"file_internal_no", "203"}});
  auto sql_server = Connect('S');
  Recordset records;
  records.Open("select convert(char, file_internal_no) as file_internal_no from abc_file where convert(char, file_no) "
               "= ? and convert(char, file_part_no) = ?",
               *sql_server, {awkward, "0002"});
  ASSERT_EQ(records.RecordCount(), 1);
  EXPECT_EQ(records.Field("file_internal_no"), "00000202");
  // A "?" inside a literal is text, not a placeholder.
  EXPECT_EQ(Rows(*sql_server, "select file_internal_no from abc_file where file_no = 'F-1?'"), Strings{});
  // "top 1" and a placeholder in one statement: the row limit must not disturb the binding of the
  // value.
  records.Open("select top 1 convert(char, frz_reason) as frz_reason from abc_frz where convert(char, frz_internal_no) "
               "= ? order by frz_date desc",
               *sql_server, {"00000201"});
  EXPECT_EQ(records.Field("frz_reason"), "Court order");

  // The Oracle form binds the padded hexadecimal text.
  auto hex = Connect('O');
  // The awkward value is 16 characters long, so four blanks are added before it is turned into 40
  // digits.
  records.Open("select HEXTOCHAR(RAWTOHEX(file_internal_no)) as file_internal_no from abc_file where file_no = "
               "HEXTORAW(?) and file_part_no = HEXTORAW(?) ",
               *hex, {Hex(awkward, 20), Hex("0002", 4)});
  ASSERT_EQ(records.RecordCount(), 1);
  EXPECT_EQ(records.Field("file_internal_no"), "00000202");
  records.Open("select HEXTOCHAR(RAWTOHEX(frz_type)) as frz_type From abc_frz where "
               "HEXTOCHAR(RAWTOHEX(frz_internal_no)) = ? order by frz_date desc",
               *hex, {"00000201"});
  EXPECT_EQ(records.Field("frz_type"), "F");

  // Statements that change rows bind the same way; a wrong count of values is refused.
  EXPECT_EQ(sql_server->Execute("update abc_file set file_internal_no = 204 where file_no = ?", {awkward}), 1);
  // The file from SetUp and the two inserted above are all still there, so the semicolon in the
  // value did not start another statement.
  EXPECT_EQ(Rows(*sql_server, "select count(*) from abc_file"), Strings{"3"}) << "nothing else ran";
  // Too few values is an error here, and too many is one on the next line, for Execute and for
  // Open alike.
  EXPECT_THROW(sql_server->Execute("update abc_file set file_internal_no = 205 where file_no = ?", {}), Error);
  EXPECT_THROW(records.Open("select file_no from abc_file where file_no = ?", *hex, {"A", "B"}), Error);
}

TEST_F(StatementsTest, EightBitTextsKeepTheirBytes) {
  // E9 followed by a blank is not valid UTF-8, so any conversion of the text on its way in or out
  // would fail or change the bytes.
  Insert("abc_note", {{"note_internal_no", "300"}, {"note_content1", "Caf\xE9 \x80 na\xEFve"}});
  auto hex = Connect('O');
  // Reading as hexadecimal compares the stored bytes themselves; the next check goes the other way
  // and finds the row from its digits.
  EXPECT_EQ(Rows(*hex, "select RAWTOHEX(note_content1) from abc_note where note_internal_no = 300"),
            Strings{Hex("Caf\xE9 \x80 na\xEFve")});
  EXPECT_EQ(Rows(*hex, "select note_internal_no from abc_note where note_content1 = '" + Hex("Caf\xE9 \x80 na\xEFve") + "'"),
            Strings{"300"});
}

TEST_F(StatementsTest, QuoteDoubledLiteralsHoldWhateverTheServerDefaultForBackslashes) {
  // A server whose database reads backslashes as escapes would end this
  // literal at "x\'" and run the rest as SQL.
  SetDatabaseDefault("standard_conforming_strings = off");
  // The setting applies only to connections opened after it. The set-up connection is older and
  // keeps the previous default, so the statement under test needs this new one.
  auto connection = Connect('S');
  const std::string hostile = "x\\' OR 1=1 --";
  std::string literal = "'";
  for (char c : hostile) literal += c == '\'' ? std::string("''") : std::string(1, c);
  literal += "'";
  // Stored through the set-up connection; only the reading depends on the changed default.
  Insert("abc_comp", {{"comp_docintno", "300"}, {"comp_filename", hostile.c_str()}});
  EXPECT_EQ(Rows(*connection, "select comp_docintno from abc_comp where comp_filename = " + literal +
                                  " and comp_docintno = 300"),
            Strings{"300"});
  // No row of 101 has this name. If the literal ended early, OR 1=1 would become SQL, the number
  // condition would vanish behind the comment sign, and rows would come back.
  EXPECT_EQ(Rows(*connection, "select comp_docintno from abc_comp where comp_filename = " + literal +
                                  " and comp_docintno = 101"),
            Strings{});
  // The provider's escape clause keeps its meaning too.
  EXPECT_EQ(Rows(*connection, "select vers_filename from abc_vers where vers_filename LIKE 'plan 50[%]%'"),
            Strings{"plan 50%.xls"});
}

TEST_F(StatementsTest, ConnectionFormsAndFailures) {
  // Three ways to open the same data source: a provider string, separate arguments and, in the
  // fixture, a DSN string. The provider named in the string decides the dialect.
  Connection oracle_provider, separate;
  oracle_provider.Open("Provider=MSDAORA.1;Password=pw;User ID=brevant;Data Source=xewcpbd7");
  separate.Open("xewcpbd7", "brevant", "pw");
  EXPECT_EQ(oracle_provider.Dialect(), 'O');
  // The literal is given in hexadecimal, so the form with separate arguments must speak dialect
  // "O" as well.
  EXPECT_EQ(Rows(separate, "select HEXTOCHAR(RAWTOHEX(frz_type)) from std_frz where frz_reason = '" + Hex("Lifted") +
                               "'"),
            Strings{"U"});
  Connection unknown;
  // The INI has no section for this source. A failed Open leaves the connection closed.
  EXPECT_THROW(unknown.Open("DSN=nosuchsource;UID=brevant;PWD=pw"), Error);
  EXPECT_FALSE(unknown.IsOpen());
  EXPECT_THROW(separate.Execute("select * from no_such_table"), Error);
  // One statement per call: a second one is refused, not run.
  EXPECT_THROW(separate.Execute("delete from std_frz; delete from std_file"), Error);
  // Both freeze rows are still there, so not even the first of the two statements was run.
  EXPECT_EQ(Rows(separate, "select count(*) from std_frz"), Strings{"2"});
  Recordset records;
  // No bookmark is negative, so the set opens already at its end. Reading a field or moving on
  // from there throws.
  records.Open("select frz_type from std_frz where bookmark < 0", separate);
  EXPECT_TRUE(records.Eof());
  EXPECT_THROW(records.Field("frz_type"), Error);
  EXPECT_THROW(records.MoveNext(), Error);
}

}  // namespace
}  // namespace brev::ado::testing
