/*
 * Searches, cuts and converts byte strings, answering unfit input with a value such as "", -1 or
 * the caller's fallback. Offsets found by the searches can be passed on to Substring, and a
 * cut-out field to TextToIntOr. Field cutting, comparison without case, hex digits and percent
 * decoding are left to viewerlink, so its rules apply here too. Nothing is kept between calls.
 */
#include "text_operations.h"

#include <limits>

#include "plugin_constants.h"
#include "viewerlink/viewer_link.h"

namespace brev::fennick {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }


}  // namespace

std::int32_t TextLength(const std::string& text) { return static_cast<std::int32_t>(text.size()); }

// The pointer leads into the caller's string and is good only while that string lives unchanged.
const char* TextPointer(const std::string& text) { return text.c_str(); }

// A negative count means the rest of the text, and one too large is cut: start 4 and count 10 in
// "abcdef" give "ef".
std::string Substring(const std::string& text, std::int32_t start, std::int32_t count) {
  if (start < 0 || start >= TextLength(text)) return "";
  const std::int32_t left = TextLength(text) - start;
  if (count < 0 || count > left) count = left;
  return text.substr(start, count);
}

std::int32_t FindFirst(const std::string& needle, const std::string& text) {
  if (needle.empty()) return 0;
  const std::size_t at = text.find(needle);
  return at == std::string::npos ? -1 : static_cast<std::int32_t>(at);
}

std::int32_t FindLast(const std::string& needle, const std::string& text) {
  if (needle.empty()) return TextLength(text);
  const std::size_t at = text.rfind(needle);
  return at == std::string::npos ? -1 : static_cast<std::int32_t>(at);
}

bool EqualsIgnoreCase(const std::string& a, const std::string& b) { return viewerlink::EqualsIgnoreCase(a, b); }

std::string FieldAt(std::int32_t index, char separator, const std::string& text) {
  return viewerlink::Text_Field(index, separator, text);
}

// "-" alone has no digits to reject and gives 0, not the fallback. The limit is checked after each
// digit, so the 64-bit value can't overflow however long the text is. It is one higher for
// negatives: "-2147483648" is accepted, "2147483648" is not.
std::int32_t TextToIntOr(const std::string& text, std::int32_t fallback) {
  if (text.empty()) return fallback;
  const bool negative = text[0] == '-';
  std::int64_t value = 0;
  for (std::size_t i = negative ? 1 : 0; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return fallback;
    value = value * 10 + (text[i] - '0');
    // Beyond int32 the number is no number of the link's.
    if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + (negative ? 1 : 0)) return fallback;
  }
  // The sign is applied in 64 bits, because 2147483648 fits int32 only once negated.
  return static_cast<std::int32_t>(negative ? -value : value);
}

std::string IntToText(std::int32_t n) { return std::to_string(n); }

std::string BoolToText(bool b) { return b ? TextTrue : TextFalse; }

std::string ReplaceAllChars(const std::string& text, char from, char to) {
  std::string out = text;
  for (char& c : out)
    if (c == from) c = to;
  return out;
}

std::string SlashesToBackslashes(const std::string& text) { return ReplaceAllChars(text, '/', '\\'); }

// Both characters must be hex digits: '4' and '1' give 4 * 16 + 1 = 65.
unsigned char HexPairValue(char high, char low, unsigned char fallback) {
  const int h = viewerlink::HexDigitValue(high), l = viewerlink::HexDigitValue(low);
  if (h < 0 || l < 0) return fallback;
  return static_cast<unsigned char>(h * 16 + l);
}

std::string PercentDecode(const std::string& text) { return viewerlink::PercentDecode(text); }

}  // namespace brev::fennick
