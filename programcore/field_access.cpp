/*
 * Moves values between the fixed-length records held in the file control blocks and typed values,
 * guided by a field descriptor. A read slices the field's bytes out of the record and converts
 * them by type; a write turns the value into text and lays it over the same bytes. Both sides work
 * on the record in place, so a write shows in the next read of that field. The readers for text,
 * numbers and dates share one set of conversions.
 */
#include "core/field_access.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "core/fcb_table.h"
#include "core/raw_date.h"
#include "core/texts.h"

namespace brev::core {

namespace {

// Elements lie back to back: with offset 10 and length 5, element 2 starts at byte 20. The view
// points into the live record, so a later write changes what it shows.
std::string_view FieldBytes(const FieldDescriptor& field, int element = 0) {
  const char* record = Fcb(layouts::RecordFileNumbered(field.file_number)).record;
  return {record + field.offset + element * field.length, static_cast<size_t>(field.length)};
}

// Text longer than the field loses its right end and shorter text is filled up with blanks, so old
// bytes never remain and the neighbouring field stays untouched.
void WriteField(const FieldDescriptor& field, int element, std::string_view text) {
  char* target = Fcb(layouts::RecordFileNumbered(field.file_number)).record + field.offset + element * field.length;
  const size_t length = static_cast<size_t>(field.length);
  const size_t copied = std::min(text.size(), length);
  std::copy_n(text.data(), copied, target);
  std::fill(target + copied, target + length, ' ');
}

bool IsBlankChar(char c) { return c == ' ' || c == '\t'; }

// A decimal number with blanks around it and an optional sign and fraction.
std::optional<double> ParseNumber(std::string_view text) {
  while (!text.empty() && IsBlankChar(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlankChar(text.back())) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  size_t i = 0;
  if (text[i] == '+' || text[i] == '-') ++i;
  // Counts digits on both sides of the point, so "5." and ".5" are numbers while "-" and "." are
  // not.
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  // Anything left over after the number, as in "12A" or "1 2", makes the whole text no number.
  if (digits == 0 || i != text.size()) return std::nullopt;
  // strtod needs a terminating NUL, which a view into a record lacks, hence the copy.
  return std::strtod(std::string(text).c_str(), nullptr);
}

// The number rule of reads: the nearest whole number, 0 for no number, and an
// overflow error beyond the 32-bit range.
int32_t ReadNumber(std::string_view bytes) {
  const std::optional<double> number = ParseNumber(bytes);
  if (!number) return 0;
  // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
  const double rounded = std::nearbyint(*number);
  // The range is tested while the number is still a double, because casting one that doesn't fit
  // is undefined.
  if (rounded < std::numeric_limits<int32_t>::min() || rounded > std::numeric_limits<int32_t>::max())
    throw std::overflow_error("number field beyond the 32-bit range: " + std::string(bytes));
  return static_cast<int32_t>(rounded);
}

// A number in a picture of `length` zero digits ("000042"). A minus sign takes
// the first place, so that a negative number that fits reads back as itself
// ("-007" in 4 places). A text that is no number is written as it stands.
std::string NumberPicture(const FieldValue& value, int length) {
  std::optional<long long> number;
  if (const auto* n = std::get_if<int32_t>(&value)) number = *n;
  if (const auto* text = std::get_if<std::string>(&value)) {
    // Here halves go away from zero, so the text "2.5" is written as 3.
    if (auto parsed = ParseNumber(*text)) number = std::llround(*parsed);
    else return *text;
  }
  // A date is written as its short date text, and an empty value as no text, which WriteField
  // turns into blanks.
  if (!number) return ValueText(value);
  return ZeroPadded(*number, length);
}

// A text field's value: its bytes without trailing blanks, then without NULs
// (blanks in front of trailing NULs stay).
std::string TextOfBytes(std::string_view bytes) {
  std::string text(TrimTrailingBlanks(bytes));
  StripNuls(text);
  return text;
}

}  // namespace

std::string ValueText(const FieldValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* number = std::get_if<int32_t>(&value)) return std::to_string(*number);
  if (const auto* date = std::get_if<Date>(&value)) return FormatShortDate(*date);
  return {};
}

void StripNuls(std::string& text) { std::erase(text, '\0'); }

void GetField(const FieldDescriptor& field, FieldValue& value) {
  CheckFieldDescriptor(field);
  const std::string_view bytes = FieldBytes(field);
  switch (field.type) {
    case kFieldDate:
      value = RawDateToDate(bytes);
      break;
    case kFieldNumber:
      value = ReadNumber(bytes);
      break;
    case kFieldText:
      value = TextOfBytes(bytes);
      break;
    // For any other type the caller's value stays as it was.
    default:
      break;
  }
}

void SetField(const FieldDescriptor& field, const FieldValue& value) {
  CheckFieldDescriptor(field);
  std::string text;
  switch (field.type) {
    case kFieldDate: {
      FieldValue copy = value;  // the conversion may rewrite its argument
      text = DateToRawDate(copy);
      break;
    }
    case kFieldNumber:
      text = NumberPicture(value, field.length);
      break;
    default:
      text = ValueText(value);
      break;
  }
  WriteField(field, 0, text);
}

void GetField(const FieldDescriptor& field, std::string& text) {
  // Starting from the caller's text keeps it unchanged when GetField has no case for the field's
  // type.
  FieldValue value = text;
  GetField(field, value);
  text = ValueText(value);
}

void GetField(const FieldDescriptor& field, int32_t& number) {
  FieldValue value = number;
  GetField(field, value);
  // A text field is read by the same number rule, so "12" gives 12 and "ABC" gives 0; a date value
  // throws.
  if (const auto* n = std::get_if<int32_t>(&value)) number = *n;
  else if (const auto* text = std::get_if<std::string>(&value)) number = ReadNumber(*text);
  else throw std::invalid_argument("a date field read into a number");
}

std::string FieldText(const FieldDescriptor& field) {
  if (field.type == kFieldText) {
    // The text itself, without a value to hold it on the way.
    CheckFieldDescriptor(field);
    return TextOfBytes(FieldBytes(field));
  }
  std::string text;
  GetField(field, text);
  return text;
}

FieldValue FieldDate(const FieldDescriptor& field) {
  // The same bytes are first read as text through a retyped copy. A field of nothing but blanks or
  // NULs then yields a single blank instead of going through the date conversion.
  FieldDescriptor bytes = field;
  bytes.type = kFieldText;
  if (FieldText(bytes).empty()) return std::string(" ");
  FieldValue value;
  GetField(field, value);
  return value;
}

int32_t FieldNumber(const FieldDescriptor& field) {
  int32_t number = 0;
  GetField(field, number);
  return number;
}

void GetFieldArray(const FieldDescriptor& field, std::vector<FieldValue>& values) {
  // A negative repeat count would become a huge size when cast, so it counts as 0 and the result
  // is empty.
  values.assign(static_cast<size_t>(std::max<int16_t>(field.repeat_count, 0)), FieldValue{});
  for (int i = 0; i < field.repeat_count; ++i) {
    const std::string_view bytes = FieldBytes(field, i);
    if (field.type == kFieldNumber) {
      values[i] = ReadNumber(bytes);
      continue;
    }
    const size_t n = bytes.size();
    // Exactly one trailing blank is kept, two or more are all trimmed: "AB " stays whole, "AB  "
    // becomes "AB".
    const bool keep_one_blank = n >= 2 && bytes[n - 1] == ' ' && bytes[n - 2] != ' ';
    values[i] = std::string(keep_one_blank ? bytes : TrimTrailingBlanks(bytes));
  }
}

void SetFieldArray(const FieldDescriptor& field, const std::vector<FieldValue>& values) {
  // Checked before the first write, so a short array leaves the record unchanged; surplus elements
  // are ignored.
  if (values.size() < static_cast<size_t>(std::max<int16_t>(field.repeat_count, 0)))
    throw std::out_of_range("array holds fewer elements than the field repeats");
  for (int i = 0; i < field.repeat_count; ++i) {
    const std::string text = field.type == kFieldNumber ? NumberPicture(values[i], field.length) : ValueText(values[i]);
    WriteField(field, i, text);
  }
}

}  // namespace brev::core
