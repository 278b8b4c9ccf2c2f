/*
 * Turns the criteria of the attachment search into a run of SQL conditions, once in SQL Server's
 * form and once in Oracle's. Both builders start from "AND ", let each criterion add a piece that
 * ends in "AND ", and cut the last "AND " at the end, so every piece has to keep that ending. User
 * text reaches a literal through ReplaceChar, which doubles quotes and turns "*" into "%". The two
 * addressee criteria share one group in parentheses, which needs the session's table prefix.
 */
#include "fulltext/attachment_conditions.h"

#include <cctype>
#include <cstdio>
#include <functional>
#include <variant>

#include "core/dates.h"
#include "core/session.h"
#include "core/texts.h"
#include "forms/ui_services.h"
#include "layouts/column_names.h"

namespace brev::fulltext {

namespace columns = layouts::columns;

namespace {

// Same order as the pairs in AttachmentCriteria::dates; AddDateRanges matches the two by index.
constexpr layouts::SqlName kDateColumns[] = {columns::atts_date_created, columns::atts_date_received,
                                             columns::atts_publication_d};
constexpr layouts::SqlName kListColumns[] = {columns::atts_media_type, columns::atts_format,
                                             columns::atts_originating_org};
// Belong to operators and texts 1 and 2; index 0 of those is the author.
constexpr layouts::SqlName kMemoColumns[] = {columns::ext_memo1, columns::ext_memo2};

// The criterion of a code list: its first 10 characters, right-trimmed.
std::string ListValue(const std::string& text) { return core::TrimRight(text.substr(0, 10)); }

std::string DateText(const core::Date& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", date.month, date.day, date.year);
  return text;
}

// Both bounds exclusive; equal bounds select that day.
void AddDateRanges(const AttachmentCriteria& criteria, std::string& sql) {
  for (int i = 0; i < 3; ++i) {
    // A range counts only when both ends hold a date; otherwise it adds no condition. From
    // 03/01/2020 to 03/05/2020 gives > '03/01/2020' and < '03/05/2020', which for dates without a
    // time means the 2nd to the 4th.
    const core::FieldValue from = core::SafeDateValue(criteria.dates[i][0]);
    const core::FieldValue to = core::SafeDateValue(criteria.dates[i][1]);
    const auto* first = std::get_if<core::Date>(&from);
    const auto* last = std::get_if<core::Date>(&to);
    if (first == nullptr || last == nullptr) continue;
    const std::string column = kDateColumns[i];
    if (*first == *last)
      sql += column + " = '" + DateText(*first) + "' AND ";
    else
      sql += "(" + column + " > '" + DateText(*first) + "' AND " + column + " < '" + DateText(*last) + "') AND ";
  }
}

// column = 'value' or column like 'value' by whether the value holds "%".
std::string Match(const std::string& column, const std::string& text) {
  std::string value;
  // "O'Br*" becomes like 'O''Br%', while "Smith" becomes = 'Smith'.
  const bool like = ReplaceChar(text, value);
  return column + (like ? " like '" : " = '") + value + "' AND ";
}

std::string Contains(const std::string& column, const std::string& text) {
  std::string value;
  // The wildcard result is not needed, since the added "%" signs call for like in either case:
  // "Lee" gives like '%Lee%'.
  ReplaceChar(text, value);
  return column + " like '%" + value + "%' AND ";
}

// An empty text under a chosen operator asks for rows without a value, through the dialect's own
// test in `empty`; only kOperatorNone leaves the column out.
std::string Operator(int op, const std::string& column, const std::string& text, const std::string& empty) {
  if (op == kOperatorNone) return "";
  if (text.empty()) return empty;
  return op == kOperatorContains ? Contains(column, text) : Match(column, text);
}

// The min keeps the start position from wrapping below zero when the text is shorter than count.
void DropLast(std::string& sql, std::size_t count) { sql.erase(sql.size() - std::min(count, sql.size())); }

// The trace line and the final cut of both builders.
std::string Finish(std::string sql) {
  // With no criterion chosen the text is still the opening "AND ", so this cut leaves "" and the
  // search gets no extra condition.
  DropLast(sql, 4);
  core::TraceMsg("frmAttSearch (additional conditions): " + sql);
  return sql;
}

bool AddresseesWanted(const AttachmentCriteria& criteria) {
  return criteria.operators[1] != kOperatorNone || criteria.operators[2] != kOperatorNone;
}

// How a dialect writes the group of addressee conditions.
struct Addressees {
  const char* missing_prefix;
  // Must open a parenthesis and end in "AND "; AddAddressees closes it.
  std::function<std::string(const std::string& prefix)> opening;
  std::function<std::string(const std::string& column)> column;
  // Receives the column as `column` already wrapped it, and must end in "AND " too.
  std::function<std::string(const std::string& column)> empty;
};

// Adds the group; false when the prefix is missing: then the message was
// shown and the conditions so far are the result (traced).
bool AddAddressees(const AttachmentCriteria& criteria, const Addressees& dialect, std::string& sql) {
  // Without an addressee operator the prefix is not read, so its absence raises no message.
  if (!AddresseesWanted(criteria)) return true;
  const std::string prefix = TablePrefix();
  if (prefix.empty()) {
    forms::MsgBox(dialect.missing_prefix, forms::vbCritical, "");
    DropLast(sql, 4);
    core::TraceMsg("frmAttSearch (additional conditions): " + sql);
    return false;
  }
  sql += dialect.opening(prefix);
  for (int i = 0; i < 2; ++i) {
    const std::string column = dialect.column(kMemoColumns[i]);
    sql += Operator(criteria.operators[i + 1], column, criteria.texts[i + 1], dialect.empty(column));
  }
  // Takes off the "AND " of the last condition so that the parenthesis can close behind a complete
  // one.
  DropLast(sql, 4);
  sql += ") AND ";
  return true;
}

}  // namespace

// True when the result holds "%", whether typed as such or made from "*". `output` must be a
// different string from `input`, because it is cleared before `input` is read.
bool ReplaceChar(const std::string& input, std::string& output) {
  output.clear();
  for (char c : input) {
    if (c == '\'')
      output += "''";
    else
      output += c == '*' ? '%' : c;
  }
  output = core::TrimRight(output);
  return output.find('%') != std::string::npos;
}

// The prefix becomes part of a table name, outside any quotes, so anything but three letters or
// digits after trimming counts as missing and gives "".
std::string TablePrefix() {
  std::string prefix;
  if (!core::ipcReadString("DB_PREFIX", prefix)) return "";
  prefix = core::Trim(prefix);
  if (prefix.size() != 3) return "";
  for (char c : prefix)
    if (!std::isalnum(static_cast<unsigned char>(c))) return "";
  return prefix;
}

std::string BuildSqlServerConditions(const AttachmentCriteria& criteria) {
  if (!criteria.additional) return "";
  std::string sql = "AND ";
  AddDateRanges(criteria, sql);
  const std::string category = core::Trim(criteria.record_category);
  // An empty category selects rows stored either as '' or as Null; kSelectAll adds no condition.
  if (category.empty())
    sql += "(" + columns::atts_record_category + " = '' OR " + columns::atts_record_category + " Is Null) AND ";
  else if (category != kSelectAll)
    sql += Match(columns::atts_record_category, category);
  for (int i = 0; i < 3; ++i) {
    const std::string value = ListValue(criteria.code_lists[i]);
    const std::string column = kListColumns[i];
    if (core::SameText(value, kSelectAll)) continue;
    sql += core::IsBlank(value) ? "(" + column + " = '' OR " + column + " Is Null) AND " : Match(column, value);
  }
  sql += Operator(criteria.operators[0], columns::atts_author, criteria.texts[0],
                  "(" + columns::atts_author + " = '' OR " + columns::atts_author + " Is Null) AND ");
  const Addressees addressees{
      "frmAttSearch: Could not retrieve 'DB_PREFIX' to access database. "
      "Addressees/Other Addreseesees will not be searched.",
      [](const std::string& prefix) {
        // Ties the extension rows to their attachment by bookmark and keeps those of type 'T'.
        return "(convert(char, " + columns::ext_internal_no + ") = " + layouts::PrefixedTable(prefix, kAtts) +
               ".bookmark AND convert(char(1)," + columns::ext_type + ") = 'T' AND ";
      },
      [](const std::string& column) { return column; },
      [](const std::string& column) { return "(" + column + " = '' OR " + column + " is Null) AND "; }};
  // AddAddressees has already cut and traced the text here; passing it to Finish would cut four
  // more characters, out of the last condition.
  if (!AddAddressees(criteria, addressees, sql)) return sql;
  return Finish(sql);
}

std::string BuildOracleConditions(const AttachmentCriteria& criteria) {
  if (!criteria.additional) return "";
  std::string sql = "AND ";
  AddDateRanges(criteria, sql);
  const std::string category = core::Trim(criteria.record_category);
  // Columns are compared through HEXTOCHAR in this dialect, so Match gets the wrapped expression
  // as its column.
  if (category != kSelectAll) sql += Match("HEXTOCHAR(" + columns::atts_record_category + ")", category);
  for (int i = 0; i < 3; ++i) {
    const std::string value = ListValue(criteria.code_lists[i]);
    if (core::SameText(value, kSelectAll)) continue;
    sql += Match("HEXTOCHAR(" + kListColumns[i] + ")", value);
  }
  const std::string author = "HEXTOCHAR(" + columns::atts_author + ")";
  sql += Operator(criteria.operators[0], author, criteria.texts[0], author + " = '' AND ");
  const Addressees addressees{
      "frmAttSearch: Could not get the 'DB_PREFIX' to access database. "
      "Addressees/Other Addreseesees will not be searched.",
      [](const std::string& prefix) {
        return "(" + columns::ext_internal_no + " = " + layouts::PrefixedTable(prefix, kAtts) +
               ".bookmark AND HEXTOCHAR(" + columns::ext_type + ") = 'T' AND ";
      },
      [](const std::string& column) { return "HEXTOCHAR(" + column + ")"; },
      [](const std::string& column) { return column + " = '' AND "; }};
  if (!AddAddressees(criteria, addressees, sql)) return sql;
  return Finish(sql);
}

}  // namespace brev::fulltext
