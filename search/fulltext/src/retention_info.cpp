#include "fulltext/retention_info.h"

#include <variant>

#include "core/field_access.h"
#include "core/field_at.h"
#include "core/locations.h"
#include "core/texts.h"

namespace brev::fulltext {

namespace {
const core::FieldDescriptor kFolderNo = core::FieldAt(kDocs, 444, 20), kStatus = core::FieldAt(kDocs, 485, 10),
                            kDisposal = core::FieldAt(kDocs, 505, 10),
                            kActiveUntil = core::FieldAt(kDocs, 523, 4, core::kFieldDate),
                            kArchived = core::FieldAt(kDocs, 527, 4, core::kFieldDate),
                            kRegistration = core::FieldAt(kDocs, 588, 10), kOnFile = core::FieldAt(kDocs, 598, 1),
                            kPartNo = core::FieldAt(kDocs, 615, 4);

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
  const std::string status = core::FieldText(kStatus);
  const std::string disposal = core::FieldText(kDisposal);
  const bool dated = HoldsDate(kActiveUntil) || HoldsDate(kArchived);
  const std::string box = core::FieldText(kOnFile) == "Y"
                              ? core::GetFileBoxNo(core::FieldText(kFolderNo), core::FieldText(kPartNo))
                              : core::GetDocumentBoxNo(core::FieldText(kRegistration));
  return NotBlank(box) || NotBlank(status) || NotBlank(disposal) || dated;
}

}  // namespace brev::fulltext
