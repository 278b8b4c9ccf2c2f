// The engine-wide character case rule. Below 128 the ASCII rule; above, one
// of three tables chosen by the index's language and the ANSI code page:
// table A (the instance's upper-case table), table B (Windows-1252 upper case
// without diacritics) and table C (Windows-1250 upper case without diacritics).
#pragma once

#include <cstdint>

namespace brev::engine {

uint8_t Upper_Case_Char(uint8_t c);
// The ANSI upper case of the code page (table A above 127), whatever the language.
uint8_t Ansi_Upper_Char(uint8_t c);
// The Windows-1252 lower case, whatever the language and code page. Unlike
// the built-in upper case, it pairs 142 with 158 (Ž and ž).
uint8_t Lower_Case_Char(uint8_t c);

}  // namespace brev::engine
