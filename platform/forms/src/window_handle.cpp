/*
 * Hands out integer handles for widgets, finds a widget again by its handle, and freezes the
 * repainting of one widget at a time.
 */
#include "forms/window_handle.h"

#include <QPointer>
#include <QWidget>
#include <unordered_map>

namespace brev::forms {

namespace {

struct HandleTable {
  int32_t next = 0x1000;
  std::unordered_map<int32_t, QPointer<QWidget>> widgets;
  // Reads as null once the widget is destroyed, so a dead widget does not block the next freeze.
  QPointer<QWidget> frozen;
};

HandleTable& Handles() {
  static HandleTable table;
  return table;
}

}  // namespace

int32_t NewWindowHandle(QWidget* widget) {
  HandleTable& t = Handles();
  int32_t handle = t.next;
  t.next += 4;
  t.widgets[handle] = widget;
  return handle;
}

void ReleaseWindowHandle(int32_t handle) { Handles().widgets.erase(handle); }

QWidget* WidgetOfHandle(int32_t handle) {
  auto& widgets = Handles().widgets;
  auto it = widgets.find(handle);
  return it == widgets.end() ? nullptr : it->second.data();
}

// Handle 0 thaws and returns -1, even with nothing frozen; freezing returns 0 for an unknown
// handle or while another widget is frozen.
int LockWindowUpdate(int32_t handle) {
  HandleTable& t = Handles();
  if (handle == 0) {
    if (t.frozen) t.frozen->setUpdatesEnabled(true);
    t.frozen = nullptr;
    return -1;
  }
  QWidget* w = WidgetOfHandle(handle);
  if (w == nullptr || (t.frozen && t.frozen != w)) return 0;
  w->setUpdatesEnabled(false);
  t.frozen = w;
  return -1;
}

}  // namespace brev::forms
