#include "engine/readers/source_bytes.h"

namespace brev::engine {

std::vector<std::uint8_t> Read_Whole_Source(ReaderState& r) {
  std::vector<std::uint8_t> bytes;
  Seek_Document_Reader(r, 0, 0, 0);
  for (Read_Reader_Byte(r); !r.end_of_data; Read_Reader_Byte(r)) bytes.push_back(r.current);
  return bytes;
}

}  // namespace brev::engine
