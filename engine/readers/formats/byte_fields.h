// Fixed-width numbers read from a document's bytes at a given offset; the
// caller has checked that the bytes are there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brev::engine {

inline std::uint32_t Little16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8);
}

inline std::uint32_t Little32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return Little16(b, at) | Little16(b, at + 2) << 16;
}

inline std::uint32_t Big32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) << 24 | static_cast<std::uint32_t>(b[at + 1]) << 16 |
         static_cast<std::uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

}  // namespace brev::engine
