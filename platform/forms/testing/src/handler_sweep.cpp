/*
 * Builds a list of named closures, each of which fires one event of a form or of its controls.
 * Control events come first and are listed when they have a listener; they go through Dispatch
 * with fixed arguments. The form's own entries follow and mostly send it a Qt event. The closures
 * refer to the live form and controls, so they must not be fired after those are destroyed.
 */
#include "forms/testing/handler_sweep.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>

#include "forms/button_controls.h"
#include "forms/calendar_control.h"
#include "forms/component_controls.h"
#include "forms/container_controls.h"
#include "forms/event_dispatch.h"
#include "forms/keys.h"
#include "forms/list_controls.h"
#include "forms/scroll_bar.h"
#include "forms/view_controls.h"

namespace brev::forms::testing {

namespace {

class Sweep {
 public:
  explicit Sweep(Form& form) : form_(form) {}

  // Moves the list out, so a Sweep serves for one call.
  std::vector<FiredHandler> Handlers() {
    for (Control* control : form_.Controls()) AddControl(*control);
    AddFormOwn();
    return std::move(handlers_);
  }

 private:
  // The arguments are copied into the closure, so each entry has its own set; mutable lets
  // Dispatch receive them as non-const values. Listeners are checked here, at listing time: one
  // attached later gets no entry.
  template <class... Params, class... Args>
  void Add(Control& control, const char* name, Event<Params...>& event, Args... args) {
    if (!event.HasListeners()) return;
    handlers_.push_back({HandlerName(control, name), [&control, name, &event, args...]() mutable {
                           Dispatch(control, name, event, args...);
                         }});
  }

  void AddControl(Control& c) {
    int key = vbKeyReturn, ascii = '\r', cancel = 0;
    Add(c, "Click", c.Click);
    Add(c, "DblClick", c.DblClick);
    Add(c, "GotFocus", c.GotFocus);
    Add(c, "LostFocus", c.LostFocus);
    Add(c, "Change", c.Change);
    Add(c, "KeyDown", c.KeyDown, key, 0);
    Add(c, "KeyPress", c.KeyPress, ascii);
    Add(c, "KeyUp", c.KeyUp, key, 0);
    Add(c, "MouseDown", c.MouseDown, vbLeftButton, 0, 0, 0);
    Add(c, "MouseUp", c.MouseUp, vbLeftButton, 0, 0, 0);
    Add(c, "Validate", c.Validate, cancel);
    // Written out because Add would copy its arguments, while the drag source must be a reference
    // to a control; here the control is dropped on itself.
    if (c.DragDrop.HasListeners())
      handlers_.push_back({HandlerName(c, "DragDrop"), [&c] { Dispatch(c, "DragDrop", c.DragDrop, c, 0, 0); }});
    if (auto* button = dynamic_cast<CommandButton*>(&c)) {
      Add(c, "MouseEnter", button->MouseEnter);
      Add(c, "MouseLeave", button->MouseLeave);
    }
    if (auto* calendar = dynamic_cast<Calendar*>(&c)) Add(c, "SelChange", calendar->SelChange);
    if (auto* timer = dynamic_cast<Timer*>(&c)) Add(c, "Elapsed", timer->Elapsed);
    if (auto* picture = dynamic_cast<PictureBox*>(&c)) Add(c, "Paint", picture->Paint);
    if (auto* combo = dynamic_cast<ComboBox*>(&c)) Add(c, "DropDown", combo->DropDown);
    if (auto* bar = dynamic_cast<VScrollBar*>(&c)) Add(c, "Change", bar->Change);
    if (auto* grid = dynamic_cast<MSFlexGrid*>(&c)) Add(c, "RowColChange", grid->RowColChange);
    if (auto* tree = dynamic_cast<TreeView*>(&c)) Add(c, "NodeClick", tree->NodeClick, std::string());
    if (auto* list = dynamic_cast<ListView*>(&c)) {
      Add(c, "ItemClick", list->ItemClick, 1);
      Add(c, "ColumnClick", list->ColumnClick, 1);
    }
  }

  // Makes no listener check, so a form without controls still yields six entries.
  void AddOwn(const char* name, std::function<void()> fire) { handlers_.push_back({name, std::move(fire)}); }

  // The form's own handlers, from the Qt events that raise them.
  void AddFormOwn() {
    // The closures capture this reference and not the Sweep, which is a temporary in HandlersOf
    // and is gone before they run.
    Form& form = form_;
    AddOwn("Form_GotFocus", [&form] {
      QFocusEvent focus(QEvent::FocusIn, Qt::OtherFocusReason);
      // sendEvent delivers before it returns, so the event can live on the stack.
      QCoreApplication::sendEvent(&form, &focus);
    });
    AddOwn("Form_Resize", [&form] {
      // Old and new size are equal: the handler runs without the form changing size.
      QResizeEvent resize(form.size(), form.size());
      QCoreApplication::sendEvent(&form, &resize);
    });
    // Deactivation is raised too, so what it causes also shows under this name.
    AddOwn("Form_Activate", [&form] {
      form.RaiseDeactivate();
      form.RaiseActivate();
    });
    AddOwn("Form_KeyDown", [&form] {
      QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
      QCoreApplication::sendEvent(&form, &key);
    });
    AddOwn("Form_MouseDown", [&form] {
      const QPointF at(1, 1);
      QMouseEvent press(QEvent::MouseButtonPress, at, form.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
      QCoreApplication::sendEvent(&form, &press);
    });
    // Stays last because closing may unload the form the other closures refer to.
    AddOwn("Form_QueryUnload", [&form] {
      QCloseEvent close;
      QCoreApplication::sendEvent(&form, &close);
    });
  }

  Form& form_;
  std::vector<FiredHandler> handlers_;
};

}  // namespace

std::vector<FiredHandler> HandlersOf(Form& form) { return Sweep(form).Handlers(); }

}  // namespace brev::forms::testing
