// Field descriptors made in place: one element of a repeated dictionary field,
// and a place of a record that has no dictionary name, given by position
// (file, offset, length).
#pragma once

#include <stdexcept>

#include "core/data_dictionary.h"
#include "layouts/record_file.h"

namespace brev::core {

inline FieldDescriptor FieldAt(layouts::RecordFile file, int offset, int length, int16_t type = kFieldText,
                               int repeat = 1) {
  return FieldDescriptor{static_cast<int16_t>(offset), static_cast<int16_t>(length), type,
                         static_cast<int16_t>(repeat), layouts::FileNumber(file), {}, 0, 0};
}

// Element `index` (from 0) of a repeated field, as a plain field of its own:
// the same file, length and type, `index` lengths further on.
inline FieldDescriptor FieldElement(const FieldDescriptor& field, int index) {
  if (index < 0 || index >= field.repeat_count) throw std::out_of_range("no such element of a repeated field");
  FieldDescriptor element = field;
  element.offset = static_cast<int16_t>(field.offset + index * field.length);
  element.repeat_count = 1;
  return element;
}

}  // namespace brev::core
