// The small text operations the request handlers take requests apart with.
// Texts are 8-bit byte strings; indexes count bytes from 0; "ignoring case"
// folds only a-z onto A-Z. A byte outside ASCII is never a digit, a letter
// or a hex digit here.
#pragma once

#include <cstdint>
#include <string>

namespace brev::fennick {

std::int32_t TextLength(const std::string& text);
const char* TextPointer(const std::string& text);
std::string Substring(const std::string& text, std::int32_t start, std::int32_t count);
std::int32_t FindFirst(const std::string& needle, const std::string& text);
std::int32_t FindLast(const std::string& needle, const std::string& text);
bool EqualsIgnoreCase(const std::string& a, const std::string& b);
// Field `index` (from 0) of the text cut at every separator; "" beyond the last.
std::string FieldAt(std::int32_t index, char separator, const std::string& text);
// An optional "-" then digits only, within int32; anything else the fallback.
std::int32_t TextToIntOr(const std::string& text, std::int32_t fallback);
std::string IntToText(std::int32_t n);
std::string BoolToText(bool b);
std::string ReplaceAllChars(const std::string& text, char from, char to);
std::string SlashesToBackslashes(const std::string& text);
unsigned char HexPairValue(char high, char low, unsigned char fallback);
std::string PercentDecode(const std::string& text);

}  // namespace brev::fennick
