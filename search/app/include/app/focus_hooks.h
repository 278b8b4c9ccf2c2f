// The one focus-hooks object of the program's run: created on first use,
// released by the shutdown before it closes the forms.
#pragma once

#include "corvand/controls.h"

namespace brev::app {

hooks::clsControls& FocusHooks();
void ReleaseFocusHooks();

}  // namespace brev::app
