/*
 * Holds one shared hooks object, created on first use; a call after the release creates a new one,
 * so old references must not be kept.
 */
#include "app/focus_hooks.h"

#include <memory>

namespace brev::app {

namespace {
std::unique_ptr<hooks::clsControls>& HeldFocusHooks() {
  static std::unique_ptr<hooks::clsControls> instance;
  return instance;
}
}  // namespace

hooks::clsControls& FocusHooks() {
  if (!HeldFocusHooks()) HeldFocusHooks() = hooks::CreateControls();
  return *HeldFocusHooks();
}

void ReleaseFocusHooks() { HeldFocusHooks().reset(); }

}  // namespace brev::app
