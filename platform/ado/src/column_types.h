// The storage type and width of each SQL column of the records database, as
// the record layouts give them.
#pragma once

#include <string_view>

#include "layouts/file_layout.h"

namespace brev::ado {

struct ColumnType {
  layouts::FieldType type;
  int length;  // bytes of the field in the record
};

// The column named (without case; a table qualifier is ignored), or nullptr.
const ColumnType* FindColumnType(std::string_view name);

}  // namespace brev::ado
