// The whole of an open document source as bytes, for readers that render a
// document at open. Only what the source holds is allocated.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/readers/frame/reader_state.h"

namespace brev::engine {

// Every byte of the reader's current source (stream or file) from its start.
std::vector<std::uint8_t> Read_Whole_Source(ReaderState& r);

// Every byte of a stream of the open document's storage (its sub-storage
// for a container member); nothing when it has no such stream.
std::optional<std::vector<std::uint8_t>> Read_Storage_Stream(const ReaderState& r, const char* name);

}  // namespace brev::engine
