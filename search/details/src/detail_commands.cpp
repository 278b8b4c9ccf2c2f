/*
 * Opens two modal windows that take what they show from shared state filled just before: the
 * record buffer for a category, a global array for the markings.
 */
#include "details/detail_commands.h"

#include "app/available_forms.h"
#include "core/detail_window_values.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "core/unreachable_records.h"
#include "forms/ui_services.h"

namespace brev::details {

void ShowRecordCategory(const std::string& category_id) {
  if (core::Trim(category_id).empty()) {
    core::ShowMessage("Invalid Record Category", forms::vbOKOnly, "");
    return;
  }
  // The key must be in the buffer before the read; a category not on file ends quietly, with no
  // window.
  core::SetField(core::KWTH_category_code, category_id);
  core::db_io_read(kKwth, 4, 0);
  if (core::RecordFound(kKwth)) app::LoadForm("KwdDetail").Show(forms::vbModal);
}

void ShowSupplementalMarkings(const std::array<std::string, 10>& codes, const std::string& caption) {
  core::SupplementalMarkings = codes;
  forms::Form& form = app::LoadForm("SupplementalForm");
  form.SetCaption(caption);
  form.Show(forms::vbModal);
}

}  // namespace brev::details
