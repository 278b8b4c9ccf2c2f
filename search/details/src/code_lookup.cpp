#include "details/code_lookup.h"

#include "core/field_access.h"
#include "core/field_at.h"
#include "core/record_layer.h"
#include "core/texts.h"

namespace brev::details {

namespace {
struct TableLayout {
  RecordFile file;
  core::FieldDescriptor key;
  core::FieldDescriptor description;
};

TableLayout LayoutOf(CodeTable table) {
  using core::FieldAt;
  switch (table) {
    case CodeTable::Code:
      return {kCode, FieldAt(kCode, 1, 10), FieldAt(kCode, 11, 70)};
    case CodeTable::Department:
      return {kDept, FieldAt(kDept, 0, 4), FieldAt(kDept, 4, 30)};
    case CodeTable::Series:
      return {kSers, FieldAt(kSers, 0, 10), FieldAt(kSers, 10, 50)};
    case CodeTable::Location:
      return {kLocn, FieldAt(kLocn, 0, 4), FieldAt(kLocn, 4, 30)};
    case CodeTable::Officer:
      return {kAo, FieldAt(kAo, 0, 10), FieldAt(kAo, 10, 30)};
    case CodeTable::BoxType:
      break;
  }
  return {kBoxt, FieldAt(kBoxt, 0, 10), FieldAt(kBoxt, 10, 50)};
}
}  // namespace

std::optional<std::string> LookupDescription(CodeTable table, const std::string& code, char type) {
  const TableLayout layout = LayoutOf(table);
  // CODE: the whole key is set first (the type letter, blanks after it), so
  // that nothing of an earlier read's code survives past a short code.
  if (table == CodeTable::Code) core::SetField(core::FieldAt(kCode, 0, 11), std::string(1, type));
  core::SetField(layout.key, code);
  core::db_io_read(layout.file, 0, 0);
  if (core::db_io_erc != 0) return std::nullopt;
  return core::FieldText(layout.description);
}

CodedText CodedFieldText(CodeTable table, const std::string& code, NotOnFile missing, char type) {
  CodedText result;
  // Blank and NUL-filled codes show nothing (a right-trimmed blank is empty).
  if (core::IsNulString(code)) return result;
  result.looked_up = true;
  const std::optional<std::string> description = LookupDescription(table, code, type);
  result.found = description.has_value();
  if (description)
    result.text = core::TrimRight(code) + " - " + *description;
  else if (missing == NotOnFile::CodeAlone)
    result.text = core::TrimRight(code);
  return result;
}

}  // namespace brev::details
