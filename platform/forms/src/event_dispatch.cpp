#include "forms/event_dispatch.h"

#include <QPointer>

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
  try {
    handler();
    return true;
  } catch (const std::exception& error) {
    Form* still = alive.data();
    try {
      if (Hook() && Hook()(still, error)) return false;
    } catch (...) {
      // A hook that fails leaves the error to the box below.
    }
    ShowUntrapped(&error, still != nullptr ? WindowName(*still) : std::string(), name);
  } catch (...) {
    ShowUntrapped(nullptr, alive ? WindowName(*alive) : std::string(), name);
  }
  return false;
}

std::string HandlerName(const Control& control, std::string_view event) {
  std::string name = control.Name() + "_" + std::string(event);
  if (control.Index()) name += "(" + std::to_string(*control.Index()) + ")";
  return name;
}

}  // namespace brev::forms
