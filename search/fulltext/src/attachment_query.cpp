/*
 * Builds the SQL text of an attachment search by file name and turns its result into rows.
 * BuildAttachmentQuery gets its LIKE pattern from AttachmentNamePattern, ties document, attachment
 * and latest version together, and puts the caller's extra conditions before the sort order.
 * Dialect 'S' selects plain text; the other branch selects hexadecimal digits. ReadAttachmentRows
 * runs the query, reads the columns by position, decodes them to match the connection's dialect
 * and keeps the rows that AttachmentVisible accepts. The select lists and the Column values
 * therefore have to change together.
 */
#include "fulltext/attachment_query.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>

#include "codepage/codepage.h"
#include "core/rights.h"
#include "core/sql_literals.h"
#include "core/texts.h"
#include "layouts/column_names.h"

namespace brev::fulltext {

namespace columns = layouts::columns;

namespace {

// Works in one pass over the original text, so a replacement that contains the searched character,
// such as "%" to "[%]", is not replaced again.
std::string ReplaceAll(std::string text, char from, const std::string& to) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == from)
      out += to;
    else
      out += c;
  }
  return out;
}

// The value of a column of the current row as a text of the dialect; NULL
// reads as empty.
std::string ColumnText(const ado::Recordset& records, int column, bool sql_server) {
  std::optional<std::string> value = records.Field(column);
  if (!value) return {};
  return sql_server ? std::move(*value) : core::HexToStr(*value);
}

// The columns of both dialects' select lists, in order (the hexadecimal one
// names its category column by its expression and adds one it never reads).
enum Column : int {
  // The values count from 0 and are passed to Field as positions, so a column moved in one select
  // list must move in the other and here as well.
  kDocInternalNo, kDocRegistration, kDocFileNo, kDocFilePartNo, kAttsDescription, kVersFileName,
  kAttsNumVersions, kAttsSec, kAttsNo, kAttsRecordCategory
};

// The tables of the query, the extended metadata table when the conditions
// name its columns.
std::string FromClause(const std::string& prefix, const std::string& additional) {
  std::string from = "FROM " + layouts::PrefixedTable(prefix, kAtts) + ", " + layouts::PrefixedTable(prefix, kVers) +
                     ", " + layouts::PrefixedTable(prefix, kDocs) + " ";
  // The table joins the list as soon as the column name occurs in the conditions. No join to it is
  // written here, so the conditions themselves must tie it to the document.
  if (additional.find(columns::ext_type) != std::string::npos)
    from += ", " + layouts::PrefixedTable(prefix, kExt) + " ";
  return from;
}

std::string LatestVersionConditions(const std::string& prefix) {
  using namespace columns;
  // Used twice: in the outer query it picks the versions of the attachment, and in the subquery,
  // where the version columns mean the inner table, it limits MAX to that same attachment.
  const std::string same_attachment = vers_docintno + " = " + doc_internal_no + " AND " + vers_att_no + " = " + atts_no;
  return atts_docintno + " = " + doc_internal_no + " AND " + same_attachment + " AND " + vers_no + " = (SELECT MAX(" +
         vers_no + ") FROM " + layouts::PrefixedTable(prefix, kVers) + " WHERE " + same_attachment + ") ";
}

// The number a text begins with (after blanks), 0 when none.
int64_t LeadingNumber(const std::string& text) { return std::strtoll(core::Trim(text).c_str(), nullptr, 10); }

std::string Order() {
  using namespace columns;
  return "ORDER BY " + doc_registration + ", " + doc_file_no + ", " + doc_file_part_no + ", " + atts_no;
}

// A column as SQL Server's select list reads it: as text of its width, under its own name.
std::string AsText(const char* width, layouts::SqlName column) {
  return std::string("CONVERT(char(") + width + "), " + column + ") " + column;
}

// A column as the hexadecimal dialect's select list reads it, under its own name.
std::string AsHex(layouts::SqlName column) { return "RAWTOHEX(" + column + ") " + column; }

}  // namespace

// Turns the typed text into a LIKE pattern in upper case: for 'S', abra*.doc becomes ABRA%.DOC.
// Text of blanks alone gives an empty pattern for 'S' and "%" otherwise.
std::string AttachmentNamePattern(char dialect, const std::string& search_text) {
  std::string pattern = core::TrimRight(codepage::ToUpper1252(search_text));
  // Typed percent signs are bracketed before "*" becomes "%"; the other way round the new
  // wildcards would be bracketed too. For example, 50%* becomes 50[%]%.
  pattern = ReplaceAll(pattern, '%', "[%]");
  pattern = ReplaceAll(pattern, '*', "%");
  // The pattern goes between single quotes in the statement, so a quote in it is doubled. This
  // comes last and touches none of the wildcards.
  if (dialect == 'S') return ReplaceAll(ReplaceAll(pattern, '?', "_"), '\'', "''");
  // The added "%" makes this a search for beginnings: "ab" becomes "AB%". Quotes stay single,
  // because the pattern enters the statement as hexadecimal digits.
  return codepage::ToUpper1252(pattern) + "%";
}

// The additional conditions are pasted in front of ORDER BY with nothing added around them, so
// they must be empty or start with their own AND and end in a blank.
std::string BuildAttachmentQuery(char dialect, const std::string& prefix, const std::string& search_text,
                                 const std::string& additional) {
  std::string pattern = AttachmentNamePattern(dialect, search_text);
  using namespace columns;
  if (dialect == 'S') {
    return "SELECT " + AsText("10", doc_internal_no) + ", " + AsText("10", doc_registration) + ", " +
           AsText("20", doc_file_no) + ", " + AsText("4", doc_file_part_no) + ", " + atts_description + ", " +
           vers_filename + ", " + atts_num_versions + ", CONVERT(char(6)," + atts_sec + ") " + atts_sec + ", " +
           AsText("4", atts_no) + ", " + atts_record_category + " " + FromClause(prefix, additional) + "WHERE " +
           vers_filename + " LIKE '" + pattern + "' AND " + LatestVersionConditions(prefix) + additional + Order();
  }
  // Traces the pattern in readable form, since the statement below carries it as digits.
  core::TraceMsg("SELECT * from std_" + layouts::TableName(kVers) + " WHERE " + vers_filename + " LIKE '" + pattern);
  // The hexadecimal literal of this dialect: every byte as digits, "%" kept.
  const std::string literal = "'" + core::StrToHex(pattern, 0) + "' ";
  return "SELECT " + AsHex(doc_internal_no) + ", " + AsHex(doc_registration) + ", " + AsHex(doc_file_no) + ", " +
         AsHex(doc_file_part_no) + ", " + AsHex(atts_description) + ", " + AsHex(vers_filename) + " , " +
         AsHex(atts_num_versions) + ",  " + AsHex(atts_sec) + ", " + AsHex(atts_no) + ", RAWTOHEX(" +
         atts_record_category + "), " + atts_record_category + " " + FromClause(prefix, additional) + "WHERE " +
         vers_filename + " LIKE " + literal + " AND " + LatestVersionConditions(prefix) + additional + Order();
}

// A security text without a number, or with zero or less, marks an attachment open to everyone; a
// positive number must be in the allowed list. So "" is visible and "12" depends on the list.
bool AttachmentVisible(const std::string& atts_sec) {
  if (core::SecurityUnrestricted) return true;
  const int64_t bookmark = LeadingNumber(atts_sec);
  if (bookmark <= 0) return true;
  // The range is tested before the cast, which could otherwise turn a large number into another
  // valid one: 4294967297 would become 1.
  return bookmark <= INT32_MAX && core::AllowedSecurityList.Holds(static_cast<int32_t>(bookmark));
}

// Appends to rows without clearing them. If reading throws, the rows added so far stay, and the
// caller has to drop them.
void ReadAttachmentRows(ado::Connection& connection, const std::string& query,
                        std::vector<AttachmentSearchRow>& rows) {
  ado::Recordset records;
  records.Open(query, connection);
  const bool sql_server = connection.Dialect() == 'S';
  // A negative record count, ADO's answer when it cannot tell, is raised to 0, because as size_t
  // it would ask for an enormous reservation.
  rows.reserve(rows.size() + static_cast<size_t>(std::max<int64_t>(records.RecordCount(), 0)));
  for (; !records.Bof() && !records.Eof(); records.MoveNext()) {
    AttachmentSearchRow row;
    row.doc_internal_no = ColumnText(records, kDocInternalNo, sql_server);
    row.doc_registration = ColumnText(records, kDocRegistration, sql_server);
    row.doc_file_no = ColumnText(records, kDocFileNo, sql_server);
    row.doc_file_part_no = ColumnText(records, kDocFilePartNo, sql_server);
    row.atts_description = ColumnText(records, kAttsDescription, sql_server);
    row.vers_filename = ColumnText(records, kVersFileName, sql_server);
    row.atts_num_versions = ColumnText(records, kAttsNumVersions, sql_server);
    row.atts_sec = ColumnText(records, kAttsSec, sql_server);
    row.atts_no = ColumnText(records, kAttsNo, sql_server);
    row.atts_record_category = ColumnText(records, kAttsRecordCategory, sql_server);
    if (!sql_server) core::TraceMsg("att no = " + row.atts_no);
    // Hidden rows are dropped here, so the totals and page numbers of the results window do not
    // count them.
    if (AttachmentVisible(row.atts_sec)) rows.push_back(std::move(row));
  }
  records.Close();
}

}  // namespace brev::fulltext
