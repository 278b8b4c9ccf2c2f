/*
 * Implements controls that hand no widget to Control: a timer over QTimer, a menu entry over
 * QAction, and the common dialogs, which are shown through Ui(). Timer and Menu turn a Qt signal
 * into an event. CommonDialog works through its members: code fills them in, a Show method passes
 * them on, and the answer is written back once the user accepts. A cancelled dialog leaves them as
 * they were.
 */
#include "forms/component_controls.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

#include "forms/event_dispatch.h"
#include "forms/form.h"
#include "forms/run_time_error.h"
#include "forms/text1252.h"

namespace brev::forms {

// ---- Timer ----

Timer::Timer(Container& in, std::string name, std::optional<int> index)
    : Control(in.OwnerForm(), std::move(name), ControlKind::Timer, index), timer_(new QTimer) {
  QObject::connect(timer_, &QTimer::timeout, [this] { Dispatch(*this, "Elapsed", Elapsed); });
}

// The QTimer has no Qt parent, so it is freed here; that also ends the connection whose handler
// captured `this`.
Timer::~Timer() { delete timer_; }

void Timer::SetInterval(int milliseconds) {
  // Zero is accepted and keeps the timer stopped, even when enabled.
  if (milliseconds < 0 || milliseconds > 65535) throw RunTimeError(kErrInvalidProperty, "Invalid property value");
  interval_ = milliseconds;
  Restart();
}

void Timer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Restart();
}

// Setting Interval or Enabled starts the count again.
void Timer::Restart() {
  timer_->stop();
  // Qt fires a zero interval at each pass of the event loop, hence the test. Setting the same
  // value again also restarts the count.
  if (enabled_ && interval_ > 0) timer_->start(interval_);
}

// ---- Menu ----

Menu::Menu(Form& form, std::string name, std::optional<int> index, QAction* action)
    : Control(form, std::move(name), ControlKind::Menu, index), action_(action) {
  QObject::connect(action_, &QAction::triggered, [this] { Dispatch(*this, "Click", Click); });
}

// The entry owns both objects, including the action its creator passed in. QAction::setMenu does
// not take the sub-menu over, so it is deleted separately.
Menu::~Menu() {
  delete sub_menu_;
  delete action_;
}

std::string Menu::Caption() const {
  // SetCaption leaves a separator's text empty, so the "-" is given back from the separator flag.
  return action_->isSeparator() ? std::string("-") : FromQt(action_->text());
}

void Menu::SetCaption(const std::string& caption) {
  // A separator shows its line only: a text on it would be drawn beside it.
  const bool separator = caption == "-";
  action_->setSeparator(separator);
  action_->setText(separator ? QString() : ToQt(caption));
}

bool Menu::Enabled() const { return action_->isEnabled(); }
void Menu::SetEnabled(bool enabled) { action_->setEnabled(enabled); }
bool Menu::Visible() const { return action_->isVisible(); }
void Menu::SetVisible(bool visible) { action_->setVisible(visible); }
bool Menu::Checked() const { return action_->isChecked(); }

void Menu::SetChecked(bool checked) {
  // An action has to be checkable to show its mark. setChecked does not emit triggered, so no
  // Click follows.
  action_->setCheckable(true);
  action_->setChecked(checked);
}

// Made at the first call, so an entry never asked for a sub-menu stays a plain action; later calls
// return the same menu.
QMenu* Menu::SubMenu() {
  if (sub_menu_ == nullptr) {
    sub_menu_ = new QMenu;
    sub_menu_->setTitle(action_->text());
    action_->setMenu(sub_menu_);
  }
  return sub_menu_;
}

void Menu::PerformClick() {
  if (action_->isEnabled() && action_->isVisible()) action_->trigger();
}

// ---- CommonDialog ----

CommonDialog::CommonDialog(Container& in, std::string name, std::optional<int> index)
    : Control(in.OwnerForm(), std::move(name), ControlKind::CommonDialog, index) {}

// Ends each cancelled Show method: it throws when CancelError is set, otherwise it gives the false
// they return.
bool CommonDialog::Cancelled() {
  if (CancelError) throw RunTimeError(kErrCancelled, "Cancel was selected.");
  return false;
}

FileDialogRequest CommonDialog::Request() const {
  FileDialogRequest r;
  r.title = DialogTitle;
  r.filter = Filter;
  r.filter_index = FilterIndex;
  r.initial_dir = InitDir;
  r.file_name = FileName;
  r.flags = Flags;
  return r;
}

bool CommonDialog::ShowOpen() {
  if (Flags & cdlOFNAllowMultiselect) {
    std::optional<std::vector<std::string>> chosen = Ui().ShowOpenFiles(Request());
    // An empty list counts as cancelled, which also keeps front() below from reading an empty
    // vector.
    if (!chosen || chosen->empty()) return Cancelled();
    FileNames = std::move(*chosen);
    FileName = FileNames.front();
    return true;
  }
  std::optional<std::string> chosen = Ui().ShowOpen(Request());
  if (!chosen) return Cancelled();
  FileName = *chosen;
  // Filled in here too, so code can read either member after both kinds of choice; with several
  // files, FileName is the first of them.
  FileNames = {FileName};
  return true;
}

bool CommonDialog::ShowSave() {
  std::optional<std::string> chosen = Ui().ShowSave(Request());
  if (!chosen) return Cancelled();
  FileName = *chosen;
  return true;
}

bool CommonDialog::ShowColor() {
  std::optional<Colour> chosen = Ui().ShowColour(Color);
  if (!chosen) return Cancelled();
  Color = *chosen;
  return true;
}

bool CommonDialog::ShowPrinter() {
  // The dialog works on this copy, so what it changes before a cancel does not reach the members.
  PrintSettings settings{Copies, FromPage, ToPage, (Flags & cdlPDPrintToFile) != 0, InitDir};
  if (!Ui().ShowPrinter(settings)) return Cancelled();
  Copies = settings.copies;
  FromPage = settings.from_page;
  ToPage = settings.to_page;
  // Rewrites the print-to-file bit alone; the other flags keep their values.
  Flags = settings.print_to_file ? (Flags | cdlPDPrintToFile) : (Flags & ~cdlPDPrintToFile);
  return true;
}

void CommonDialog::ShowHelp() {
  // The data depends on the command: the key for a partial-key search, the number as text for a
  // context (120 becomes "120"), otherwise empty.
  std::string data = HelpCommand == HELP_PARTIALKEY ? HelpKey
                     : HelpCommand == HELP_CONTEXT  ? std::to_string(HelpContext)
                                                    : std::string();
  Ui().ShowHelp(HelpFile, HelpCommand, data);
}

}  // namespace brev::forms
