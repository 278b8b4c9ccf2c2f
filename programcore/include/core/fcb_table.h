// The program's file control blocks, one per numbered database file, for the
// whole run. Numbers 1-79 are files; 0 and 80-82 exist but are never opened.
#pragma once

#include "layouts/record_file.h"
#include "recordio/recordio.h"

namespace brev::core {

inline constexpr int kFcbCount = 83;

// Throws std::out_of_range for a file numbered outside 0-82 (the caller's fault).
FileControlBlock& Fcb(RecordFile file);

}  // namespace brev::core
