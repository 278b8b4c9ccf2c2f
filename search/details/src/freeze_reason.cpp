/*
 * Finds the reason for which a folder part is frozen, in two queries: the first turns folder and
 * part number into the file's internal number, the second fetches the freeze entries for it,
 * newest first. The result is empty when the folder is not found, has no entry, or its newest
 * entry is not of type F. A freeze without a reason still returns a value, an empty text.
 */
#include "details/freeze_reason.h"

#include "core/texts.h"

namespace brev::details {
namespace {

// Upper-case hexadecimal digits of the text padded to the width: a value for
// HEXTORAW(?), which compares fixed-width fields.
std::string HexValue(std::string text, size_t width) {
  // Short text is padded but long text is not cut. "AB" at width 4 becomes "41422020".
  if (text.size() < width) text.append(width - text.size(), ' ');
  static const char* digits = "0123456789ABCDEF";
  std::string hex;
  for (const unsigned char c : text) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

}  // namespace

std::optional<std::string> HoldingFreezeReason(ado::Connection& connection, const std::string& engine,
                                               const std::string& prefix, const std::string& file_no,
                                               const std::string& part_no) {
  // Only the first letter of the engine name chooses the dialect; anything but S or O throws.
  const std::string dialect = engine.substr(0, 1);
  if (dialect != "S" && dialect != "O") throw ado::Error("unknown SQL dialect " + engine);
  const bool oracle = dialect == "O";
  ado::Recordset records;
  if (oracle)
    records.Open("select HEXTOCHAR(RAWTOHEX(file_internal_no)) as file_internal_no from " + prefix +
                     "_file where file_no = HEXTORAW(?) and file_part_no = HEXTORAW(?) ",
                 connection, {HexValue(file_no, 20), HexValue(part_no, 4)});
  else
    records.Open("select convert(char, file_internal_no) as file_internal_no from " + prefix +
                     "_file where convert(char, file_no) = ? and convert(char, file_part_no) = ?",
                 connection, {core::Trim(file_no), core::Trim(part_no)});
  if (records.RecordCount() <= 0) return std::nullopt;
  const std::string internal_no = records.Field("file_internal_no").value_or("");
  records.Close();
  if (oracle)
    records.Open("select HEXTOCHAR(RAWTOHEX(frz_reason)) as frz_reason, HEXTOCHAR(RAWTOHEX(frz_type)) as frz_type "
                 "From " + prefix + "_frz where HEXTOCHAR(RAWTOHEX(frz_internal_no)) = ? order by frz_date desc",
                 connection, {internal_no});
  else
    records.Open("select top 1 convert(char, frz_reason) as frz_reason, convert(char, frz_type) as frz_type From " +
                     prefix + "_frz where convert(char, frz_internal_no) = ? order by frz_date desc",
                 connection, {internal_no});
  // Only the first, newest row counts: an older F entry beneath a newer one of another type gives
  // no reason.
  if (records.RecordCount() <= 0 || core::Trim(records.Field("frz_type").value_or("")) != "F") return std::nullopt;
  return core::Trim(records.Field("frz_reason").value_or(""));
}

}  // namespace brev::details
