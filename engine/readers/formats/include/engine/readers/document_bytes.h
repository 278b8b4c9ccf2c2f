// Bytes of the open document file at any offset, read beside the byte
// source, for readers that follow offsets inside their file (packet indexes,
// block chains). The caller repositions the byte source afterwards.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/readers/reader_state.h"

namespace brev::engine {

// The next byte of the byte source into `byte`; false at the end of the data.
inline bool Next_Reader_Byte(ReaderState& r, std::uint8_t& byte) {
  Read_Reader_Byte(r);
  byte = r.current;
  return !r.end_of_data;
}

// Exactly `count` bytes from `offset`; false when the file holds fewer.
bool Read_Document_Bytes(ReaderState& r, std::int64_t offset, std::size_t count, std::vector<std::uint8_t>& out);

}  // namespace brev::engine
