// Inside the runtime: a window's own access keys come before its menu bar's.
//
// Alt and a letter press the button, check box or option button of the
// window holding the focus whose caption marks that letter ("&Search"), as
// the desktop's dialogs do, also where a menu of the window's frame (the
// main window around a child window) marks the same letter: the menu opens
// only when the window has no such control shown and enabled. With several
// such controls the key moves the focus from one to the next without
// pressing any.
#pragma once

namespace brev::forms {

// Installs the rule for the application, once.
void GiveWindowsAccessKeysFirst();

}  // namespace brev::forms
