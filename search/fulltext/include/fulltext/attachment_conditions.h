// The additional conditions of the attachment search by file name, as a
// fragment of SQL appended to the attachment query's WHERE clause: empty, or
// "AND " and conditions joined by " AND ", ending with a blank. One builder
// per dialect ("S" and "O"); every value from the user goes into a literal
// with its quotes doubled.
#pragma once

#include <array>
#include <string>

namespace brev::fulltext {

inline constexpr int kOperatorNone = 0, kOperatorEquals = 1, kOperatorContains = 2;
inline constexpr char kSelectAll[] = "*ALL";

struct AttachmentCriteria {
  bool additional = false;
  // From and To box texts of the created, received and publication ranges.
  std::array<std::array<std::string, 2>, 3> dates;
  std::string record_category = kSelectAll;  // the tag: "*ALL", "" (none) or a term
  std::array<std::string, 3> code_lists = {kSelectAll, kSelectAll, kSelectAll};  // media, format, organisation
  std::array<int, 3> operators = {kOperatorNone, kOperatorNone, kOperatorNone};    // author, addressees, other
  std::array<std::string, 3> texts;
};

// Doubles every "'", turns "*" into "%" and drops trailing blanks; true when
// the result holds "%".
bool ReplaceChar(const std::string& input, std::string& output);

std::string BuildSqlServerConditions(const AttachmentCriteria& criteria);
std::string BuildOracleConditions(const AttachmentCriteria& criteria);

// The session's DB_PREFIX when it is three letters or digits, else "".
std::string TablePrefix();

}  // namespace brev::fulltext
