// Writes through a descriptor a caller already holds (a file made nameless
// or exclusively, whose name is never opened again).
#pragma once

#include <cstddef>

namespace brev::files {

// Writes all `size` bytes at the descriptor's offset, going on after an
// interrupted or short write; false when the descriptor takes no more.
bool WriteAll(int descriptor, const char* data, std::size_t size);

// Appends what `from` holds, from its start, to `to`; false when a read or
// a write fails.
bool CopyAll(int from, int to);

}  // namespace brev::files
