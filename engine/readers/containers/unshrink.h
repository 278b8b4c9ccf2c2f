// The Shrunk method of ZIP members: dynamic LZW with codes of 9 to 13 bits,
// code 256 followed by 1 widening the codes and followed by 2 freeing the
// leaf codes.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace brev::engine {

// Decodes `compressed` (bits least significant first), handing the output to
// `write` in pieces; a Zip_Result (0, -4 bad data, -5 aborted, or what write gave).
std::int32_t Unshrink(const std::vector<std::uint8_t>& compressed,
                      const std::function<std::int32_t(const std::uint8_t*, std::size_t)>& write,
                      const std::function<bool()>& aborted);

}  // namespace brev::engine
