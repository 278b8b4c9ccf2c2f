/*
 * Passes form hooking and unhooking on to one shared controls object, and does nothing while none
 * is set.
 */
#include "launcher/focus_hooks.h"

#include "corvand/controls.h"

namespace brev::launcher {

namespace {
hooks::clsControls* g_hooks = nullptr;
}

void SetFocusHooks(hooks::clsControls* hooks) { g_hooks = hooks; }
void HookForm(forms::Form& form) {
  if (g_hooks) g_hooks->HookForm(form);
}
void UnHookForm(forms::Form& form) {
  if (g_hooks) g_hooks->UnHookForm(form);
}

}  // namespace brev::launcher
