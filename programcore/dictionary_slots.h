// The named descriptors in the order the layout rows that fill them are
// walked: files by number, rows in table order, column-only rows skipped.
#pragma once

#include <cstdint>

#include "core/data_dictionary.h"

namespace brev::core {

inline constexpr int kDictionaryFieldCount = 772;

struct DictionarySlot {
  int16_t file_number;
  const char* field;  // the row's field name: its column name after the table prefix
  FieldDescriptor* descriptor;
};

extern const DictionarySlot kDictionarySlots[kDictionaryFieldCount];

}  // namespace brev::core
