// Command buttons, check boxes and option buttons, standard and 3-D.
#pragma once

#include "forms/control.h"

class QAbstractButton;
class QCheckBox;
class QPushButton;
class QRadioButton;

namespace brev::forms {

inline constexpr int vbUnchecked = 0;
inline constexpr int vbChecked = 1;
inline constexpr int vbGrayed = 2;

class CommandButton : public Control {
 public:
  CommandButton(Container& in, std::string name, std::optional<int> index);
  bool HasText() const override { return true; }
  std::string Text() const override { return Caption(); }
  void SetText(const std::string& text) override { SetCaption(text); }
  std::string Caption() const;
  void SetCaption(const std::string& caption);
  // Enter anywhere on the form clicks the Default button, Escape the Cancel button.
  bool Default() const { return default_; }
  void SetDefault(bool on);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool on);
  // Shows a picture beside the caption (a file path); error 53 when it cannot be read.
  void SetPicture(const std::string& path);
  // Clicks the button as the user would (only when it is enabled).
  void PerformClick();

  Event<> MouseEnter;
  Event<> MouseLeave;

 protected:
  CommandButton(Container& in, std::string name, std::optional<int> index, ControlKind kind);

 private:
  QPushButton* button_;
  bool default_ = false;
  bool cancel_ = false;
};

// The 3-D command button of the control pack: a command button of its own kind.
class SSCommand : public CommandButton {
 public:
  SSCommand(Container& in, std::string name, std::optional<int> index)
      : CommandButton(in, std::move(name), index, ControlKind::SSCommand) {}
};

class CheckBox : public Control {
 public:
  CheckBox(Container& in, std::string name, std::optional<int> index);
  bool HasText() const override { return true; }
  std::string Text() const override { return Caption(); }
  void SetText(const std::string& text) override { SetCaption(text); }
  std::string Caption() const;
  void SetCaption(const std::string& caption);
  // vbUnchecked, vbChecked or vbGrayed; a change raises Click.
  int Value() const;
  void SetValue(int value);

 protected:
  CheckBox(Container& in, std::string name, std::optional<int> index, ControlKind kind);

 private:
  QCheckBox* box_;
};

class SSCheck : public CheckBox {
 public:
  SSCheck(Container& in, std::string name, std::optional<int> index)
      : CheckBox(in, std::move(name), index, ControlKind::SSCheck) {}
};

// Option buttons in one container exclude each other; becoming selected raises Click.
class OptionButton : public Control {
 public:
  OptionButton(Container& in, std::string name, std::optional<int> index);
  bool HasText() const override { return true; }
  std::string Text() const override { return Caption(); }
  void SetText(const std::string& text) override { SetCaption(text); }
  std::string Caption() const;
  void SetCaption(const std::string& caption);
  bool Value() const;
  void SetValue(bool selected);

 protected:
  OptionButton(Container& in, std::string name, std::optional<int> index, ControlKind kind);

 private:
  QRadioButton* button_;
};

class SSOption : public OptionButton {
 public:
  SSOption(Container& in, std::string name, std::optional<int> index)
      : OptionButton(in, std::move(name), index, ControlKind::SSOption) {}
};

}  // namespace brev::forms
