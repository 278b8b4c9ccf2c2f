#include "forms/context_help.h"

#include <string>

#include "forms/control.h"
#include "forms/form.h"
#include "forms/ui_services.h"

namespace brev::forms {

bool ShowContextHelp(const Form& form, const Control* focus) {
  const int context = focus != nullptr && focus->HelpContextID() != 0 ? focus->HelpContextID() : form.HelpContextID();
  // A window without a topic of its own opens nothing, as before help
  // contexts were given.
  if (context == 0 || AppHelpFile().empty()) return false;
  Ui().ShowHelp(AppHelpFile(), HELP_CONTEXT, std::to_string(context));
  return true;
}

}  // namespace brev::forms
