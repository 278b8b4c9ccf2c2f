// A text field of the current record without its trailing blanks, as the
// lists, their sort keys and the restriction filter compare and show it.
#pragma once

#include <string>

#include "core/field_access.h"
#include "core/field_at.h"
#include "layouts/record_file.h"

namespace brev::results {

inline std::string TrimmedText(RecordFile file, int offset, int length) {
  std::string text = core::FieldText(core::FieldAt(file, offset, length));
  text.erase(text.find_last_not_of(' ') + 1);  // trailing blanks, in place
  return text;
}

}  // namespace brev::results
