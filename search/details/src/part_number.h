// The number a stored part field holds ("0002" is 2), shared by the folder
// and document windows; 0 when it holds anything but digits.
#pragma once

#include <cstdint>
#include <string>

#include "core/texts.h"

namespace brev::details {

inline int32_t PartNumber(const std::string& stored) {
  int32_t number = 0;
  for (const char c : core::Trim(stored)) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
  }
  return number;
}

}  // namespace brev::details
