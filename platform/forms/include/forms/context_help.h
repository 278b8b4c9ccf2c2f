// F1 on a form: the program's help file opened at the help context of the
// focused control, or of the form when the control has none.
#pragma once

namespace brev::forms {

class Control;
class Form;

// True when a help context was found and the help shown (a help file that
// cannot be opened is the help services' to report).
bool ShowContextHelp(const Form& form, const Control* focus);

}  // namespace brev::forms
