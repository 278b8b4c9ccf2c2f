// Little-endian values read from a document's bytes: nothing when the value
// would reach past their end, so a length or offset a file gives can never
// lead a reader outside its data.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace brev::engine {

inline std::optional<std::uint32_t> Byte_At(const std::vector<std::uint8_t>& b, std::uint64_t at) {
  if (at >= b.size()) return std::nullopt;
  return b[at];
}

inline std::optional<std::uint32_t> Word16_At(const std::vector<std::uint8_t>& b, std::uint64_t at) {
  if (at >= b.size() || b.size() - at < 2) return std::nullopt;
  return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8));
}

inline std::optional<std::uint32_t> Word32_At(const std::vector<std::uint8_t>& b, std::uint64_t at) {
  if (at >= b.size() || b.size() - at < 4) return std::nullopt;
  return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16)) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

}  // namespace brev::engine
