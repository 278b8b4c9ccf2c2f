// One token of a search line or of a record's text.
#pragma once

#include <cstdint>

namespace brev::indexlib {

enum TokenKind : int32_t {
  kTokenWord = 1,    // letters only
  kTokenCode = 2,    // a number or code: digits, letters, '.' and '/'
  kTokenPrefix = 4,  // a word or code followed by '*'
  kTokenAll = 8,     // "*ALL": every record
  kTokenEnd = 16,    // end of the text
};

enum TokenClass : int16_t { kClassOrdinary = 0, kClassIgnorable = 1, kClassImportant = 2 };

inline constexpr int kTokenTextMax = 60;

struct SearchToken {
  int32_t kind = kTokenEnd;
  int16_t cls = kClassOrdinary;
  int16_t important = 0;
  char text[kTokenTextMax + 1] = "";
};

}  // namespace brev::indexlib
