// The records the engine sends its host window while an index command runs,
// read from the 256-byte block that travels with each window message: the
// kind letter in byte 0, then the sender's payload. Bytes a record does not
// cover keep what an earlier record left there, so every text is read up to
// its NUL or its known width, never past the block.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace brev::indexcommand {

struct HostRecord {
  enum class Kind {
    kMessageLine,       // 'M': a line of the command's output
    kStatusLine,        // 'S': a report heading placed before the next message line
    kReportLine,        // 'R': a line of a report
    kScanCounter,       // 'B' with a counter number 1-6: the scan's progress
    kDocumentProgress,  // 'F': documents indexed, words, documents remaining
    kMergeProgress,     // 'H': percent of the merge into the index
    kRemovalProgress,   // 'D': word references removed of changed and deleted documents
    kOther,             // run marks, clocks, busy beats: nothing to show
  };
  Kind kind = Kind::kOther;
  std::string text;                    // the line of M, S and R records
  int counter = 0;                     // kScanCounter: its number
  std::array<std::int32_t, 3> values{};  // B: value; F: indexed, words, remaining; H: percent, merged, to merge;
                                       // D: references removed
  std::string elapsed;                 // F, H and D: "hh:mm:ss" since the run (D: the removal) began
};

HostRecord DecodeHostRecord(std::string_view block);

}  // namespace brev::indexcommand
