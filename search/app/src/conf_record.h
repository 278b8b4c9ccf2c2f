// The configuration (CONF) record's texts that the program reads by place.
#pragma once

#include <string>

#include "core/field_access.h"
#include "core/field_at.h"
#include "core/record_files.h"

namespace brev::app {

inline std::string C00Text(int offset, int length) {
  return core::FieldText(core::FieldAt(kConf, offset, length));
}

}  // namespace brev::app
