// The one way the window system calls the program's code. Every handler of
// a form or a control (clicks, focus, keys, timers, menu commands, list
// fills, activation, resizing, closing) runs inside RunHandler, so that
// nothing a handler throws reaches the event loop, whichever window or
// handler it came from. A failure the program tells in its own way (a read
// of records that failed) goes to the failure hook the program hands in;
// any other is shown as a run-time error that names the window and the
// handler, and the program goes on.
//
// A failure is told once per cause: a handler the focus or the activation
// raises (Form_GotFocus, a control's GotFocus, Form_Activate) runs again when
// the focus its own box took comes back, and fails again the same way; the
// same failure of the same handler of the same window is not told again
// until that handler ends without an error or fails otherwise (the cause
// changed). The user answers one box and has the window back.
//
// The places where Qt calls into the program are listed by the handler-gate
// check (scripts/handler-gate.py): each runs its code through here, or the
// check names it with the reason it needs no gate.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "forms/control.h"

namespace brev::forms {

class Form;

// Told what a handler of `window` (nullptr: none of the program's forms)
// left untrapped; true when it took it, false to leave it to the run-time
// error box. `told_before`: the same failure of this handler was told and
// its cause stands, so the hook gives back what the handler left undone (the
// window disabled, the hourglass) without telling it again. The program core
// fills it (core::InstallFormServices), as platform/forms knows nothing of
// the records.
using HandlerFailureHook = std::function<bool(Form* window, const std::exception& error, bool told_before)>;
// Replaces the hook; returns the one before.
HandlerFailureHook SetHandlerFailureHook(HandlerFailureHook hook);

// Runs `handler`, the handler named `name` of `window`; true when it ended
// without an error. Whatever it throws is told here and goes no further.
bool RunHandler(Form* window, std::string_view name, const std::function<void()>& handler) noexcept;

// A control's handler as the form's code names it: "cmdOK_Click", and for a
// member of a control array its index after it, "optView_Click(1)".
std::string HandlerName(const Control& control, std::string_view event);

// Raises a control's event through RunHandler.
template <class... Params, class... Args>
bool Dispatch(const Control& control, std::string_view event_name, const Event<Params...>& event, Args&&... args) {
  if (!event.HasListeners()) return true;
  return RunHandler(&control.Parent(), HandlerName(control, event_name),
                    [&] { event.Raise(std::forward<Args>(args)...); });
}

}  // namespace brev::forms
