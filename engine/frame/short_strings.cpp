/*
 * Formats, trims, searches, parses and decodes text for strings of at most kShortStringMax
 * characters. The padding, trimming and phrase builders pass their result through Short, which
 * cuts the excess, while the two append functions refuse what would not fit. Searches and
 * conversion errors count positions from 1, so 0 is free to mean not found or no error.
 * Short_String_To_Int and Str_To_Long both rest on Short_String_To_Long. The functions share no
 * mutable state and can be called in any order.
 */
#include "engine/frame/short_strings.h"

#include <algorithm>

namespace brev::engine {

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";

std::string Short(std::string text) {
  if (text.size() > kShortStringMax) text.resize(kShortStringMax);
  return text;
}
}  // namespace

void Append_Char(std::string& text, char c) {
  if (text.size() < kShortStringMax) text.push_back(c);
}

// An addition goes in whole or not at all; unlike Short, this never leaves a cut piece at the end.
void Append_String(std::string& text, std::string_view addition) {
  if (text.size() + addition.size() <= kShortStringMax) text.append(addition);
}

std::string Right_Str(std::string_view text, int n) {
  if (n <= 0) return {};
  const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(n), text.size());
  return Short(std::string(text.substr(text.size() - take)));
}

int Count_Char(std::string_view text, char c) {
  int count = 0;
  for (char ch : text) count += ch == c;
  return count;
}

int Last_Pos(std::string_view text, char c) {
  const std::size_t at = text.rfind(c);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

// An empty `sub` counts as found at position 1, even in empty text.
int16_t Short_String_Pos(std::string_view sub, std::string_view text) {
  if (sub.empty()) return 1;
  const std::size_t at = text.find(sub);
  return at == std::string_view::npos ? 0 : static_cast<int16_t>(at + 1);
}

std::string Trim_Blanks(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  std::size_t start = 0;
  while (start < end && text[start] == ' ') ++start;
  return Short(std::string(text.substr(start, end - start)));
}

// Cuts to n characters before trimming, so leading blanks use up part of the width: "  abcd" with
// n = 4 becomes "  ab", then "ab", then "ab" and two blanks.
std::string Fit_String(std::string_view text, int n) {
  if (n < 0) n = 0;
  std::string out = Trim_Blanks(text.substr(0, static_cast<std::size_t>(n)));
  out.resize(static_cast<std::size_t>(n), ' ');
  return Short(out);
}

// Text already longer than n keeps its full length here, whereas Pad_Right cuts it to n.
std::string Pad_Left(std::string_view text, int n) {
  std::string out(text);
  if (n > 0 && out.size() < static_cast<std::size_t>(n)) out.insert(0, static_cast<std::size_t>(n) - out.size(), ' ');
  return Short(out);
}

std::string Pad_Right(std::string_view text, int n) {
  std::string out(text);
  if (n < 0) n = 0;
  out.resize(static_cast<std::size_t>(n), ' ');
  return Short(out);
}

std::string Quote_If_Spaces(std::string_view text) {
  if (text.find(' ') == std::string_view::npos) return Short(std::string(text));
  return Short("\"" + std::string(text) + "\"");
}

// The length test leaves a bare pair of quotes as it stands; at least one character must lie
// between them.
std::string Unquote(std::string_view text) {
  if (text.size() > 2 && text.front() == '"' && text.back() == '"') {
    return std::string(text.substr(1, text.size() - 2));
  }
  return std::string(text);
}

// `noun` is passed in the plural, since a count of 1 drops its last letter: "files" gives "No
// files", "1 file", "2 files".
std::string Count_Phrase(int32_t n, std::string_view noun) {
  std::string out = (n == 0 ? std::string("No") : Long_To_Str(n)) + " " + std::string(noun);
  if (n == 1 && !out.empty()) out.pop_back();
  return Short(out);
}

std::string Long_To_Str(int32_t value) { return std::to_string(value); }

std::string Long_To_Str_Width(int32_t value, int width, bool zero_fill) {
  std::string out = Pad_Left(std::to_string(value), width);
  if (zero_fill) {
    for (char& c : out) {
      if (c == ' ') c = '0';
    }
  }
  return out;
}

void Short_String_To_Long(std::string_view text, int32_t& value, int16_t& error_position) {
  // Leading blanks and one sign are allowed; any other character stops the
  // conversion at its position.
  value = 0;
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::size_t digits_start = i;
  int64_t acc = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') break;
    acc = acc * 10 + (c - '0');
    // Stopping as soon as the 32-bit range is passed keeps `acc` far from overflowing, however
    // many digits follow.
    if (acc > 2147483648LL) break;
  }
  // 2147483648 is accepted only after a minus sign, and a sign without digits fails.
  if (i == text.size() && i > digits_start && (negative ? acc <= 2147483648LL : acc <= 2147483647LL)) {
    value = static_cast<int32_t>(negative ? -acc : acc);
    error_position = 0;
    return;
  }
  // "12x" stops at index 2 and reports 3; a lone "-" runs off the end and reports 2.
  error_position = static_cast<int16_t>(i < text.size() ? i + 1 : text.size() + 1);
  if (text.empty()) error_position = 1;
}

void Short_String_To_Int(std::string_view text, int16_t& value, int16_t& error_position) {
  int32_t wide = 0;
  Short_String_To_Long(text, wide, error_position);
  // A number that parses but exceeds 16 bits reports its last character: "40000" gives 5 and a
  // value of 0.
  if (error_position == 0 && (wide < -32768 || wide > 32767)) error_position = static_cast<int16_t>(text.size());
  value = error_position == 0 ? static_cast<int16_t>(wide) : 0;
}

// Blank text leaves -1066 in `value`, while malformed text leaves 0; both return false. Trimming
// matters because the conversion rejects trailing blanks.
bool Str_To_Long(std::string_view text, int32_t& value) {
  const std::string trimmed = Trim_Blanks(text.substr(0, 20));
  if (trimmed.empty()) {
    value = -1066;
    return false;
  }
  int16_t error_position = 0;
  Short_String_To_Long(trimmed, value, error_position);
  return error_position == 0;
}

// Empty text returns true, so callers that need a digit must test for that themselves.
bool Is_All_Digits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The limit also bounds the read when no terminator comes within kShortStringMax characters.
std::string PChar_To_Text(const char* text) {
  if (text == nullptr) return {};
  std::string out;
  for (std::size_t i = 0; i < kShortStringMax && text[i] != '\0'; ++i) out.push_back(text[i]);
  return out;
}

std::string Hex_Byte(uint8_t value) { return {kHexDigits[value >> 4], kHexDigits[value & 15]}; }
std::string Hex_Word(uint16_t value) {
  return Hex_Byte(static_cast<uint8_t>(value >> 8)) + Hex_Byte(static_cast<uint8_t>(value));
}
std::string Hex_Long(uint32_t value) {
  return Hex_Word(static_cast<uint16_t>(value >> 16)) + Hex_Word(static_cast<uint16_t>(value));
}

void Tabs_To_Blanks(std::string& text) {
  for (char& c : text) {
    if (c == '\t') c = ' ';
  }
}

void Compute_Checksum(int32_t& result, const uint8_t* bytes, int16_t length) {
  uint32_t sum = 0;
  // The shifts run 4, 8, 12, 16, 20, 0 and repeat, so the order of bytes counts: 1, 2 gives 16 +
  // 512 = 528. The unsigned sum wraps on overflow.
  for (int i = 1; i <= length; ++i) sum += static_cast<uint32_t>(bytes[i - 1]) << (4 * (i % 6));
  result = static_cast<int32_t>(sum);
}

std::string Mime_Decode_Text(std::string_view text) {
  auto value_of = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    if (c == '=') break;
    const int v = value_of(c);
    if (v < 0) continue;  // line breaks and blanks between groups
    // `count` is the number of low bits not yet written; older bits shift out of the top unused.
    // "TW" gives 19 and 22, so bits = 1238 and count = 12; 1238 >> 4 is 77, "M", with 4 bits kept
    // for the next byte.
    bits = (bits << 6) | static_cast<uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  return Short(out);
}

}  // namespace brev::engine
