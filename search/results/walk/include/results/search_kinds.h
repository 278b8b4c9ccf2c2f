// The value core::SearchKind holds while the global search and its results
// are on screen; the restriction checks and the list windows read it.
#pragma once

#include <cstdint>

namespace brev::results {

inline constexpr int16_t kGlobalSearch = 6;

}  // namespace brev::results
