#include "app/failed_reads.h"

#include "core/form_helpers.h"
#include "forms/ui_services.h"

namespace brev::app {

void TellFailedRead(const core::RecordReadError& error) {
  forms::MsgBox(error.what(), forms::vbExclamation, forms::AppTitle());
}

bool TellingFailedReads(forms::Form& window, const std::function<void()>& handler,
                        const std::function<void()>& undo) {
  try {
    handler();
    return true;
  } catch (const core::RecordReadError& error) {
    if (undo) undo();
    // A handler that disabled its window while it read (OK) gives it back.
    if (window.IsLoaded()) {
      window.SetEnabled(true);
      core::ShowDefaultPointer(window);
    }
    TellFailedRead(error);
    return false;
  }
}

}  // namespace brev::app
