// The Imploded method of ZIP members: a sliding dictionary of 4 or 8 KB
// whose literals, match lengths and distances are coded with Shannon-Fano
// trees stored as run-length lists of bit lengths at the start of the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace brev::engine {

struct ExplodeOptions {
  bool large_dictionary = false;  // 8 KB (7 raw low distance bits) instead of 4 KB (6)
  bool literal_tree = false;      // literals coded by a tree, minimum match 3; else raw bytes, minimum 2
};

// Fills the buffer with the next compressed bytes; 0 once the input is spent
// or unreadable.
using CompressedInput = std::function<std::size_t(std::uint8_t*, std::size_t)>;
using DecodedOutput = std::function<std::int32_t(const std::uint8_t*, std::size_t)>;

// Decodes `uncompressed_size` bytes, handing them to `write` a window of
// 32,768 bytes at a time (and the rest at the end); a Zip_Result: 0, -3 the
// input ended first, -4 a tree or code is invalid, -5 aborted, or what
// `write` gave.
std::int32_t Explode(const CompressedInput& read, std::int64_t uncompressed_size, ExplodeOptions options,
                     const DecodedOutput& write, const std::function<bool()>& aborted);

}  // namespace brev::engine
