// The database files the detail windows' tests write and read, by their
// record-layer numbers.
#pragma once

namespace brev::details {

inline constexpr int kAo = 2;
inline constexpr int kAud = 3;
inline constexpr int kConf = 7;
inline constexpr int kDocs = 10;
inline constexpr int kFile = 13;
inline constexpr int kSndr = 22;
inline constexpr int kBox = 34;
inline constexpr int kSpce = 37;
inline constexpr int kCont = 38;
inline constexpr int kBxct = 41;
inline constexpr int kUcfg = 43;
inline constexpr int kExt = 74;

}  // namespace brev::details
