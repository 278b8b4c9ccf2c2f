// Hexadecimal texts of Windows-1252 bytes, shared by the back ends' functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brev::ado {

int HexDigitValue(char c);                                   // -1 for no hexadecimal digit
std::string HexOf(std::string_view bytes);                    // upper-case digits
std::optional<std::string> TextOfHex(std::string_view hex);  // nullopt: odd length or no hex
// A non-negative whole number as zero-padded digits of at least `width`.
std::string ZeroPadded(int64_t value, int width);

}  // namespace brev::ado
