/*
 * Translates between fixed-width record bytes and what is derived from them: comparable keys and
 * typed column values. DeriveValue checks the record's kind, slices out one element and parses it
 * by column type; PatchValue goes the other way through ValueText, FormatNumber or IsoToRawDate.
 * Nothing is kept between calls. Offsets and lengths are used as the layout gives them, so the
 * caller must pass a record that covers them.
 */
#include "record_codec.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace brev::recordio {

using layouts::ColumnLayout;
using layouts::FieldType;
using layouts::KeyLayout;

std::string ComputeKey(const char* record, const KeyLayout& key) {
  std::string out;
  out.reserve(static_cast<size_t>(KeyLength(key)));
  for (const auto& segment : key.segments) {
    // An ascending 'A' (0x41) goes in as it is, a descending one as 0xBE, so larger bytes sort
    // first in an unsigned comparison.
    const char* bytes = record + segment.offset;
    for (int i = 0; i < segment.length; ++i)
      out.push_back(segment.descending ? static_cast<char>(~bytes[i]) : bytes[i]);
  }
  return out;
}

int KeyLength(const KeyLayout& key) {
  int length = 0;
  for (const auto& segment : key.segments) length += segment.length;
  return length;
}

std::string RawSegment(std::string_view computed_key, const KeyLayout& key, int segment) {
  // Segments have no separators, so each starts at the sum of the lengths before it: with lengths
  // 4, 2 and 8, segment 2 starts at 6.
  size_t at = 0;
  for (int i = 0; i < segment; ++i) at += static_cast<size_t>(key.segments[i].length);
  const auto& part = key.segments[segment];
  std::string raw(computed_key.substr(at, static_cast<size_t>(part.length)));
  if (part.descending)
    for (char& c : raw) c = static_cast<char>(~c);
  return raw;
}

int ColumnCount(const ColumnLayout& column) { return column.repeat > 1 ? column.repeat : 1; }

std::string ColumnName(const ColumnLayout& column, int element) {
  std::string name(column.column);
  if (column.repeat > 1) name += "_" + std::to_string(element + 1);
  return name;
}

bool KindMatches(const char* record, const layouts::RecordKind& kind) {
  return kind.value.empty() || std::memcmp(record + kind.offset, kind.value.data(), kind.value.size()) == 0;
}

namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month indexes the table, so callers must first have checked that it is 1 to 12.
int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\0')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  return text;
}

// Accepts an optional sign, digits and at most one dot; blank text or anything else becomes NULL.
// "12.50" gives the real 12.5, "0042" the integer 42.
Value ParseNumber(std::string_view bytes) {
  std::string_view text = Trim(bytes);
  if (text.empty()) return {};
  std::string_view digits = text;
  if (digits.front() == '-' || digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return {};
  size_t dot = digits.find('.');
  for (size_t i = 0; i < digits.size(); ++i)
    if (i != dot && (digits[i] < '0' || digits[i] > '9')) return {};
  if (dot != std::string_view::npos) {
    if (digits.size() == 1) return {};
    return std::strtod(std::string(text).c_str(), nullptr);
  }
  int64_t value = 0;
  // from_chars takes a minus but no plus, so a plus is stepped over. An integer beyond 64 bits
  // reports an error and becomes NULL, not a clipped number.
  const char* first = text.data() + (text.front() == '+' ? 1 : 0);
  auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return {};
  return value;
}

// The shortest decimal text of a number; empty for a value that is none.
std::string NumberText(const Value& value) {
  if (const auto* i = std::get_if<int64_t>(&value)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&value)) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.6f", *d);
    // Six decimals are printed, so trimming zeros stops at the dot at the latest: 100.0 goes from
    // "100.000000" to "100." and then "100".
    std::string digits = buffer;
    while (digits.back() == '0') digits.pop_back();
    if (digits.back() == '.') digits.pop_back();
    return digits;
  }
  if (const auto* s = std::get_if<std::string>(&value)) return NumberText(ParseNumber(*s));
  return {};
}

// The result has exactly the field's length, which PatchValue relies on when it copies. In four
// bytes -5 becomes "-005", or "  -5" where the field held a blank-padded number; an all-blank
// field gets zeros.
std::string FormatNumber(const Value& value, std::string_view current, int length) {
  std::string digits = NumberText(value);
  if (digits.empty()) return std::string(static_cast<size_t>(length), ' ');
  if (digits.size() > static_cast<size_t>(length)) return std::string(current);  // does not fit: keep
  // A field that holds a blank-padded number keeps that form; zero padding otherwise.
  bool blank_padded = !current.empty() && current.front() == ' ' && !Trim(current).empty();
  std::string pad(static_cast<size_t>(length) - digits.size(), blank_padded ? ' ' : '0');
  if (!blank_padded && digits.front() == '-') return "-" + pad + digits.substr(1);
  return pad + digits;
}

std::string ValueText(const Value& value) {
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  if (const auto* i = std::get_if<int64_t>(&value)) return std::to_string(*i);
  if (std::holds_alternative<double>(value)) return NumberText(value);
  if (const auto* date = std::get_if<Date>(&value)) return date->iso;
  return {};
}

}  // namespace

std::optional<std::string> RawDateToIso(const unsigned char* raw) {
  int century = raw[0], year_of_century = raw[1], month = raw[2], day = raw[3];
  // Century and year are separate binary bytes: 20, 24, 2, 29 is 2024-02-29. Four NULs fail at the
  // month, so an empty date reads as none.
  if (year_of_century > 99 || month < 1 || month > 12 || day < 1) return std::nullopt;
  int year = century * 100 + year_of_century;
  if (year < 1 || day > DaysInMonth(year, month)) return std::nullopt;
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return std::string(text);
}

bool IsoToRawDate(std::string_view iso, unsigned char* raw) {
  if (iso.size() < 10 || iso[4] != '-' || iso[7] != '-') return false;
  int year = 0, month = 0, day = 0;
  if (std::from_chars(iso.data(), iso.data() + 4, year).ptr != iso.data() + 4 ||
      std::from_chars(iso.data() + 5, iso.data() + 7, month).ptr != iso.data() + 7 ||
      std::from_chars(iso.data() + 8, iso.data() + 10, day).ptr != iso.data() + 10)
    return false;
  // The month is tested before DaysInMonth uses it. Nothing is written to raw until every check
  // has passed, so a failed call leaves it unchanged.
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
  raw[0] = static_cast<unsigned char>(year / 100);
  raw[1] = static_cast<unsigned char>(year % 100);
  raw[2] = static_cast<unsigned char>(month);
  raw[3] = static_cast<unsigned char>(day);
  return true;
}

Value DeriveValue(const char* record, const ColumnLayout& column, int element) {
  if (!KindMatches(record, column.kind)) return {};
  const char* bytes = record + column.offset + element * column.length;
  std::string_view field(bytes, static_cast<size_t>(column.length));
  switch (column.type) {
    case FieldType::Text: {
      // Text ends at its first NUL, or runs the full width without one. Only trailing blanks go,
      // so a blank field is empty text, not NULL.
      field = field.substr(0, std::min(field.size(), field.find('\0')));
      while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
      return std::string(field);
    }
    case FieldType::Number:
      return ParseNumber(field);
    case FieldType::Date: {
      if (column.length < 4) return {};
      auto iso = RawDateToIso(reinterpret_cast<const unsigned char*>(bytes));
      if (!iso) return {};
      return Date{*iso};
    }
  }
  return {};
}

void PatchValue(char* record, const ColumnLayout& column, int element, const Value& value) {
  if (!KindMatches(record, column.kind)) return;
  char* bytes = record + column.offset + element * column.length;
  const auto length = static_cast<size_t>(column.length);
  switch (column.type) {
    case FieldType::Text: {
      std::string text = ValueText(value);
      // Cuts a value that is too long and pads a short one; NULL arrives as empty text and blanks
      // the field.
      text.resize(length, ' ');
      std::memcpy(bytes, text.data(), length);
      return;
    }
    case FieldType::Number: {
      std::string text = FormatNumber(value, std::string_view(bytes, length), column.length);
      std::memcpy(bytes, text.data(), length);
      return;
    }
    case FieldType::Date: {
      if (length < 4) return;
      unsigned char raw[4] = {0, 0, 0, 0};
      // A value that is no date stores four NULs, which read back as NULL; field bytes past the
      // fourth are left alone.
      if (!IsoToRawDate(ValueText(value), raw)) std::memset(raw, 0, sizeof raw);
      std::memcpy(bytes, raw, sizeof raw);
      return;
    }
  }
}

}  // namespace brev::recordio
