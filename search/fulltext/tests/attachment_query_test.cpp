// The attachment search by file name run for real in both dialects over
// attachment, version, document and extended metadata rows; built once for
// SQLite and once for the PostgreSQL server the test script names.
#include <gtest/gtest.h>

#include "core/rights.h"
#include "core/texts.h"
#include "fulltext/attachment_query.h"
#include "sql_backend_fixture.h"

namespace brev::fulltext {
namespace {

using Names = std::vector<std::string>;

// Runs the statement from BuildAttachmentQuery on real tables and reads the result back with
// ReadAttachmentRows. SetUp stores one small set of rows that the tests share, and they ask for it
// through Search, or through FileNames when the names and their order are enough. The expected
// names rest on the bookmarks, security codes and categories of those inserts, so a changed or
// reordered insert changes several tests. The security settings are globals of core, which SetUp
// opens up and TearDown puts back.
class AttachmentQueryBase : public ado::testing::SqlBackendTest {
 protected:
  void SetUp() override {
    SqlBackendTest::SetUp();
    // A skip or fatal failure in the base SetUp returns from that function alone, so it has to be
    // checked here before the tables are touched.
    if (IsSkipped() || HasFatalFailure()) return;
    core::SecurityUnrestricted = true;
    // Tables and rows go in as one transaction; the COMMIT at the end lets other connections see
    // them.
    Setup("BEGIN");
    CreateTables("abc", {"DOCS", "ATTS", "VERS", "EXT"});
    // Bookmarks follow the order of the inserts: the documents 1-3, the
    // attachments 4-7.
    Insert("abc_doc", {{"doc_internal_no", "101"}, {"doc_registration", "R-0002"}, {"doc_file_no", "F-1"},
                       {"doc_file_part_no", "0001"}});
    Insert("abc_doc", {{"doc_internal_no", "102"}, {"doc_registration", "R-0001"}, {"doc_file_no", "F-2"},
                       {"doc_file_part_no", "0001"}});
    Insert("abc_doc", {{"doc_internal_no", "103"}, {"doc_registration", "R-0003"}, {"doc_file_no", "F-3"},
                       {"doc_file_part_no", "0002"}});
    Attachment("101", "1", "Letter to O'Neil", "2", "0", "CAT A");
    // The null pointers store NULL, for the tests of empty columns and of attachments without a
    // category. Security code 7 is the one that the restricted user below is not granted.
    Attachment("101", "2", nullptr, "1", "7", nullptr);
    Attachment("102", "1", "Plan", "1", "5", nullptr);
    Attachment("103", "1", "Quote", "1", "0", "CAT B");
    Version("101", "1", "1", "report_v1.doc");
    Version("101", "1", "2", "REPORT_V2.DOC");
    Version("101", "2", "1", "notes.txt");
    Version("102", "1", "1", "plan 50%.xls");
    Version("103", "1", "1", "O'BRIEN.TXT");
    // The metadata row points at an attachment's bookmark, not at a document number: 4 is the
    // letter of document 101 and 6 is the plan of document 102.
    Insert("abc_ext", {{"ext_type", "T"}, {"ext_internal_no", "4"}, {"ext_memo1", "John Smith"}});
    Insert("abc_ext", {{"ext_type", "T"}, {"ext_internal_no", "6"}, {"ext_memo1", "Anne O'Neil"},
                       {"ext_memo2", "Legal"}});
    Setup("COMMIT");
  }
  // A restricted test leaves its grants in the globals, and the next test would inherit them
  // without this reset.
  void TearDown() override {
    core::SecurityUnrestricted = true;
    core::AllowedSecurityList.Reset();
    SqlBackendTest::TearDown();
  }
  void Attachment(const char* document, const char* number, const char* description, const char* versions,
                  const char* security, const char* category) {
    Insert("abc_atts", {{"atts_docintno", document}, {"atts_no", number}, {"atts_description", description},
                        {"atts_num_versions", versions}, {"atts_sec", security}, {"atts_record_category", category}});
  }
  void Version(const char* document, const char* attachment, const char* number, const char* name) {
    Insert("abc_vers",
           {{"vers_docintno", document}, {"vers_att_no", attachment}, {"vers_no", number}, {"vers_filename", name}});
  }

  // The prefix "abc" has to match the tables made in SetUp. The additional text goes into the
  // statement before ORDER BY, which is why callers start it with AND and end it with a blank.
  std::vector<AttachmentSearchRow> Search(char dialect, const std::string& text, const std::string& additional = "") {
    auto connection = Connect(dialect);
    std::vector<AttachmentSearchRow> rows;
    ReadAttachmentRows(*connection, BuildAttachmentQuery(dialect, "abc", text, additional), rows);
    return rows;
  }
  // Keeps the order and any repeated names of the result, so a comparison also notices a wrong
  // sort or a doubled row.
  Names FileNames(char dialect, const std::string& text, const std::string& additional = "") {
    Names names;
    for (const AttachmentSearchRow& row : Search(dialect, text, additional)) names.push_back(row.vers_filename);
    return names;
  }
};

#ifdef ADO_TEST_POSTGRES
using PgAttachmentQuery = AttachmentQueryBase;
// TEST_F expands the macro before it forms the suite's name, so the two builds report their
// results under different names.
#define AttachmentQueryTest PgAttachmentQuery
#else
using SqliteAttachmentQuery = AttachmentQueryBase;
#define AttachmentQueryTest SqliteAttachmentQuery
#endif

TEST_F(AttachmentQueryTest, ListsTheLatestVersionsInRegistrationOrderWithEveryColumn) {
  for (char dialect : {'S', 'O'}) {
    // R-0001 belongs to document 102, so its plan comes first although document 101 was inserted
    // earlier; the two attachments of 101 then follow by number.
    const std::vector<AttachmentSearchRow> rows = Search(dialect, "*");
    ASSERT_EQ(rows.size(), 4u) << dialect;
    EXPECT_EQ(rows[0].vers_filename, "plan 50%.xls");
    EXPECT_EQ(rows[1].vers_filename, "REPORT_V2.DOC") << "only the latest version";
    EXPECT_EQ(rows[2].vers_filename, "notes.txt");
    EXPECT_EQ(rows[3].vers_filename, "O'BRIEN.TXT");
    const AttachmentSearchRow& first = rows[1];
    EXPECT_EQ(core::Trim(first.doc_internal_no), "00000101") << dialect;
    EXPECT_EQ(core::Trim(first.doc_registration), "R-0002");
    EXPECT_EQ(core::Trim(first.doc_file_no), "F-1");
    EXPECT_EQ(core::Trim(first.doc_file_part_no), "0001");
    EXPECT_EQ(first.atts_no, "0001");
    EXPECT_EQ(first.atts_description, "Letter to O'Neil");
    // The count comes back as stored in one dialect and filled up to four digits in the other.
    EXPECT_EQ(first.atts_num_versions, dialect == 'S' ? "2" : "0002");
    EXPECT_EQ(first.atts_record_category, "CAT A");
    // NULL columns read as empty.
    EXPECT_EQ(rows[2].atts_description, "");
    EXPECT_EQ(rows[0].atts_record_category, "");
  }
}

// In dialect 'S' the name is compared as a whole and without regard to letter case. Were "%" a
// wildcard there, "plan 5%.xls" would find "plan 50%.xls"; were the quote not doubled, "x' OR
// 'a'='a" would end the literal and list rows instead of none.
TEST_F(AttachmentQueryTest, PatternsOfEachDialect) {
  struct Case {
    char dialect;
    std::string text;
    Names found;
  } cases[] = {
      {'S', "report*", {"REPORT_V2.DOC"}},
      {'S', "report_v1.doc", {}},  // an older version is not searched
      {'S', "REPORT_V2", {}},      // without a wildcard the whole name must match
      {'S', "?otes.txt", {"notes.txt"}},
      {'S', "plan 50%.xls", {"plan 50%.xls"}},
      {'S', "plan 5%.xls", {}},  // "%" is a percent sign
      {'S', "o'brien.txt  ", {"O'BRIEN.TXT"}},
      {'S', "x' OR 'a'='a", {}},
      // The dialect appends "%"; it compares letter case as stored (the
      // pattern is in upper case).
      {'O', "REPORT_V2", {"REPORT_V2.DOC"}},
      {'O', "o'brien", {"O'BRIEN.TXT"}},
      {'O', "?otes.txt", {}},  // no one-character wildcard
      {'O', "*.doc", {"REPORT_V2.DOC"}},
  };
  for (const Case& c : cases) EXPECT_EQ(FileNames(c.dialect, c.text), c.found) << c.dialect << " " << c.text;
}

TEST_F(AttachmentQueryTest, RestrictedUsersSeeOnlyGrantedCodesAndUncodedAttachments) {
  core::SecurityUnrestricted = false;
  // The grant is for security code 5, which the plan carries. The letter and the quote have code 0
  // and count as uncoded, and "notes.txt" with code 7 drops out.
  core::AllowedSecurityList.bookmarks.push_back(5);
  core::AllowedSecurityList.codes.push_back("SECRET");
  for (char dialect : {'S', 'O'})
    EXPECT_EQ(FileNames(dialect, "*"), (Names{"plan 50%.xls", "REPORT_V2.DOC", "O'BRIEN.TXT"})) << dialect;
  EXPECT_TRUE(AttachmentVisible(""));
  // 4294967301 is 2^32 + 5, so cut down to 32 bits it would become the granted 5.
  EXPECT_FALSE(AttachmentVisible("4294967301")) << "no bookmark wraps round to a granted one";
}

TEST_F(AttachmentQueryTest, AdditionalConditionsJoinTheAddressees) {
  // The pattern in capitals finds "Anne O'Neil", whose row points at bookmark 6, the plan.
  EXPECT_EQ(FileNames('S', "*",
                      "AND (convert(char, ext_internal_no) = abc_atts.bookmark AND convert(char(1),ext_type) = 'T' AND "
                      "ext_memo1 like '%O''NEIL%' ) "),
            Names{"plan 50%.xls"});
  EXPECT_EQ(FileNames('O', "*",
                      "AND (ext_internal_no = abc_atts.bookmark AND HEXTOCHAR(ext_type) = 'T' AND "
                      "HEXTOCHAR(ext_memo1) like '%Smith%' ) "),
            Names{"REPORT_V2.DOC"});
  // This condition names no metadata column. If the metadata table were joined all the same, its
  // two rows would list each name twice.
  EXPECT_EQ(FileNames('S', "*", "AND (atts_record_category = '' OR atts_record_category Is Null) "),
            (Names{"plan 50%.xls", "notes.txt"}));
}

}  // namespace
}  // namespace brev::fulltext
