/*
 * Turns the criteria rows into one SELECT on the extended table, with text values bound and
 * numbers and dates written as literals. Each row gives an operator and, by its slot, a column
 * expression; the tests collect in one where text, while a notes row becomes a join that is put in
 * front at the end. The type test closes the statement, so the text before it must hold no test or
 * end in AND. The first row with an unusable date or number ends the build, and its caption is
 * returned instead.
 */
#include "extmeta/extended_statement.h"

#include <cstdio>
#include <iterator>

#include "codepage/codepage.h"
#include "core/sql_literals.h"
#include "core/texts.h"
#include "layouts/column_names.h"

namespace brev::extmeta {

namespace columns = layouts::columns;

namespace {

// Opens four parentheses; whoever appends a column must close all four.
constexpr const char* kOracleText = "UPPER(TRIM(HEXTOCHAR(RAWTOHEX(";

bool SqlServer(const std::string& engine) { return engine == "S"; }

// The column of each criteria slot, in slot order: the texts, the two memos
// (the second one the notes' slot), the whole numbers, the decimals, the dates.
constexpr layouts::SqlName kSlotColumns[] = {
    columns::ext_text1, columns::ext_text2, columns::ext_text3, columns::ext_text4, columns::ext_text5,
    columns::ext_text6, columns::ext_text7, columns::ext_text8, columns::ext_text9, columns::ext_text10,
    columns::ext_memo1, columns::ext_memo2, columns::ext_numb1, columns::ext_numb2, columns::ext_numb3,
    columns::ext_deci1, columns::ext_deci2, columns::ext_deci3, columns::ext_date1, columns::ext_date2,
    columns::ext_date3};
// The slot ranges choose the conversion as well as the column, so a column moved without its slot
// constant would be read as the wrong type; this check stops such a build.
static_assert(std::size(kSlotColumns) == kLastSlot + 1 && kSlotColumns[kNotesSlot] == columns::ext_memo2 &&
              kSlotColumns[kFirstNumberSlot] == columns::ext_numb1 &&
              kSlotColumns[kFirstDecimalSlot] == columns::ext_deci1 &&
              kSlotColumns[kFirstDateSlot] == columns::ext_date1);

std::string SqlServerFieldColumn(int slot, const std::string& date_order) {
  const layouts::SqlName column = kSlotColumns[slot];
  if (slot < kFirstNumberSlot) return std::string(column);
  if (slot < kFirstDecimalSlot) return "convert(int," + column + ")";
  if (slot < kFirstDateSlot) return "convert(real," + column + ")";
  // Style 103 reads the stored date day first, 101 month first.
  const std::string style = core::SameText(date_order, "%d/%m/%y") ? "103" : "101";
  return "CONVERT(datetime, " + column + ", " + style + ")";
}

std::string OracleFieldColumn(int slot) {
  const layouts::SqlName column = kSlotColumns[slot];
  if (slot < kFirstNumberSlot) return kOracleText + column + "))))";
  return std::string(column);
}

std::string IsoDate(const core::Date& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

std::string OracleDate(const core::Date& date) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[16];
  // Month 1 gives index 0, and month 12 gives 23 % 12 = 11.
  std::snprintf(text, sizeof text, "%02d-%s-%04d", date.day, kMonths[(date.month + 11) % 12], date.year);
  return text;
}

// The note join with its condition; `value` is the Value cell.
BoundStatement NoteJoin(bool sql_server, const std::string& prefix, const OperatorMapping& op,
                        const std::string& value) {
  const bool like = core::SameText(op.sql, " LIKE ");
  BoundStatement note;
  const std::string notes = layouts::PrefixedTable(prefix, kNote);
  const std::string joined = notes + "." + columns::note_internal_no + " = " + layouts::PrefixedTable(prefix, kExt) +
                             "." + columns::ext_internal_no;
  if (sql_server) {
    // Called once for each content column, so the value is bound twice, each time where the text
    // has just arrived.
    const auto bind = [&] { like ? note.Bind_Contained(value) : note.Bind(value); };
    note.text = "INNER JOIN " + notes + " ON " + joined + " WHERE ( " + columns::note_content1 + " " + op.sql + " ";
    bind();
    note.text += " OR " + columns::note_content2 + " " + op.sql + " ";
    bind();
    note.text += ") ";
    return note;
  }
  // The statement trims and upper-cases the column, so the value has to be treated the same way.
  const std::string upper = codepage::ToUpper1252(core::Trim(value));
  note.text = ", " + notes + " where " + joined + " AND ( " + kOracleText + columns::note_content1 + ")))) " +
              op.sql + " ";
  if (like) {
    note.Bind_Contained(upper);
    note.text += std::string(" OR ") + kOracleText + columns::note_content2 + ")))) " + op.sql;
    note.Bind_Contained(upper);
    note.text += ")";
  } else {
    note.Bind(upper);
    note.text += ")";
  }
  return note;
}

}  // namespace

std::string KindOfKey(const std::string& key) {
  if (key == "C10") return "F";
  if (key == "C11") return "D";
  if (key == "C12") return "B";
  return "";
}

// The cell must match exactly: the one-character signs carry a trailing blank. Any other text
// gives an empty mapping, and the builder skips that row.
OperatorMapping MapCriteriaOperator(const std::string& cell) {
  if (cell == "Equal To") return {" = ", true};
  if (cell == "Contains") return {" LIKE ", true};
  if (cell == "= ") return {" = ", false};
  if (cell == "<>") return {" <> ", false};
  if (cell == "> ") return {" > ", false};
  if (cell == "< ") return {" < ", false};
  if (cell == ">=") return {" >= ", false};
  if (cell == "<=") return {" <= ", false};
  return {};
}

// Drops grouping commas before the point and refuses one after it: 1,234.50 gives 1234.50, while
// 1.5,0 gives nothing. The result holds only digits, a leading minus and at most one point, so it
// can stand in the statement as a literal.
std::optional<std::string> ReadTypedNumber(const std::string& text) {
  std::string number;
  bool point = false, digit = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      number += c;
      digit = true;
    } else if (c == ',' && !point) {
      continue;  // grouping
    } else if (c == '.' && !point) {
      point = true;
      number += c;
    } else if (c == '-' && i == 0) {
      number += c;
    } else {
      return std::nullopt;
    }
  }
  if (!digit) return std::nullopt;
  return number;
}

ExtendedStatementResult BuildExtendedSearchSql(const ExtendedSearchInput& input) {
  const bool sql_server = SqlServer(input.engine);
  const std::string& p = input.prefix;
  ExtendedStatementResult result;
  BoundStatement w{" where ", {}};
  std::optional<BoundStatement> note;
  bool first = true;
  for (const CriteriaRow& row : input.rows) {
    const OperatorMapping op = MapCriteriaOperator(row.operator_text);
    if (core::IsBlank(op.sql)) continue;
    if (row.slot < 0 || row.slot > kLastSlot) continue;  // a row without a field adds nothing
    if (!first) w.text += " AND ";
    first = false;
    const std::string col = sql_server ? SqlServerFieldColumn(row.slot, input.date_order) : OracleFieldColumn(row.slot);
    if (row.slot == kNotesSlot) {
      // An AND written above stays at the end of the text, so the next row must not add another:
      // A, notes, B gives A AND B, and with notes last the text ends in AND.
      note = NoteJoin(sql_server, p, op, row.value);
      first = true;
      continue;
    }
    if (row.slot >= kFirstDateSlot) {
      const std::optional<core::Date>& date = input.dates[static_cast<size_t>(row.slot - kFirstDateSlot)];
      if (!date) {
        result.missing_date_caption = row.caption;
        return result;
      }
      w.text += col + " " + op.sql + " '" + (sql_server ? IsoDate(*date) : OracleDate(*date)) + "'";
      continue;
    }
    if (row.slot >= kFirstNumberSlot) {
      std::optional<std::string> number = ReadTypedNumber(row.value);
      if (!number) {
        result.bad_number_caption = row.caption;
        return result;
      }
      std::string literal = *number;
      if (!sql_server && row.slot < kFirstDecimalSlot) literal = "'" + core::StrToHex(*number, 16) + "' ";
      w.text += col + " " + op.sql + " " + literal;
      continue;
    }
    const std::string v = sql_server ? row.value : codepage::ToUpper1252(core::Trim(row.value));
    w.text += col + " " + op.sql + " ";
    if (core::SameText(op.sql, " LIKE "))
      w.Bind_Contained(v);
    else
      w.Bind(v);
  }
  if (note) {
    BoundStatement joined = *note;
    // With no other row the text is still the bare where, and the join is followed by blanks only.
    joined.text += w.text != " where " ? " AND " : " ";
    // Cuts off the word where, since the join brings its own, and keeps the blank after it.
    joined.text += w.text.substr(6);
    // The join's markers come first in the text, so its values must come first too.
    joined.values.insert(joined.values.end(), w.values.begin(), w.values.end());
    w = std::move(joined);
  }
  // An AND left over from a notes row is not doubled, and a bare where takes none, so the type
  // test can follow in each case.
  if (w.text.size() >= 5 && !core::SameText(w.text.substr(w.text.size() - 5), " AND ") && w.text != " where ")
    w.text += " AND ";
  const std::string kind = KindOfKey(input.key);
  BoundStatement statement;
  const std::string table = layouts::PrefixedTable(p, kExt);
  if (sql_server) {
    // A record can have several matching notes; distinct returns its number once.
    statement.text = "SELECT distinct convert(char(8)," + columns::ext_internal_no + ") from " + table + " " +
                     w.text + columns::ext_type + " = convert(binary(1),'" + kind + "')";
  } else {
    std::string letter = kind;
    statement.text = "SELECT distinct(RAWTOHEX(" + columns::ext_internal_no + ")) from " + table + " " + w.text +
                     columns::ext_type + " = '" + core::StrToHex(letter, 0) + "' ";
  }
  statement.values = std::move(w.values);
  result.statement = std::move(statement);
  return result;
}

}  // namespace brev::extmeta
