/*
 * Gives a control that has text a window handle, so that a WM_SETTEXT sent to the handle sets the
 * control's text; other messages get the default handling. The handle is made at the first
 * request, found again in the map at later ones and given up when the widget is destroyed.
 */
#include "forms/message_window.h"

#include <QObject>
#include <string>
#include <unordered_map>

#include "forms/control.h"
#include "winmsg/winmsg.h"

namespace brev::forms {

namespace {
// One handle per control, for as long as the control's widget lives.
std::unordered_map<const Control*, winmsg::HWND>& Handles() {
  static std::unordered_map<const Control*, winmsg::HWND> handles;
  return handles;
}
}  // namespace

int32_t MessageWindowOf(Control& control) {
  auto& handles = Handles();
  if (auto found = handles.find(&control); found != handles.end()) return found->second;
  QWidget* widget = control.Widget();
  // Nothing is stored on a 0, so a later call tries again.
  if (widget == nullptr || !control.HasText()) return 0;
  winmsg::WindowOptions options;
  options.class_name = "Edit";
  options.caption = control.Text();
  options.proc = [&control](const winmsg::Message& message) -> intptr_t {
    if (message.msg != winmsg::WM_SETTEXT) return winmsg::DefWindowProc(message);
    control.SetText(std::string(message.data));
    return 1;
  };
  const winmsg::HWND handle = winmsg::RegisterWindow(std::move(options));
  if (handle == 0) return 0;
  handles[&control] = handle;
  // The pointer is only the map's key here, not dereferenced; without the erase, a later control
  // at the same address would be given the destroyed handle.
  QObject::connect(widget, &QObject::destroyed, [key = &control, handle] {
    winmsg::DestroyWindow(handle);
    Handles().erase(key);
  });
  return handle;
}

}  // namespace brev::forms
