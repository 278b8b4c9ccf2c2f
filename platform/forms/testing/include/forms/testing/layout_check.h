// The designed layout of a shown form as its user sees it, checked: every
// caption, label, button and column heading text fits its control, every
// control lies inside its container, and no control covers another that
// the layout shows. Offences are named by form and control.
#pragma once

#include <string>
#include <vector>

#include "forms/form.h"

class QWidget;

namespace brev::forms::testing {

// One line per offence: "form.control(index): what is wrong". The form must
// be shown (its controls' visibility is the user's).
std::vector<std::string> LayoutOffences(Form& form);

// The same for a window that is no form (a message box, a dialog): "window
// 'title': what is wrong"; its title must show whole in its title bar.
std::vector<std::string> WindowOffences(const QWidget& window);

}  // namespace brev::forms::testing
