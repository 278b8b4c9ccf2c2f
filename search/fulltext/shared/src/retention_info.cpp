#include "fulltext/retention_info.h"

#include <variant>

#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/locations.h"
#include "core/texts.h"

namespace brev::fulltext {

namespace {
// A missing date (blank or NUL bytes, or bytes that name no day) is no
// retention information, although its display text, the empty mask, is not
// blank.
bool HoldsDate(const core::FieldDescriptor& field) {
  return std::holds_alternative<core::Date>(core::FieldDate(field));
}

bool NotBlank(const std::string& text) { return !core::Trim(text).empty(); }
}  // namespace

bool HasRetentionInfo() {
  // Read before the box look-up, which may use the DOCS buffer.
  const std::string status = core::FieldText(core::DOCS_retention_status);
  const std::string disposal = core::FieldText(core::DOCS_retention);
  const bool dated = HoldsDate(core::DOCS_active_until) || HoldsDate(core::DOCS_date_archived);
  const std::string box =
      core::FieldText(core::DOCS_on_file) == "Y"
          ? core::GetFileBoxNo(core::FieldText(core::DOCS_on_file_no), core::FieldText(core::DOCS_file_part_no))
          : core::GetDocumentBoxNo(core::FieldText(core::DOCS_registration));
  return NotBlank(box) || NotBlank(status) || NotBlank(disposal) || dated;
}

}  // namespace brev::fulltext
