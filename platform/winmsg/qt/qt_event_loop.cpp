#include "winmsg/qt_event_loop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QWidget>

namespace brev::winmsg::qt {

namespace {

// The notifier this copy of the code connected. Its connection runs this
// copy's code, so a module that links it and is unloaded takes the notifier
// along; otherwise the next message would call into the unloaded module.
struct EventLoopNotifier {
  QPointer<QSocketNotifier> notifier;

  ~EventLoopNotifier() {
    const QCoreApplication* application = QCoreApplication::instance();
    if (notifier && application != nullptr && QThread::currentThread() == application->thread())
      delete notifier.data();
  }
};

}  // namespace

bool ConnectEventLoop() {
  static EventLoopNotifier connected;
  if (connected.notifier) return true;
  int fd = EventFd();
  if (fd < 0 || QCoreApplication::instance() == nullptr) return false;
  connected.notifier = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(connected.notifier, &QSocketNotifier::activated, [] { ProcessPending(); });
  return true;
}

bool WaitServingEvents(NamedEvent& event, int timeout_ms) {
  return event.Wait(timeout_ms, [] {
    ProcessPending();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  });
}

namespace {

int ShowCmdOf(const QWidget* widget) {
  if (widget->isMinimized()) return SW_SHOWMINIMIZED;
  if (widget->isMaximized()) return SW_SHOWMAXIMIZED;
  return SW_SHOWNORMAL;
}

void Show(QWidget* widget, int show_cmd) {
  switch (show_cmd) {
    case SW_HIDE: widget->hide(); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE: widget->showMinimized(); break;
    case SW_SHOWMAXIMIZED: widget->showMaximized(); break;
    case SW_SHOWNORMAL:
    case SW_RESTORE: widget->showNormal(); break;
    default: widget->show(); break;  // shown in its present state
  }
}

}  // namespace

WindowActions WidgetActions(QWidget* widget) {
  QPointer<QWidget> w = widget;
  WindowActions actions;
  actions.get_placement = [w] {
    WindowPlacement placement;
    if (!w) return placement;
    QRect normal = w->normalGeometry().isValid() ? w->normalGeometry() : w->geometry();
    placement.show_cmd = ShowCmdOf(w);
    placement.normal_position = Rect{normal.left(), normal.top(), normal.right() + 1, normal.bottom() + 1};
    return placement;
  };
  actions.set_placement = [w](const WindowPlacement& placement) {
    if (!w) return;
    const Rect& r = placement.normal_position;
    w->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    Show(w, placement.show_cmd);
  };
  actions.show = [w](int show_cmd) {
    if (w) Show(w, show_cmd);
  };
  actions.is_visible = [w] { return w && w->isVisible(); };
  actions.bring_to_front = [w] {
    if (!w) return;
    w->raise();
    w->activateWindow();
  };
  actions.close = [w] {
    if (w) w->close();
  };
  return actions;
}

}  // namespace brev::winmsg::qt
