#include "forms/event_dispatch.h"

#include <QPointer>

#include <algorithm>
#include <typeinfo>
#include <vector>

#include "forms/form.h"
#include "forms/run_time_error.h"
#include "forms/ui_services.h"

namespace brev::forms {

namespace {

HandlerFailureHook& Hook() {
  static HandlerFailureHook hook;
  return hook;
}

// "Run-time error '13':" and the error's text, then where it came from.
std::string UntrappedErrorText(const std::exception* error, std::string_view window, std::string_view handler) {
  const auto* run_time = dynamic_cast<const RunTimeError*>(error);
  std::string text = run_time != nullptr ? "Run-time error '" + std::to_string(run_time->Number()) + "':\r\n\r\n"
                                         : std::string("Run-time error:\r\n\r\n");
  text += error != nullptr ? error->what() : "An error of unknown kind.";
  text += "\r\n\r\nIn " + std::string(handler);
  if (!window.empty()) text += " of " + std::string(window);
  return text;
}

void ShowUntrapped(const std::exception* error, std::string_view window, std::string_view handler) noexcept {
  try {
    Ui().MsgBox(UntrappedErrorText(error, window, handler), vbCritical, {});
  } catch (...) {
    // Nothing more can be shown.
  }
}

// A failure told from a handler that the focus or the activation raises.
struct ToldFailure {
  QPointer<Form> window;
  std::string handler;
  std::string failure;
};

std::vector<ToldFailure>& ToldFailures() {
  static std::vector<ToldFailure> told;
  return told;
}

// The events a window raises again by itself when the focus or the
// activation a box took comes back to it: Form_GotFocus, txtName_GotFocus,
// optView_GotFocus(1), Form_Activate.
bool RaisedByFocus(std::string_view handler) {
  handler = handler.substr(0, handler.find('('));
  return handler.ends_with("_GotFocus") || handler.ends_with("_Activate");
}

// What makes two failures one cause: the error's kind and its words.
std::string CauseOf(const std::exception* error) {
  if (error == nullptr) return "unknown";
  return std::string(typeid(*error).name()) + "\n" + error->what();
}

std::vector<ToldFailure>::iterator FindTold(Form* window, std::string_view handler) {
  auto& told = ToldFailures();
  std::erase_if(told, [](const ToldFailure& entry) { return entry.window.isNull(); });
  return std::find_if(told.begin(), told.end(),
                      [&](const ToldFailure& entry) { return entry.window == window && entry.handler == handler; });
}

// Keeps that `handler` of `window` failed for `cause`; true when it was
// told already, for the same cause.
bool ToldBefore(Form* window, std::string_view handler, const std::string& cause) {
  const auto found = FindTold(window, handler);
  if (found != ToldFailures().end()) {
    const bool same = found->failure == cause;
    found->failure = cause;
    return same;
  }
  ToldFailures().push_back({window, std::string(handler), cause});
  return false;
}

void ForgetTold(Form* window, std::string_view handler) {
  const auto found = FindTold(window, handler);
  if (found != ToldFailures().end()) ToldFailures().erase(found);
}

// The window as its user and its code know it: design name and caption.
std::string WindowName(const Form& window) {
  const std::string caption = window.Caption();
  return caption.empty() || caption == window.Name() ? window.Name() : window.Name() + " (" + caption + ")";
}

}  // namespace

HandlerFailureHook SetHandlerFailureHook(HandlerFailureHook hook) {
  std::swap(Hook(), hook);
  return hook;
}

bool RunHandler(Form* window, std::string_view name, const std::function<void()>& handler) noexcept {
  // The handler may unload the window; its deletion waits for the event loop,
  // but a nested one (a modal box) may have run it meanwhile.
  const QPointer<Form> alive = window;
  const bool by_focus = window != nullptr && RaisedByFocus(name);
  // Whether the failure was told before for the same cause; kept only for
  // the handlers the focus raises (each other one is raised by the user anew).
  const auto told_before = [&](const std::exception* error) {
    return by_focus && alive && ToldBefore(alive.data(), name, CauseOf(error));
  };
  try {
    handler();
    if (by_focus && alive) ForgetTold(alive.data(), name);
    return true;
  } catch (const std::exception& error) {
    Form* still = alive.data();
    const bool again = told_before(&error);
    try {
      if (Hook() && Hook()(still, error, again)) return false;
    } catch (...) {
      // A hook that fails leaves the error to the box below.
    }
    if (!again) ShowUntrapped(&error, still != nullptr ? WindowName(*still) : std::string(), name);
  } catch (...) {
    if (!told_before(nullptr)) ShowUntrapped(nullptr, alive ? WindowName(*alive) : std::string(), name);
  }
  return false;
}

std::string HandlerName(const Control& control, std::string_view event) {
  std::string name = control.Name() + "_" + std::string(event);
  if (control.Index()) name += "(" + std::to_string(*control.Index()) + ")";
  return name;
}

}  // namespace brev::forms
