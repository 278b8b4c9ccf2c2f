// The file access the help-file decoder is given: help files are read through
// plain descriptors, the streams it unpacks are written into memory as they
// come (never past the length the caller allows), and its messages are kept
// quiet (a damaged file is the caller's to report). A file header that
// repeats its first GUID, as some help compilers write it, is read with the
// second GUID the decoder expects.
#pragma once

#include <cstdint>
#include <vector>

struct mspack_system;

namespace brev::helpstore {

// Where an unpacked stream goes; a write that would pass `limit` fails.
struct StreamSink {
  std::vector<std::uint8_t>& bytes;
  std::uint64_t limit;
};

// The decoder's system: opened for reading, a name is a POSIX path; opened for
// writing, it is the name Sink_Name gave.
mspack_system* Decoder_System();
const char* Sink_Name(StreamSink& sink);

}  // namespace brev::helpstore
