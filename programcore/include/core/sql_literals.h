// The connection string of the program's SQL connections and the text
// routines that turn a user's text into a literal of the back end's dialect.
//
// The dialect follows DB_ENGINE: "S" quotes texts; every other letter writes
// them as hexadecimal digits of their Windows-1252 bytes, because that back
// end keeps text columns as raw bytes. Both literal forms end with one blank
// so that the next SQL word can follow directly.
//
// Texts are Windows-1252 bytes. A text longer than 32,767 characters raises
// std::overflow_error, as the 16-bit lengths of these routines allow no more.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brev::core {

// The connection string for the records database's SQL tables; empty when the
// installation settings could not be read and no fallback password is set, or
// on any other error. A password that could end its value or add a keyword
// goes in quoted (ConnectionStringValue).
std::string BuildConnectionString();

// The installation's database password: the password field of the
// installation settings record, trimmed; when the record cannot be read, the
// fallback password setting; nullopt when neither can be read.
std::optional<std::string> DatabasePassword();
// A value for a connection string: as it stands when it cannot end the value
// or add a keyword, else in braces with closing braces doubled.
std::string ConnectionStringValue(const std::string& value);

// `text` followed by blanks up to `width` characters; never cut.
std::string PadToWidth(const std::string& text, int16_t width);
// Two upper-case hexadecimal digits per character, "%" kept as it is. With a
// width other than 0 the caller's text is padded first (and stays padded).
std::string StrToHex(std::string& text, int16_t width);
// Two upper-case hexadecimal digits for every character, "%" included: a
// value bound to HEXTORAW(?) that matches the text exactly.
std::string HexOfEveryByte(std::string_view text);
// The hexadecimal literal of the dialect: "0x" + digits + " " for "S",
// "'" + digits + "' " otherwise ("%" stays, making it a LIKE pattern).
std::string StrToHexLike(std::string& text, int16_t width);
// The text literal of the dialect: "'" + text with quotes doubled + "' " for
// "S", the hexadecimal literal otherwise. "%" and "_" are kept: callers pass
// LIKE patterns through it.
std::string SqlLiteral(std::string& text, int16_t width);
// The text whose characters the digits give, two digits a character (a last
// single digit is a character of its own). A null value (an empty column)
// gives the empty text; a character that is not a hexadecimal digit raises
// std::invalid_argument.
std::string HexToStr(std::optional<std::string_view> hex);

}  // namespace brev::core
