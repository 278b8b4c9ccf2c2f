/*
 * Keeps one control block per file number for the whole program and lends references to them,
 * throwing for numbers outside the table.
 */
#include "core/fcb_table.h"

#include <stdexcept>
#include <string>

namespace brev::core {

namespace {
FileControlBlock g_fcb_table[kFcbCount];
}

FileControlBlock& Fcb(RecordFile file) {
  const int number = layouts::FileNumber(file);
  if (number < 0 || number >= kFcbCount)
    throw std::out_of_range("file number " + std::to_string(number) + " outside 0-82");
  return g_fcb_table[number];
}

}  // namespace brev::core
