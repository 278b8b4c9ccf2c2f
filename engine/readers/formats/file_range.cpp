/*
 * Reads exact byte ranges of one file. Open drops the file held before, and Read tests the range
 * against the size, then gathers it in pieces, giving either the whole range or false with an
 * empty buffer.
 */
#include "engine/readers/formats/file_range.h"

#include <algorithm>

#include "engine/frame/checked_reads.h"

namespace brev::engine {

int FileRange::Open(const std::string& name) {
  file_.file.Close();
  return file_.file.Open(Document_Read_Path(name), FileAccessMode::kRead, OpenDisposition::kOpenExisting);
}

bool FileRange::Read(std::int64_t offset, std::size_t count, std::vector<std::uint8_t>& out) {
  out.clear();
  if (!is_open() || offset < 0 || offset + static_cast<std::int64_t>(count) > Size()) return false;
  out.resize(count);
  file_.io_result = 0;
  Record_File_Seek(file_, offset);
  std::size_t done = 0;
  while (done < count && file_.io_result == 0) {
    // Pieces of 0x4000 fit the 16-bit count: 40,000 bytes take 16,384, 16,384 and 7,232.
    const auto want = static_cast<std::int16_t>(std::min<std::size_t>(count - done, 0x4000));
    std::int16_t got = 0;
    Block_Read(file_, out.data() + done, want, got);
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  if (done != count) {
    out.clear();
    return false;
  }
  return true;
}

}  // namespace brev::engine
