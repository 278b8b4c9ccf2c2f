// Bytes of the open document file (or of its compound file's stream) at any
// offset, read beside the byte source, for readers that follow offsets inside
// their file (packet indexes, block chains). The caller repositions the byte
// source afterwards.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/readers/frame/reader_state.h"

namespace brev::engine {

// The next byte of the byte source into `byte`; false at the end of the data.
inline bool Next_Reader_Byte(ReaderState& r, std::uint8_t& byte) {
  Read_Reader_Byte(r);
  byte = r.current;
  return !r.end_of_data;
}

// Little-endian values in the reader buffer at `at` (the caller checks
// that the buffer holds them).
inline std::uint32_t Buffer_Word16(const ReaderState& r, std::size_t at) {
  return static_cast<std::uint32_t>(r.buffer[at] | r.buffer[at + 1] << 8);
}
inline std::uint32_t Buffer_Word32(const ReaderState& r, std::size_t at) {
  return Buffer_Word16(r, at) | Buffer_Word16(r, at + 2) << 16;
}

// Gives the byte just read back to the byte source: the next read delivers
// it again.
inline void Unread_Reader_Byte(ReaderState& r) {
  if (r.end_of_data || r.buffer_position <= 1) return;
  --r.buffer_position;
  --r.position.offset;
}

// The size of what the byte source reads: the stream, else the file.
std::int64_t Document_Source_Size(const ReaderState& r);

// Puts the byte source at `offset` of the open file (the reader position is
// the caller's); false when the file cannot be read there.
bool Move_Byte_Source(ReaderState& r, std::int64_t offset);

// Exactly `count` bytes from `offset`; false when the file holds fewer.
bool Read_Document_Bytes(ReaderState& r, std::int64_t offset, std::size_t count, std::vector<std::uint8_t>& out);

}  // namespace brev::engine
