// The database files the search forms' code lists and queries read, by their
// record-layer numbers.
#pragma once

namespace brev::wordsearch {

inline constexpr int kAo = 2;
inline constexpr int kCode = 6;
inline constexpr int kConf = 7;
inline constexpr int kDept = 8;

}  // namespace brev::wordsearch
