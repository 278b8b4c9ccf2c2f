/*
 * Collects bytes one at a time until the end of data, from the given reader or, for a named
 * storage stream, from a temporary one, which leaves the open document's position alone.
 */
#include "engine/readers/formats/source_bytes.h"

namespace brev::engine {

// Leaves the source at its end; callers that go on must set the position again.
std::vector<std::uint8_t> Read_Whole_Source(ReaderState& r) {
  std::vector<std::uint8_t> bytes;
  Seek_Document_Reader(r, 0, 0, 0);
  for (Read_Reader_Byte(r); !r.end_of_data; Read_Reader_Byte(r)) bytes.push_back(r.current);
  return bytes;
}

std::optional<std::vector<std::uint8_t>> Read_Storage_Stream(const ReaderState& r, const char* name) {
  const StorageRef& in = r.sub_storage ? r.sub_storage : r.storage;
  if (!in) return std::nullopt;
  ReaderState reader;
  Open_Storage_Stream(in, reader.stream, name);
  if (!reader.stream) return std::nullopt;
  Reset_Byte_Source(reader);
  return Read_Whole_Source(reader);
}

}  // namespace brev::engine
