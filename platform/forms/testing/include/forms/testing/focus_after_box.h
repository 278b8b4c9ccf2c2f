// Where the focus is once a handler's message box is answered. Each handler
// of a window is fired while the window is the active one, with every box
// shown on the screen as a modal window that takes the activation, answered
// once it has it, and the activation then given back to the window as the
// desktop's window manager gives it: the focus must be where the handler
// left it, not where an Activate of the window's own puts it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "forms/form.h"
#include "forms/testing/harness.h"

namespace brev::forms::testing {

// Fires each handler of the window `open` gives (loading it afresh when a
// handler closed it; nullptr when it declines to open) in turn, but those
// `passed_over` names, each through `run` (which may make the handler's reads
// fail, so that it shows a box). For each that showed a box and left its
// window open, one line when the focus moved after it: "handler: left in X,
// then in Y".
std::vector<std::string> FocusAfterBoxFindings(Harness& h, const std::function<Form*()>& open,
                                               const std::function<void(const std::function<void()>&)>& run,
                                               const std::function<bool(const std::string&)>& passed_over = {});

}  // namespace brev::forms::testing
