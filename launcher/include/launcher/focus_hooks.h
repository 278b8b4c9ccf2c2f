// The launcher's one focus-hooks object, which its sign-on dialogs hook
// themselves into; none until the program creates it (and none in tests).
#pragma once

namespace brev::forms {
class Form;
}
namespace brev::hooks {
class clsControls;
}

namespace brev::launcher {

void SetFocusHooks(hooks::clsControls* hooks);
void HookForm(forms::Form& form);
void UnHookForm(forms::Form& form);

}  // namespace brev::launcher
