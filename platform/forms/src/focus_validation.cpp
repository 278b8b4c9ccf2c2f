#include "focus_validation.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include "forms/control.h"
#include "forms/event_dispatch.h"
#include "forms/form.h"

namespace brev::forms {

namespace {

constexpr char kControlProperty[] = "brevControl";

bool g_restoring = false;
// The control that was refused the focus, until the press that aimed at it is over.
QPointer<QWidget> g_refused_target;

}  // namespace

void MarkControlWidget(Control& control, QWidget* widget) {
  widget->setProperty(kControlProperty, QVariant::fromValue(static_cast<void*>(&control)));
}

Control* ControlOfWidget(QWidget* widget) {
  for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    QVariant mark = w->property(kControlProperty);
    if (mark.isValid()) return static_cast<Control*>(mark.value<void*>());
    if (w->isWindow()) break;
  }
  return nullptr;
}

bool RestoringFocus() { return g_restoring; }

bool FocusChangeRefused(Control& leaving) {
  if (g_restoring || !leaving.Validate.HasListeners()) return false;
  // While the focus moves, the application already names the new focus widget.
  Control* next = ControlOfWidget(QApplication::focusWidget());
  if (next == nullptr || next == &leaving || &next->Parent() != &leaving.Parent()) return false;
  if (!next->CausesValidation()) return false;
  int cancel = 0;
  Dispatch(leaving, "Validate", leaving.Validate, cancel);
  if (cancel == 0) return false;
  QWidget* back = leaving.Widget();
  if (back == nullptr) return false;
  g_refused_target = next->Widget();
  // The press that moved the focus is delivered right after this focus
  // change; the mark lasts until the events already queued have run.
  QTimer::singleShot(0, [] { g_refused_target = nullptr; });
  g_restoring = true;
  back->setFocus(Qt::OtherFocusReason);
  g_restoring = false;
  return true;
}

bool SwallowRefusedMouse(QWidget* widget) {
  return g_refused_target != nullptr && widget == g_refused_target.data();
}

}  // namespace brev::forms
