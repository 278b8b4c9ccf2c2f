#include "access_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>

#include <algorithm>
#include <vector>

#include "forms/form.h"

namespace brev::forms {

namespace {

const Form* FormOf(const QWidget* widget) {
  for (; widget != nullptr; widget = widget->parentWidget())
    if (const auto* form = dynamic_cast<const Form*>(widget)) return form;
  return nullptr;
}

// The key as an access key: Alt and a letter or digit, nothing else held.
bool IsAccessKey(const QKeyEvent& key) {
  const int code = key.key();
  return key.modifiers() == Qt::AltModifier &&
         ((code >= Qt::Key_A && code <= Qt::Key_Z) || (code >= Qt::Key_0 && code <= Qt::Key_9));
}

// The shown, enabled buttons of the focus window's own form whose caption
// marks the key; a child window's inside its frame are the child's.
std::vector<QAbstractButton*> ButtonsMarking(const QKeyEvent& key) {
  const Form* form = FormOf(QApplication::focusWidget());
  if (form == nullptr) return {};
  const QKeySequence pressed(QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(key.key())));
  std::vector<QAbstractButton*> marking;
  for (QAbstractButton* button : form->findChildren<QAbstractButton*>())
    if (button->isVisible() && button->isEnabled() && FormOf(button) == form &&
        QKeySequence::mnemonic(button->text()) == pressed)
      marking.push_back(button);
  return marking;
}

class WindowAccessKeys : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ShortcutOverride) {
      auto& key = static_cast<QKeyEvent&>(*event);
      if (!IsAccessKey(key)) return QObject::eventFilter(watched, event);
      std::vector<QAbstractButton*> marking = ButtonsMarking(key);
      if (marking.empty()) return QObject::eventFilter(watched, event);
      // Taken here, the key reaches no shortcut (the menu bar's among them)
      // and comes back as a key press, which presses the button instead.
      taken_.assign(marking.begin(), marking.end());
      taken_key_ = key.key();
      key.accept();
      return true;
    }
    if (event->type() == QEvent::KeyPress && !taken_.empty()) {
      const auto& key = static_cast<const QKeyEvent&>(*event);
      std::vector<QPointer<QAbstractButton>> taken;
      taken.swap(taken_);
      if (key.key() == taken_key_ && IsAccessKey(key)) {
        Press(taken);
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  static void Press(const std::vector<QPointer<QAbstractButton>>& buttons) {
    std::vector<QAbstractButton*> live;
    for (const QPointer<QAbstractButton>& button : buttons)
      if (button != nullptr) live.push_back(button);
    if (live.empty()) return;
    if (live.size() == 1) {
      live.front()->setFocus(Qt::ShortcutFocusReason);
      live.front()->animateClick();
      return;
    }
    const auto focused = std::find(live.begin(), live.end(), QApplication::focusWidget());
    QAbstractButton* next = focused == live.end() || focused + 1 == live.end() ? live.front() : *(focused + 1);
    next->setFocus(Qt::ShortcutFocusReason);
  }

  std::vector<QPointer<QAbstractButton>> taken_;
  int taken_key_ = 0;
};

}  // namespace

void GiveWindowsAccessKeysFirst() {
  static const bool installed = [] {
    auto* filter = new WindowAccessKeys;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
    return true;
  }();
  (void)installed;
}

}  // namespace brev::forms
