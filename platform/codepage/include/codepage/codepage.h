// Conversions between the 8-bit texts of the programs (Windows-1252), the
// OEM code page 437 of older data, and UTF-8 (used only at the Qt boundary
// and for file names on disk).
//
// Cp1252 <-> UTF-8 is lossless for every byte: the five bytes that 1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) travel as the C1 controls of the same
// number and come back unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brev::codepage {

std::string Cp1252ToUtf8(std::string_view text);
// Characters without a 1252 form, and bytes that are not valid UTF-8, become '?'.
std::string Utf8ToCp1252(std::string_view text);
// A text in the named character set (as MIME and HTML name them) in UTF-8;
// none when the set is unknown or the text is not in it.
std::optional<std::string> CharsetToUtf8(std::string_view text, const std::string& charset);

// OEM 437 <-> 1252, byte for byte. Bytes below 0x80 are the same in both
// pages. 437's box-drawing lines become "-" or the broken bar (0xA6) and its
// corners and junctions "+"; any other character that the other page lacks
// becomes '?'.
char OemToAnsi(char oem);
char AnsiToOem(char ansi);
std::string OemToAnsi(std::string_view oem);
std::string AnsiToOem(std::string_view ansi);

// Case mapping of 1252 letters (accented letters included; bytes without a
// case partner, such as 0xDF and 0xB5, stay as they are).
char ToUpper1252(char c);
char ToLower1252(char c);
std::string ToUpper1252(std::string_view text);
std::string ToLower1252(std::string_view text);
// Comparison without case, as the system compares names and keys.
bool EqualsNoCase1252(std::string_view a, std::string_view b);

}  // namespace brev::codepage
