/*
 * Wraps Qt's push button, check box and radio button as form controls. Each constructor hands a
 * new widget to Control, keeps a typed pointer to it and connects a Qt signal to Dispatch, which
 * takes the control, the event's name and its handler. Captions and values are read from and
 * written to the widget itself, so there is no second copy to keep in step. The default and cancel
 * flags are the exception: they are kept here and also registered with the parent container.
 */
#include "forms/button_controls.h"

#include <QCheckBox>
#include <QEnterEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

#include "caption_button.h"
#include "forms/event_dispatch.h"
#include "forms/form.h"
#include "forms/run_time_error.h"
#include "forms/text1252.h"

namespace brev::forms {

namespace {

// A push button that reports the pointer entering and leaving it.
class HoverButton : public CaptionButton {
 public:
  // Null until the CommandButton constructor sets it; until then the pointer events go to the base
  // class alone.
  CommandButton* button = nullptr;

 protected:
  void enterEvent(QEnterEvent* event) override {
    CaptionButton::enterEvent(event);
    if (button != nullptr) Dispatch(*button, "MouseEnter", button->MouseEnter);
  }
  void leaveEvent(QEvent* event) override {
    CaptionButton::leaveEvent(event);
    if (button != nullptr) Dispatch(*button, "MouseLeave", button->MouseLeave);
  }
};

}  // namespace

// ---- CommandButton ----

CommandButton::CommandButton(Container& in, std::string name, std::optional<int> index)
    : CommandButton(in, std::move(name), index, ControlKind::CommandButton) {}

CommandButton::CommandButton(Container& in, std::string name, std::optional<int> index, ControlKind kind)
    : Control(in, std::move(name), kind, index, new HoverButton, true),
      button_(static_cast<QPushButton*>(Widget())) {
  InitColours(kColourButtonFace, kColourButtonText);
  static_cast<HoverButton*>(button_)->button = this;
  // Inside a QDialog, Qt makes push buttons auto-default, so a focused one would take the Enter
  // key. With this off, a button becomes the default through SetDefault.
  button_->setAutoDefault(false);
  QObject::connect(button_, &QPushButton::clicked, [this] { Dispatch(*this, "Click", Click); });
}

std::string CommandButton::Caption() const { return FromQt(button_->text()); }
void CommandButton::SetCaption(const std::string& caption) { button_->setText(ToQt(caption)); }

// The second argument of RegisterDialogButton tells the roles apart: true for the default button,
// false for the cancel button. Switching a role off is registered as well.
void CommandButton::SetDefault(bool on) {
  default_ = on;
  button_->setDefault(on);
  Parent().RegisterDialogButton(this, true, on);
}

// QPushButton has no cancel role, so nothing is set on the widget here.
void CommandButton::SetCancel(bool on) {
  cancel_ = on;
  Parent().RegisterDialogButton(this, false, on);
}

void CommandButton::SetPicture(const std::string& path) {
  QPixmap picture;
  // Loaded before the button is touched: when loading fails, the error leaves the old picture in
  // place.
  if (!picture.load(ToQt(path))) throw RunTimeError(53, "File not found");
  button_->setIcon(QIcon(picture));
  // Without this the icon would be scaled down to the style's usual icon size.
  button_->setIconSize(picture.size());
}

void CommandButton::PerformClick() {
  // click() emits clicked, so code takes the same path to the Click event as the user. A button
  // that is hidden, itself or through its parent, is not pressed.
  if (button_->isEnabled() && button_->isVisible()) button_->click();
}

// ---- CheckBox ----

CheckBox::CheckBox(Container& in, std::string name, std::optional<int> index)
    : CheckBox(in, std::move(name), index, ControlKind::CheckBox) {}

CheckBox::CheckBox(Container& in, std::string name, std::optional<int> index, ControlKind kind)
    : Control(in, std::move(name), kind, index, new QCheckBox, true), box_(static_cast<QCheckBox*>(Widget())) {
  InitColours(kColourButtonFace, kColourButtonText);
  box_->setTristate(false);
  // stateChanged also fires when code changes the state, so SetValue raises Click too, but not
  // when the value is the one already shown.
  QObject::connect(box_, &QCheckBox::stateChanged, [this] { Dispatch(*this, "Click", Click); });
}

std::string CheckBox::Caption() const { return FromQt(box_->text()); }
void CheckBox::SetCaption(const std::string& caption) { box_->setText(ToQt(caption)); }

int CheckBox::Value() const {
  switch (box_->checkState()) {
    case Qt::Checked: return vbChecked;
    case Qt::PartiallyChecked: return vbGrayed;
    default: return vbUnchecked;
  }
}

void CheckBox::SetValue(int value) {
  // Checked first, so a refused value leaves the box as it was.
  if (value != vbUnchecked && value != vbChecked && value != vbGrayed)
    throw RunTimeError(kErrInvalidProperty, "Invalid property value");
  box_->setCheckState(value == vbChecked ? Qt::Checked : value == vbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
}

// ---- OptionButton ----

OptionButton::OptionButton(Container& in, std::string name, std::optional<int> index)
    : OptionButton(in, std::move(name), index, ControlKind::OptionButton) {}

OptionButton::OptionButton(Container& in, std::string name, std::optional<int> index, ControlKind kind)
    : Control(in, std::move(name), kind, index, new QRadioButton, true),
      button_(static_cast<QRadioButton*>(Widget())) {
  InitColours(kColourButtonFace, kColourButtonText);
  // When the choice moves from one button to another, both emit toggled; testing `on` gives a
  // Click to the newly chosen one and none to the one cleared.
  QObject::connect(button_, &QRadioButton::toggled, [this](bool on) {
    if (on) Dispatch(*this, "Click", Click);
  });
}

std::string OptionButton::Caption() const { return FromQt(button_->text()); }
void OptionButton::SetCaption(const std::string& caption) { button_->setText(ToQt(caption)); }
bool OptionButton::Value() const { return button_->isChecked(); }
void OptionButton::SetValue(bool selected) {
  // Goes on past this block only to clear a button that is selected now.
  if (selected || !button_->isChecked()) {
    button_->setChecked(selected);
    return;
  }
  // An exclusive button cannot be cleared by itself; code may clear it.
  button_->setAutoExclusive(false);
  // Qt ignores this call while the button is the checked one of an exclusive group. The
  // toggled(false) it emits raises no Click.
  button_->setChecked(false);
  // Needed again so that choosing a button later clears its neighbours.
  button_->setAutoExclusive(true);
}

}  // namespace brev::forms
