#include "forms/testing/focus_after_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include <chrono>

#include "forms/scripted_ui_services.h"
#include "forms/testing/handler_sweep.h"
#include "forms/text1252.h"
#include "testsupport/wait.h"

namespace brev::forms::testing {

namespace {

constexpr std::chrono::seconds kActivationWait{10};

bool BecomesActive(QWidget& window) {
  return testsupport::WaitUntil([&] {
    QCoreApplication::processEvents();
    return QApplication::activeWindow() == &window;
  }, kActivationWait);
}

// The box on the screen, modal, until it has the activation; then answered.
void ShowOnScreen(const MsgBoxRecord& record) {
  QMessageBox box(QMessageBox::Warning, ToQt(record.shown_title), ToQt(record.prompt));
  box.setWindowModality(Qt::ApplicationModal);
  box.show();
  BecomesActive(box);
  box.hide();
}

// The form holding `widget`, or nullptr.
const Form* FormOf(const QWidget* widget) {
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget())
    if (const auto* form = dynamic_cast<const Form*>(w)) return form;
  return nullptr;
}

// "form.control", or what else holds the focus.
std::string NameOf(const QWidget* widget) {
  if (widget == nullptr) return "nothing";
  const Form* form = FormOf(widget);
  if (form != nullptr)
    for (const Control* control : form->Controls())
      if (control->Widget() == widget) return form->Name() + "." + control->Name();
  return (form != nullptr ? form->Name() + " " : std::string()) + widget->metaObject()->className();
}

}  // namespace

std::vector<std::string> FocusAfterBoxFindings(Harness& h, const std::function<Form*()>& open,
                                               const std::function<void(const std::function<void()>&)>& run,
                                               const std::function<bool(const std::string&)>& passed_over) {
  std::vector<std::string> findings;
  h.Ui().SetBoxOnScreen(ShowOnScreen);
  for (size_t i = 0;; ++i) {
    Form* form = open();
    if (form == nullptr) break;
    const std::vector<FiredHandler> handlers = HandlersOf(*form);
    if (i >= handlers.size()) break;
    const std::string& handler = handlers[i].name;
    if (passed_over && passed_over(handler)) continue;
    h.Activate(*form);
    const QPointer<Form> watched = form;
    const QPointer<QWidget> window = form->Window()->window();
    const size_t before = h.Ui().MessageBoxes().size();
    run(handlers[i].fire);
    if (h.Ui().MessageBoxes().size() == before || !watched || !watched->IsLoaded() || !window ||
        !window->isVisible() || (QApplication::activeModalWidget() != nullptr &&
                                 QApplication::activeModalWidget() != window.data())) {
      h.Process();
      continue;
    }
    // Held where the handler left it in its own window; a handler that left
    // the focus in none of its controls (the main window's commands open
    // other windows) leaves the choice to the window system.
    const QPointer<QWidget> left = window->focusWidget();
    if (left == nullptr || FormOf(left) != watched.data()) {
      h.Process();
      continue;
    }
    window->activateWindow();
    if (!BecomesActive(*window)) {
      findings.push_back(handler + ": its window never took the activation back");
      continue;
    }
    h.Process();
    if (QApplication::focusWidget() != left.data())
      findings.push_back(handler + ": left in " + NameOf(left) + ", then in " + NameOf(QApplication::focusWidget()));
  }
  h.Ui().SetBoxOnScreen({});
  return findings;
}

}  // namespace brev::forms::testing
