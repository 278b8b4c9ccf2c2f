// The SELECT of the extended metadata search: the internal numbers of the
// records of one kind whose user-defined fields meet every criterion of the
// criteria grid, in the SQL Server dialect ("S") or the Oracle dialect (any
// other engine letter), over the extended metadata table and, for a notes
// criterion, the note table.
//
// Typed texts are bound ("?"), LIKE wildcards keeping their meaning; numbers
// and decimals must read as numbers and go in as the number written from
// the value; dates go in formatted from a checked date. So nothing a user
// types can change what the statement does.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/field_value.h"
#include "extmeta/bound_statement.h"

namespace brev::extmeta {

// The user-defined field slots: 0-9 texts, 10 memo, 11 notes, 12-14
// numbers, 15-17 decimals, 18-20 dates.
inline constexpr int kNotesSlot = 11, kFirstNumberSlot = 12, kFirstDecimalSlot = 15, kFirstDateSlot = 18,
                     kLastSlot = 20;

// One row of the criteria grid.
struct CriteriaRow {
  std::string caption;        // column 0
  std::string operator_text;  // column 1, as the editor left it
  std::string value;          // column 2
  int slot = -1;              // column 3; -1 when empty
};

struct ExtendedSearchInput {
  std::string key;         // "C10", "C11" or "C12"
  std::string engine;      // GetDbEngine()
  std::string prefix;      // DB_PREFIX
  std::string date_order;  // GetDateOrderFormat()
  std::vector<CriteriaRow> rows;
  std::array<std::optional<core::Date>, 3> dates;  // date1, Date2, Date3 as checked
};

struct OperatorMapping {
  std::string sql;  // empty: the row adds nothing
  bool text_operator = false;
};
OperatorMapping MapCriteriaOperator(const std::string& cell);

// "-" once at the front, digits, "," as grouping (dropped) and at most one
// "."; the number as it goes into a statement, or nothing when the text is
// no number (also "", "-", "." and "1e9").
std::optional<std::string> ReadTypedNumber(const std::string& text);

struct ExtendedStatementResult {
  std::optional<BoundStatement> statement;
  // When a number or decimal row does not read as a number: its caption.
  std::string bad_number_caption;
  // When a date row has no checked date: its caption.
  std::string missing_date_caption;
};

ExtendedStatementResult BuildExtendedSearchSql(const ExtendedSearchInput& input);

// The kind letter of a definition key: "F", "D", "B"; "" for another key.
std::string KindOfKey(const std::string& key);

}  // namespace brev::extmeta
