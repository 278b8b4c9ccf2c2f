// The whole of an open document source as bytes, for readers that render a
// document at open. Only what the source holds is allocated.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/readers/reader_state.h"

namespace brev::engine {

// Every byte of the reader's current source (stream or file) from its start.
std::vector<std::uint8_t> Read_Whole_Source(ReaderState& r);

}  // namespace brev::engine
