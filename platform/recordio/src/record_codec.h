// Conversions between the 1,536 record bytes and what the tables hold:
// the key bytes each key is ordered by, and the typed column values that SQL
// searches read. The record bytes stay authoritative; both are derived.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "layouts/file_layout.h"

namespace brev::recordio {

// The bytes a key orders by: its segments end to end, a descending segment
// complemented, so that memcmp order is key order.
std::string ComputeKey(const char* record, const layouts::KeyLayout& key);
int KeyLength(const layouts::KeyLayout& key);
// Writes the raw segment values of a computed key back into a record buffer
// (undoing the complement), e.g. to rebuild a key from stored bytes.
std::string RawSegment(std::string_view computed_key, const layouts::KeyLayout& key, int segment);

// A typed column value: NULL, text, integer, real, or a date as "YYYY-MM-DD".
struct Date {
  std::string iso;
  bool operator==(const Date&) const = default;
};
using Value = std::variant<std::monostate, std::string, int64_t, double, Date>;

int ColumnCount(const layouts::ColumnLayout& column);  // its repeat, at least 1
std::string ColumnName(const layouts::ColumnLayout& column, int element);
// The value an element of the column shows for the record; NULL when the
// record is of another kind or the bytes do not parse.
Value DeriveValue(const char* record, const layouts::ColumnLayout& column, int element);
// Writes a value into the element's bytes in the form the record keeps it:
// text left-justified and blank-padded, numbers zero-padded (or blank-padded
// when the field already is), dates as the 4-byte stored date (NULs for none).
void PatchValue(char* record, const layouts::ColumnLayout& column, int element, const Value& value);
bool KindMatches(const char* record, const layouts::RecordKind& kind);

// Date bytes <-> ISO text; nullopt for no date or impossible bytes.
std::optional<std::string> RawDateToIso(const unsigned char* raw);
bool IsoToRawDate(std::string_view iso, unsigned char* raw);

}  // namespace brev::recordio
