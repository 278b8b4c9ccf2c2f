/*
 * Converts between bytes and their two-digit hexadecimal text, and pads numbers with zeros.
 */
#include "hex_text.h"

#include <string>

namespace brev::ado {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string HexOf(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    // Where char is signed, a byte from 0x80 up would be negative and index outside the digit
    // table.
    const auto byte = static_cast<unsigned char>(c);
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
  }
  return out;
}

std::optional<std::string> TextOfHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexDigitValue(hex[i]), low = HexDigitValue(hex[i + 1]);
    // One bad digit fails the whole text; no partial result is returned.
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
  }
  return out;
}

std::string ZeroPadded(int64_t value, int width) {
  std::string digits = std::to_string(value);
  // This return also keeps the subtraction below from wrapping. With width 5, 42 becomes 00042,
  // and -42 stays as it is.
  if (value < 0 || static_cast<int>(digits.size()) >= width) return digits;
  return std::string(static_cast<size_t>(width) - digits.size(), '0') + digits;
}

}  // namespace brev::ado
