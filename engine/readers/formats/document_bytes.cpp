/*
 * Reads byte ranges from the stream if one is open, else from the file, and can restart the
 * buffered byte source at an offset.
 */
#include "engine/readers/formats/document_bytes.h"

#include <algorithm>

namespace brev::engine {

std::int64_t Document_Source_Size(const ReaderState& r) {
  if (r.stream) return static_cast<std::int64_t>(r.stream->data.size());
  return r.file ? Record_File_Size(*r.file) : 0;
}

// The range is checked against the source size before reading; on failure `out` still has `count`
// bytes, so the result must be tested.
bool Read_Document_Bytes(ReaderState& r, std::int64_t offset, std::size_t count, std::vector<std::uint8_t>& out) {
  out.assign(count, 0);
  if (r.stream) {
    if (offset < 0 || offset + static_cast<std::int64_t>(count) > Document_Source_Size(r)) return false;
    std::copy_n(r.stream->data.begin() + offset, count, out.begin());
    return true;
  }
  if (!r.file || offset < 0 || offset + static_cast<std::int64_t>(count) > Record_File_Size(*r.file)) return false;
  r.file->io_result = 0;
  Record_File_Seek(*r.file, offset);
  for (std::size_t done = 0; done < count;) {
    // Block_Read takes a 16-bit count, so 40000 bytes are read as 16384, 16384 and 7232.
    const auto want = static_cast<std::int16_t>(std::min<std::size_t>(count - done, 0x4000));
    std::int16_t got = 0;
    Block_Read(*r.file, out.data() + done, want, got);
    if (r.file->io_result != 0 || got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

bool Move_Byte_Source(ReaderState& r, std::int64_t offset) {
  if (r.stream && offset >= 0) {
    std::uint32_t ignored = 0;
    Stream_Seek(r.stream, offset, 0, ignored);
    // Cleared before the refill, since an earlier read may have reached the end.
    r.end_of_data = false;
    return Fill_Reader_Buffer(r) == 0;
  }
  if (!r.file || offset < 0) return false;
  r.file->io_result = 0;
  Record_File_Seek(*r.file, offset);
  r.end_of_data = false;
  return r.file->io_result == 0 && Fill_Reader_Buffer(r) == 0;
}

}  // namespace brev::engine
