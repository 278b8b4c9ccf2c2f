/*
 * Turns program text into the forms a database accepts: connection strings, quoted or hexadecimal
 * SQL literals, and text decoded back from hexadecimal. The literal functions first pad the
 * caller's own string in place and then encode it, in a form that depends on whether the engine is
 * "S". Lengths are held to 32,767 characters, and longer text throws.
 */
#include "core/sql_literals.h"

#include <limits>
#include <stdexcept>

#include "core/session.h"
#include "core/texts.h"
#include "dapple/dapple.h"

namespace brev::core {
namespace {

constexpr const char* kDatabaseUser = "brevant";
constexpr const char* kDataSource = "xewcpbd7";

void CheckLength(const std::string& text) {
  if (text.size() > static_cast<size_t>(std::numeric_limits<int16_t>::max()))
    throw std::overflow_error("text longer than 32,767 characters");
}

// Replaces the caller's text by its padded form when a width is given.
void PadInPlace(std::string& text, int16_t width) {
  CheckLength(text);
  if (width != 0) text = PadToWidth(text, width);
}

// Gives two upper-case digits per byte. With keep_percent a '%' passes through unencoded, so "A%"
// becomes "41%" rather than "4125".
std::string HexDigits(std::string_view text, bool keep_percent) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 2);
  for (const char c : text) {
    if (c == '%' && keep_percent) {
      out += '%';
      continue;
    }
    // Without the unsigned cast, bytes from 0x80 up could be negative and index outside kDigits.
    const auto byte = static_cast<unsigned char>(c);
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  throw std::invalid_argument("not a hexadecimal digit in a hexadecimal text");
}

}  // namespace

// Braces a value that holds a delimiter or has a blank at either end, doubling closing braces:
// a;b} becomes {a;b}}}.
std::string ConnectionStringValue(const std::string& value) {
  const bool plain = value.find_first_of(";{}=\"'") == std::string::npos &&
                     (value.empty() || (value.front() != ' ' && value.back() != ' '));
  if (plain) return value;
  std::string quoted = "{";
  for (const char c : value) {
    quoted += c;
    if (c == '}') quoted += '}';
  }
  return quoted + "}";
}

// A positive copyp result means the settings record was read; otherwise the fallback decides, and
// it may give no password.
std::optional<std::string> DatabasePassword() {
  const std::string settings = GetProgramPath() + "data";
  char record[dapple::kRecordSize] = {};
  if (copyp(0, settings.c_str(), record, dapple::kModeReadSettings) > 0)
    return Trim(std::string_view(record + dapple::kPasswordOffset, dapple::kPasswordLength));
  return dapple::FallbackPassword(settings);
}

// A missing password and any exception both yield an empty string, so callers cannot tell them
// apart.
std::string BuildConnectionString() {
  try {
    const std::optional<std::string> password = DatabasePassword();
    if (!password) return {};
    if (GetDbEngine() == "S") {
      return std::string("Provider=MSDASQL.1;Persist Security Info=False;User ID=") + kDatabaseUser +
             ";Password=" + ConnectionStringValue(*password) + ";Data Source=" + kDataSource;
    }
    return std::string("DSN=") + kDataSource + ";UID=" + kDatabaseUser + ";PWD=" + ConnectionStringValue(*password);
  } catch (...) {
    return {};
  }
}

// Only ever lengthens: "abc" at width 5 gains two blanks, while a width of 3 or less returns it
// unchanged.
std::string PadToWidth(const std::string& text, int16_t width) {
  CheckLength(text);
  const int missing = width - static_cast<int>(text.size());
  if (missing <= 0) return text;
  return text + std::string(static_cast<size_t>(missing), ' ');
}

// The caller's text stays padded afterwards: "A" with width 2 becomes "A " and returns "4120".
std::string StrToHex(std::string& text, int16_t width) {
  PadInPlace(text, width);
  return HexDigits(text, true);
}

std::string StrToHexLike(std::string& text, int16_t width) {
  const std::string digits = StrToHex(text, width);
  if (GetDbEngine() == "S") return "0x" + digits + " ";
  return "'" + digits + "' ";
}

std::string SqlLiteral(std::string& text, int16_t width) {
  PadInPlace(text, width);
  // The text is already padded here, so width 0 keeps the next call from padding again.
  if (GetDbEngine() != "S") return StrToHexLike(text, 0);
  std::string literal = "'";
  for (const char c : text) {
    literal += c;
    if (c == '\'') literal += '\'';
  }
  return literal + "' ";
}

// An odd last digit forms a byte of its own, so "414" gives the bytes 0x41 and 0x04. Any other
// character, a kept '%' included, throws.
std::string HexToStr(std::optional<std::string_view> hex) {
  if (!hex) return {};
  if (hex->size() > static_cast<size_t>(std::numeric_limits<int16_t>::max()))
    throw std::overflow_error("text longer than 32,767 characters");
  std::string text;
  text.reserve(hex->size() / 2 + 1);
  for (size_t i = 0; i < hex->size(); i += 2) {
    int code = HexValue((*hex)[i]);
    if (i + 1 < hex->size()) code = code * 16 + HexValue((*hex)[i + 1]);
    text += static_cast<char>(code);
  }
  return text;
}

std::string HexOfEveryByte(std::string_view text) { return HexDigits(text, false); }

}  // namespace brev::core
