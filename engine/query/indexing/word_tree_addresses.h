// The 32-bit Page_Store addresses a run's word tree links by (a node's
// children and references, a reference's next), read and written in the
// machine's byte order as the tree holds them (see indexing_run.h).
#pragma once

#include <cstdint>
#include <cstring>

namespace brev::engine {

inline std::uint32_t Tree_Address_At(const std::uint8_t* p) {
  std::uint32_t v = 0;
  std::memcpy(&v, p, 4);
  return v;
}

inline void Set_Tree_Address_At(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

}  // namespace brev::engine
