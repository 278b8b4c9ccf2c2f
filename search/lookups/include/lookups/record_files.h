// The database files the lookup lists read, by their record-layer numbers.
#pragma once

namespace brev::lookups {

inline constexpr int kCode = 6;
inline constexpr int kDocs = 10;
inline constexpr int kFile = 13;
inline constexpr int kKwth = 14;
inline constexpr int kBox = 34;
inline constexpr int kSpce = 37;
inline constexpr int kCont = 38;
inline constexpr int kKrel = 53;

}  // namespace brev::lookups
