// The program's file control blocks, one per numbered database file, for the
// whole run. Numbers 1-79 are files; 0 and 80-82 exist but are never opened.
#pragma once

#include "recordio/recordio.h"

namespace brev::core {

inline constexpr int kFcbCount = 83;

// Throws std::out_of_range for a file number outside 0-82 (the caller's fault).
FileControlBlock& Fcb(int file_number);

}  // namespace brev::core
