// A field descriptor for a place of a record that the callers name by
// position (file, offset, length) rather than by a dictionary name.
#pragma once

#include "core/data_dictionary.h"
#include "layouts/record_file.h"

namespace brev::core {

inline FieldDescriptor FieldAt(layouts::RecordFile file, int offset, int length, int16_t type = kFieldText,
                               int repeat = 1) {
  return FieldDescriptor{static_cast<int16_t>(offset), static_cast<int16_t>(length), type,
                         static_cast<int16_t>(repeat), layouts::FileNumber(file), {}, 0, 0};
}

}  // namespace brev::core
