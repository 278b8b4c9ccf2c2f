#include "fulltext/doc_profile.h"

#include <exception>

#include "app/detail_opener.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/rights.h"
#include "core/session.h"
#include "core/unreachable_records.h"
#include "forms/ui_services.h"
#include "fulltext/tarq_session.h"
#include "program_message.h"

namespace brev::fulltext {

void ViewDocProfile(const std::string& registration) {
  try {
    core::ClearRecordBuffer(kDocs);
    core::SetField(core::DOCS_registration, registration);
    core::db_io_find(kDocs, 2);
    if (core::RecordFound(kDocs)) core::db_io_read(kDocs, 2, 0);
    // A profile that could not be read is not one that is missing: it throws.
    if (!core::RecordFound(kDocs)) {
      Tell("No record found with specified registration number");
      return;
    }
    // The access test concerns the record just read.
    if (core::IsDocumentRestricted()) {
      Tell("Insufficient security code to view document profile");
      return;
    }
    const bool attached = core::FieldText(core::DOCS_on_file) == "Y";
    app::OpenDetailWindow(attached ? "Attached Document" : "Loose Document", attached ? "ADV0" : "DocFrm",
                          core::MainConnection);
  } catch (const std::exception& error) {
    ShowProcError(error.what());
  }
}

}  // namespace brev::fulltext
