// A text field of the current record without its trailing blanks, as the
// lists, their sort keys and the restriction filter compare and show it.
#pragma once

#include <string>

#include "core/data_dictionary.h"
#include "core/field_access.h"

namespace brev::results {

inline std::string TrimmedText(const core::FieldDescriptor& field) {
  std::string text = core::FieldText(field);
  text.erase(text.find_last_not_of(' ') + 1);  // trailing blanks, in place
  return text;
}

}  // namespace brev::results
