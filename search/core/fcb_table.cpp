/*
 * Keeps the control blocks in one static array and hands out references after a range check, so
 * callers share each block.
 */
#include "core/fcb_table.h"

#include <stdexcept>
#include <string>

namespace brev::core {

namespace {
FileControlBlock g_fcb_table[kFcbCount];
}

FileControlBlock& Fcb(int file_number) {
  if (file_number < 0 || file_number >= kFcbCount)
    throw std::out_of_range("file number " + std::to_string(file_number) + " outside 0-82");
  return g_fcb_table[file_number];
}

}  // namespace brev::core
