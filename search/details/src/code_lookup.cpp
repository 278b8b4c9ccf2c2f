#include "details/code_lookup.h"

#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/texts.h"
#include "core/unreachable_records.h"

namespace brev::details {

namespace {
struct TableLayout {
  RecordFile file;
  core::FieldDescriptor key;
  core::FieldDescriptor description;
};

TableLayout LayoutOf(CodeTable table) {
  switch (table) {
    case CodeTable::Code: return {kCode, core::CODE_code, core::CODE_description};
    case CodeTable::Department: return {kDept, core::DEPT_no, core::DEPT_name};
    case CodeTable::Series: return {kSers, core::SERS_code, core::SERS_title};
    case CodeTable::Location: return {kLocn, core::LOCN_code, core::LOCN_description};
    case CodeTable::Officer: return {kAo, core::AO_no, core::AO_name};
    case CodeTable::BoxType:
      break;
  }
  return {kBoxt, core::BOXT_code, core::BOXT_description};
}
}  // namespace

std::optional<std::string> LookupDescription(CodeTable table, const std::string& code, char type) {
  const TableLayout layout = LayoutOf(table);
  // CODE: the whole key is set first (the type letter, blanks after it), so
  // that nothing of an earlier read's code survives past a short code.
  if (table == CodeTable::Code) core::SetField(core::CODE_key, std::string(1, type));
  core::SetField(layout.key, code);
  core::db_io_read(layout.file, 0, 0);
  if (!core::RecordFound(layout.file)) return std::nullopt;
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
