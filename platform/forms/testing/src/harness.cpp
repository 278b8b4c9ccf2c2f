/*
 * Drives forms inside a test program: finds controls by name, sends them synthetic Qt mouse, key
 * and drag events, and answers modal forms with scripts registered beforehand. Mouse, key and drop
 * input goes through Activate first and ends in Process, so queued effects have run before the
 * test looks at the result. While a harness lives, its scripted UI services and modal observer
 * replace the previous ones, which the destructor puts back. Modal trouble is collected in
 * script_errors_ and unanswered_ instead of being thrown.
 */
#include "forms/testing/harness.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "forms/component_controls.h"
#include "forms/drag_drop.h"
#include "forms/text1252.h"
#include "testsupport/event_loops.h"

namespace brev::forms::testing {

void EnsureApplication() {
  if (QApplication::instance() != nullptr) return;
  // Qt picks its platform when QApplication is constructed, so the default must be set before
  // that; a value already in the environment wins.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // QApplication keeps referring to argc and argv, so they must live as long as it does.
  static int argc = 1;
  static char name[] = "forms-test";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // lives for the whole test program
}

Harness::Harness() {
  EnsureApplication();
  auto ui = std::make_unique<ScriptedUiServices>();
  ui_ = ui.get();
  previous_ui_ = SetUiServices(std::move(ui));
  // The observer captures this, so it must be taken out again before the harness is gone.
  previous_observer_ = Forms().SetModalObserver([this](Form& form) {
    auto it = modal_scripts_.find(form.Name());
    try {
      if (it != modal_scripts_.end()) it->second(form);
    } catch (const std::exception& error) {
      script_errors_.push_back(form.Name() + ": " + error.what());
    }
    // A form still up after its script, or without one, would keep its modal loop waiting. A
    // script that throws before closing its form leaves an entry in both lists.
    if (form.IsLoaded() && form.IsModal() && form.Visible()) {
      unanswered_.push_back(form.Name());
      form.Unload();
      if (form.IsLoaded()) form.Hide();  // it refused: end the modal loop anyway
    }
  });
}

Harness::~Harness() {
  if (!Forms().UnloadAll(vbFormCode)) {
    // A form refused; take the rest down without asking them.
    while (Forms().Count() > 0) delete &Forms().Item(Forms().Count() - 1);
  }
  // Delivers what unloading left queued while this harness's observer and services are still
  // installed.
  Process();
  // A program under test may have asked the application to quit (its main
  // window's unload does), which would end every later modal loop at once.
  testsupport::ForgetPendingQuit();
  Forms().SetModalObserver(std::move(previous_observer_));
  SetUiServices(std::move(previous_ui_));
}

void Harness::OnModal(std::string form_name, std::function<void(Form&)> script) {
  // Registering a name again replaces its script; a script stays registered after it has run.
  modal_scripts_[std::move(form_name)] = std::move(script);
}

Control& Harness::Find(Form& form, std::string_view name, std::optional<int> index) {
  Control* control = form.FindControl(name, index);
  if (control == nullptr)
    throw std::logic_error("form " + form.Name() + " has no control " + std::string(name) +
                           (index ? "(" + std::to_string(*index) + ")" : std::string()));
  return *control;
}

void Harness::Activate(Form& form) {
  // An MDI child cannot become visible while the main form around it is hidden.
  if (MdiForm* main = Forms().MdiMain(); main != nullptr && form.MdiChild() && !main->Visible()) main->Show();
  if (!form.Visible()) form.Show();
  QWidget* top = form.Window()->window();
  if (!top->isActiveWindow()) {
    top->activateWindow();
    QApplication::setActiveWindow(top);
  }
  // An MDI child becomes the active one without moving the focus inside it.
  if (form.MdiChild() && Forms().MdiMain() != nullptr && form.Window() != &form)
    Forms().MdiMain()->Area()->setActiveSubWindow(static_cast<QMdiSubWindow*>(form.Window()));
  Process();
}

void Harness::Click(Form& form, std::string_view name, std::optional<int> index) {
  Control& control = Find(form, name, index);
  // A menu is fired directly, without a widget or activating its form.
  if (auto* menu = dynamic_cast<Menu*>(&control)) {
    menu->PerformClick();
    Process();
    return;
  }
  QWidget* widget = control.Widget();
  if (widget == nullptr) throw std::logic_error("control " + control.Name() + " cannot be clicked");
  Activate(form);
  QTest::mouseClick(widget, Qt::LeftButton, Qt::KeyboardModifiers(), widget->rect().center());
  Process();
}

void Harness::Focus(Form& form, std::string_view name, std::optional<int> index) {
  Control& control = Find(form, name, index);
  Activate(form);
  control.SetFocus();
  Process();
}

void Harness::Type(Form& form, std::string_view name, std::string_view text, std::optional<int> index) {
  Focus(form, name, index);
  QWidget* widget = Find(form, name, index).Widget();
  for (QChar c : ToQt(text)) {
    // "A" goes as a real key press; U+00E9 or a line feed goes as bare text with an unknown key,
    // so use Key to press Return.
    if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
      QTest::keyClick(widget, static_cast<char>(c.unicode()));  // with its key code
    else
      QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
  Process();
}

void Harness::Key(Form& form, std::string_view name, int qt_key, int qt_modifiers, std::optional<int> index) {
  Focus(form, name, index);
  QTest::keyClick(Find(form, name, index).Widget(), static_cast<Qt::Key>(qt_key),
                  Qt::KeyboardModifiers(qt_modifiers));
  Process();
}

void Harness::Drop(Form& form, std::string_view name, Control& source, std::optional<int> index) {
  QWidget* widget = Find(form, name, index).Widget();
  if (widget == nullptr) throw std::logic_error("nothing can be dropped on control " + std::string(name));
  Activate(form);
  // The events hold only a bare pointer to the data, which must outlive both.
  std::unique_ptr<QMimeData> data(NewDragData(source));
  const QPoint at = widget->rect().center();
  QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &enter);
  // As in a real drag, a control that refuses the enter event gets no drop; the test sees no
  // error.
  if (enter.isAccepted()) {
    QDropEvent drop(QPointF(at), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &drop);
  }
  Process();
}

std::string Harness::Text(Form& form, std::string_view name, std::optional<int> index) {
  return Find(form, name, index).Text();
}

void Harness::Process() {
  QCoreApplication::processEvents();
  // processEvents leaves deleteLater deletions pending, so they are sent explicitly; the second
  // pass handles what they post.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

}  // namespace brev::forms::testing
