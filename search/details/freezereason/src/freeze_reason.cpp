/*
 * Looks up a folder part's freeze in two queries: file and part number give the internal number,
 * and that number gives the newest freeze. Both statements alias each converted column to its own
 * name, because Field asks for it by that name. The dialect settles both the SQL text and the form
 * of the bound key values, so the two must change together.
 */
#include "details/freeze_reason.h"

#include <vector>

#include "core/texts.h"
#include "layouts/column_names.h"

namespace brev::details {

namespace columns = layouts::columns;

namespace {

// Upper-case hexadecimal digits of the text padded to the width: a value for
// HEXTORAW(?), which compares fixed-width fields.
std::string HexValue(std::string text, size_t width) {
  // Pads with blanks on the right but does not cut: "12" at width 4 becomes "12  " and then
  // "31322020".
  if (text.size() < width) text.append(width - text.size(), ' ');
  static const char* digits = "0123456789ABCDEF";
  std::string hex;
  // unsigned char keeps bytes above 127 from giving a negative index.
  for (const unsigned char c : text) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

}  // namespace

std::string FreezeStatementText(FreezeStatement statement, bool oracle, const std::string& prefix) {
  using namespace columns;
  if (statement == FreezeStatement::PartInternalNumber) {
    const std::string parts = layouts::PrefixedTable(prefix, kFile);
    return oracle ? "select HEXTOCHAR(RAWTOHEX(" + file_internal_no + ")) as " + file_internal_no + " from " + parts +
                        " where " + file_no + " = HEXTORAW(?) and " + file_part_no + " = HEXTORAW(?) "
                  : "select convert(char, " + file_internal_no + ") as " + file_internal_no + " from " + parts +
                        " where convert(char, " + file_no + ") = ? and convert(char, " + file_part_no + ") = ?";
  }
  const std::string freezes = layouts::PrefixedTable(prefix, kFrz);
  // Newest date first. SQL Server returns one row by top 1; the Oracle text returns every freeze
  // of the part, and the caller reads just the first.
  return oracle ? "select HEXTOCHAR(RAWTOHEX(" + frz_reason + ")) as " + frz_reason + ", HEXTOCHAR(RAWTOHEX(" +
                      frz_type + ")) as " + frz_type + " From " + freezes + " where HEXTOCHAR(RAWTOHEX(" +
                      frz_internal_no + ")) = ? order by " + frz_date + " desc"
                : "select top 1 convert(char, " + frz_reason + ") as " + frz_reason + ", convert(char, " + frz_type +
                      ") as " + frz_type + " From " + freezes + " where convert(char, " + frz_internal_no +
                      ") = ? order by " + frz_date + " desc";
}

std::optional<std::string> HoldingFreezeReason(ado::Connection& connection, const std::string& engine,
                                               const std::string& prefix, const std::string& file_no,
                                               const std::string& part_no) {
  const std::string dialect = engine.substr(0, 1);
  if (dialect != "S" && dialect != "O") throw ado::Error("unknown SQL dialect " + engine);
  const bool oracle = dialect == "O";
  ado::Recordset records;
  // Oracle gets the full 20- and 4-byte key fields in hexadecimal; SQL Server gets trimmed text.
  records.Open(FreezeStatementText(FreezeStatement::PartInternalNumber, oracle, prefix), connection,
               oracle ? std::vector<std::string>{HexValue(file_no, 20), HexValue(part_no, 4)}
                      : std::vector<std::string>{core::Trim(file_no), core::Trim(part_no)});
  if (records.RecordCount() <= 0) return std::nullopt;
  const std::string internal_no = records.Field(columns::file_internal_no).value_or("");
  // The same recordset serves the second query, so it is closed first.
  records.Close();
  records.Open(FreezeStatementText(FreezeStatement::LatestFreeze, oracle, prefix), connection, {internal_no});
  // Only the newest row counts: an older "F" below a newer row of another type gives nothing.
  if (records.RecordCount() <= 0 || core::Trim(records.Field(columns::frz_type).value_or("")) != "F")
    return std::nullopt;
  return core::Trim(records.Field(columns::frz_reason).value_or(""));
}

}  // namespace brev::details
