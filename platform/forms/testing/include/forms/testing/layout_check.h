// The designed layout of a shown form as its user sees it, checked: every
// caption, label, button and column heading text fits its control, every
// control lies inside its container, and no control covers another that
// the layout shows. Offences are named by form and control.
#pragma once

#include <string>
#include <vector>

#include "forms/form.h"

namespace brev::forms::testing {

// One line per offence: "form.control(index): what is wrong". The form must
// be shown (its controls' visibility is the user's).
std::vector<std::string> LayoutOffences(Form& form);

}  // namespace brev::forms::testing
