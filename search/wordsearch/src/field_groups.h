// The field groups of the word index that the search forms' lines search.
#pragma once

#include <cstdint>

namespace brev::wordsearch {

inline constexpr int16_t kFolderGroup = 0;    // file folder titles
inline constexpr int16_t kAbstractGroup = 1;  // document abstracts
inline constexpr int16_t kAuthorGroup = 2;    // document authors
inline constexpr int16_t kBoxGroup = 3;       // box descriptions

}  // namespace brev::wordsearch
