/*
 * Opens a result list in place of the form that asked for it, with labels, tags and caption filled
 * in before it shows.
 */
#include "app/result_handoff.h"

#include "app/available_forms.h"
#include "app/child_forms.h"
#include "forms/run_time_error.h"

namespace brev::app {

namespace {
constexpr int kErrControlNotFound = 730;
}

void HandOffToResultList(forms::Form& caller, const std::string& list, const std::vector<ResultLabel>& labels,
                         const std::string& caption) {
  UnloadResultForms();
  forms::Form& form = LoadForm(list);
  for (const ResultLabel& label : labels) {
    forms::Control* control = form.FindControl(label.name);
    if (control == nullptr)
      throw forms::RunTimeError(kErrControlNotFound, "Control '" + label.name + "' not found");
    control->SetText(label.caption);
    if (label.tag) control->SetTag(*label.tag);
  }
  form.SetCaption(caption);
  form.Show(forms::vbModeless);
  // Comes last, so the throw for a missing label leaves before the caller is unloaded.
  caller.Unload();
}

}  // namespace brev::app
