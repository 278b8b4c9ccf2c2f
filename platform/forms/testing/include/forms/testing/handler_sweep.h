// Every event handler of a form, fired as the window system fires it: each
// event of each control that has a listener raised through the one gate of
// the event dispatch (forms/event_dispatch.h), with the arguments a user's
// action would give (Enter for a key, the first row of a list), and the
// form's own handlers through the Qt events that raise them. A test that
// fires them all sees what no exception escaping to the event loop, and what
// each handler tells, looks like for every window.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "forms/form.h"

namespace brev::forms::testing {

struct FiredHandler {
  std::string name;             // "cmdOK_Click", "Form_GotFocus"
  std::function<void()> fire;   // valid while the form is loaded
};

// The handlers of `form` in a fixed order: its controls' in creation order,
// then the form's own, closing the form (Form_QueryUnload) last.
std::vector<FiredHandler> HandlersOf(Form& form);

}  // namespace brev::forms::testing
