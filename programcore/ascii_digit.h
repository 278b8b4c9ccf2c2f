// A digit test that reads the character as it is: std::isdigit takes an int
// and is undefined for the negative chars of Windows-1252's upper half.
#pragma once

namespace brev::core {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace brev::core
