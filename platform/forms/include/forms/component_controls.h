// Controls without a window of their own: the timer, menu items and the
// common dialog (which asks the UI services for its dialogs).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "forms/control.h"
#include "forms/ui_services.h"

class QAction;
class QMenu;
class QTimer;

namespace brev::forms {

// Raises Elapsed every Interval milliseconds while enabled (Interval 0: never).
class Timer : public Control {
 public:
  Timer(Container& in, std::string name, std::optional<int> index);
  ~Timer() override;
  int Interval() const { return interval_; }
  void SetInterval(int milliseconds);
  bool Enabled() const override { return enabled_; }
  void SetEnabled(bool enabled) override;

  Event<> Elapsed;

 private:
  void Restart();
  QTimer* timer_;
  int interval_ = 0;
  bool enabled_ = true;
};

// A menu of the menu bar or an item of a menu. "&" marks the access key;
// caption "-" makes a separator.
class Menu : public Control {
 public:
  // Use Form::AddMenu.
  Menu(Form& form, std::string name, std::optional<int> index, QAction* action);
  ~Menu() override;
  bool HasText() const override { return true; }
  std::string Text() const override { return Caption(); }
  void SetText(const std::string& text) override { SetCaption(text); }
  std::string Caption() const;
  void SetCaption(const std::string& caption);
  bool Enabled() const override;
  void SetEnabled(bool enabled) override;
  bool Visible() const override;
  void SetVisible(bool visible) override;
  bool Checked() const;
  void SetChecked(bool checked);
  // The sub-menu that items of this menu go into (made on first use).
  QMenu* SubMenu();
  QAction* Action() const { return action_; }
  // Chooses the item as the user would (only when it is enabled and visible).
  void PerformClick();

 private:
  QAction* action_;
  QMenu* sub_menu_ = nullptr;
};

// Printer dialog flag: set after ShowPrinter when the user chose to print to a file.
inline constexpr int cdlPDPrintToFile = 0x20;
// Printer dialog flag: the dialog offers no printing to a file (the caller
// prints only on a printer).
inline constexpr int cdlPDHidePrintToFile = 0x80000;
// File dialog flags.
inline constexpr int cdlOFNOverwritePrompt = 0x2;    // ask before a name that is there is replaced
inline constexpr int cdlOFNHideReadOnly = 0x4;
inline constexpr int cdlOFNAllowMultiselect = 0x200;  // several files (FileNames lists them)
inline constexpr int cdlOFNPathMustExist = 0x800;
inline constexpr int cdlOFNFileMustExist = 0x1000;    // an open dialog refuses a name that is not there
inline constexpr int cdlOFNCreatePrompt = 0x2000;     // ask before a name that is not there is made

// The common dialog: open, save, colour, printer and help, through Ui().
class CommonDialog : public Control {
 public:
  CommonDialog(Container& in, std::string name, std::optional<int> index);

  std::string DialogTitle;
  std::string Filter;
  int FilterIndex = 1;
  std::string InitDir;
  std::string FileName;
  // After ShowOpen: every chosen file's full path. With cdlOFNAllowMultiselect
  // the user may choose several; FileName is then the first.
  std::vector<std::string> FileNames;
  int Flags = 0;
  Colour Color = 0;
  int Copies = 1;
  int FromPage = 0;
  int ToPage = 0;
  std::string HelpFile;
  int HelpCommand = 0;
  int HelpContext = 0;
  std::string HelpKey;
  // When set, a cancelled dialog raises run-time error 32755.
  bool CancelError = false;

  // Each returns false when the user cancelled (and CancelError is off).
  bool ShowOpen();
  bool ShowSave();
  bool ShowColor();
  bool ShowPrinter();
  void ShowHelp();

 private:
  bool Cancelled();
  FileDialogRequest Request() const;
};

}  // namespace brev::forms
