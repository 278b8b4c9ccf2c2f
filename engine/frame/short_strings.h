// Short strings: the engine's texts of at most 255 characters, and the number
// and checksum helpers that go with them. Every result is cut to 255.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace brev::engine {

inline constexpr std::size_t kShortStringMax = 255;

inline std::string_view Cut_Short(std::string_view text) { return text.substr(0, kShortStringMax); }

// The text cut to at most n characters.
inline std::string Cut_To_Length(std::string text, std::size_t n) {
  if (text.size() > n) text.resize(n);
  return text;
}

inline bool Is_Ascii_Letter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

void Append_Char(std::string& text, char c);
void Append_String(std::string& text, std::string_view addition);
std::string Right_Str(std::string_view text, int n);
int Count_Char(std::string_view text, char c);
int Last_Pos(std::string_view text, char c);              // 1-based, 0 when absent
int16_t Short_String_Pos(std::string_view sub, std::string_view text);  // 1 when sub is empty
std::string Trim_Blanks(std::string_view text);
std::string Fit_String(std::string_view text, int n);
std::string Pad_Left(std::string_view text, int n);
std::string Pad_Right(std::string_view text, int n);
std::string Quote_If_Spaces(std::string_view text);
std::string Unquote(std::string_view text);
std::string Count_Phrase(int32_t n, std::string_view noun);
std::string Long_To_Str(int32_t value);
std::string Long_To_Str_Width(int32_t value, int width, bool zero_fill);
// Decimal conversion; error position 0 when the whole text is a number.
void Short_String_To_Long(std::string_view text, int32_t& value, int16_t& error_position);
void Short_String_To_Int(std::string_view text, int16_t& value, int16_t& error_position);
// False and -1066 for an empty or all-blank text.
bool Str_To_Long(std::string_view text, int32_t& value);
bool Is_All_Digits(std::string_view text);
std::string PChar_To_Text(const char* text);
std::string Hex_Byte(uint8_t value);
std::string Hex_Word(uint16_t value);
std::string Hex_Long(uint32_t value);
void Tabs_To_Blanks(std::string& text);
void Compute_Checksum(int32_t& result, const uint8_t* bytes, int16_t length);
std::string Mime_Decode_Text(std::string_view text);

}  // namespace brev::engine
