// The width of the code before its description in the code and record
// category lists.
#pragma once

namespace brev::wordsearch {

inline constexpr int kCodeColumn = 15;

}  // namespace brev::wordsearch
