#include "app/focus_hooks.h"

#include <memory>

namespace brev::app {

namespace {
std::unique_ptr<hooks::clsControls>& Instance() {
  static std::unique_ptr<hooks::clsControls> instance;
  return instance;
}
}  // namespace

hooks::clsControls& FocusHooks() {
  if (!Instance()) Instance() = hooks::CreateControls();
  return *Instance();
}

void ReleaseFocusHooks() { Instance().reset(); }

}  // namespace brev::app
