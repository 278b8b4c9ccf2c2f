#include "core/form_helpers.h"

#include <QApplication>
#include <QMessageBox>

#include "core/data_dictionary.h"
#include "core/record_layer.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "core/unreachable_records.h"
#include "forms/event_dispatch.h"
#include "forms/form.h"
#include "forms/list_controls.h"
#include "forms/screen.h"
#include "forms/text_controls.h"
#include "forms/ui_services.h"

namespace brev::core {

namespace {

// A key or a click in one of the program's windows begins the user's next
// action: the boxes it shows name unreachable records only when its own
// reads found them so (ForgetUnreachableRecords). Keys and clicks in a
// message box answer the message of the action that showed it.
class UserActionWatch : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if ((type == QEvent::MouseButtonPress || type == QEvent::KeyPress) && watched->isWidgetType() &&
        qobject_cast<QMessageBox*>(static_cast<QWidget*>(watched)->window()) == nullptr)
      ForgetUnreachableRecords();
    return false;
  }
};

}  // namespace

void InstallFormServices() {
  SetMessageHandler([](const std::string& prompt, int buttons, const std::string& title) {
    return forms::MsgBox(prompt, buttons, title);
  });
  // The boxes windows show themselves name unreachable records as these do.
  forms::SetMessageCompletion(WithUnreachableRecordsNamed);
  // A read that failed in any handler of any window is told, never thrown
  // on into the event loop.
  // A failure the focus brought back, told already, only gives the window back.
  forms::SetHandlerFailureHook([](forms::Form* window, const std::exception& error, bool told_before) {
    const auto* failed = dynamic_cast<const RecordReadError*>(&error);
    if (failed == nullptr) return false;
    if (told_before)
      GiveWindowBack(window);
    else
      TellFailedRead(window, *failed);
    return true;
  });
  constexpr char kWatchName[] = "UserActionWatch";
  QCoreApplication* application = QCoreApplication::instance();
  if (application != nullptr && application->findChild<QObject*>(kWatchName, Qt::FindDirectChildrenOnly) == nullptr) {
    auto* watch = new UserActionWatch(application);
    watch->setObjectName(kWatchName);
    application->installEventFilter(watch);
  }
  SetBeepHandler([] { QApplication::beep(); });
}

// A handler that disabled its window or showed the hourglass while it read
// gives both back.
void GiveWindowBack(forms::Form* window) {
  if (window != nullptr && window->IsLoaded()) {
    window->SetEnabled(true);
    ShowDefaultPointer(*window);
  }
  SetScreenPointer(forms::vbDefault);
}

void TellFailedRead(forms::Form* window, const RecordReadError& error) {
  GiveWindowBack(window);
  forms::MsgBox(error.Told(), forms::vbExclamation, forms::AppTitle());
}

// The record layer's I/O clock owns the pointer while it runs.
void ShowHourglass(forms::Form& form) {
  if (IoClockActive()) return;
  forms::DoEvents();
  form.SetMousePointer(forms::vbHourglass);
  forms::DoEvents();
}

void ShowDefaultPointer(forms::Form& form) {
  if (IoClockActive()) return;
  form.SetMousePointer(forms::vbDefault);
}

void SetScreenPointer(int16_t kind) {
  if (IoClockActive()) return;
  forms::Screen::SetMousePointer(kind);
}

void SetFormReadOnly(forms::Form& form, int16_t read_only) {
  const bool locked = read_only != 0;
  const bool writable = read_only != -1;
  using forms::ControlKind;
  for (forms::Control* control : form.Controls()) {
    switch (control->Kind()) {
      case ControlKind::TextBox: {
        auto* box = static_cast<forms::TextBox*>(control);
        box->SetLocked(locked);
        box->SetTabStop(writable);
        break;
      }
      case ControlKind::ComboBox: {
        auto* combo = static_cast<forms::ComboBox*>(control);
        combo->SetLocked(locked);
        combo->SetTabStop(writable);
        if (combo->Style() == forms::vbComboDropdown && locked) combo->SetSelLength(0);
        break;
      }
      case ControlKind::MaskEdBox:
      case ControlKind::Label:
      case ControlKind::Timer:
      case ControlKind::CommandButton:
      case ControlKind::CommonDialog:
      case ControlKind::SSCommand:
      case ControlKind::SSActiveTabs:
      case ControlKind::SSPanel:
      case ControlKind::Menu:
        break;
      default:
        control->SetEnabled(writable);
        break;
    }
  }
}

void BeepWhenFull(forms::Control& box, const FieldDescriptor& field) {
  if (static_cast<int>(box.Text().size()) == field.length) Beep();
}

int16_t LinesPerControl(forms::Form& form, forms::Control& control) {
  const double h = form.TextHeight("I");
  if (h <= 0) return 0;
  return static_cast<int16_t>((control.Height() - h / 7) / h);
}

void SizeControlToCaption(const std::string& caption, forms::Control& control, forms::Form& form) {
  const std::string font = form.FontName();
  const bool bold = form.FontBold();
  const double size = form.FontSize();
  form.SetFontName(control.FontName());
  form.SetFontBold(control.FontBold());
  form.SetFontSize(control.FontSize());
  std::string text = caption;
  while (!text.empty() && form.TextWidth(text) > control.Width()) text.pop_back();
  control.SetText(text);
  control.SetCutCaption(text.size() < caption.size() ? caption : std::string());
  form.SetFontName(font);
  form.SetFontBold(bold);
  form.SetFontSize(size);
}

std::string ControlDateBox::Text() const { return control_.Text(); }
void ControlDateBox::SetText(const std::string& text) { control_.SetText(text); }

void ControlDateBox::SetFormatAndMask(const std::string&, const std::string& input_mask) {
  if (control_.Kind() == forms::ControlKind::MaskEdBox) static_cast<forms::MaskEdBox&>(control_).SetMask(input_mask);
}

void ControlDateBox::Select(int start, int length) {
  try {
    if (control_.Kind() == forms::ControlKind::MaskEdBox) {
      auto& box = static_cast<forms::MaskEdBox&>(control_);
      box.SetSelStart(start);
      box.SetSelLength(length);
    } else if (control_.Kind() == forms::ControlKind::TextBox) {
      auto& box = static_cast<forms::TextBox&>(control_);
      box.SetSelStart(start);
      box.SetSelLength(length);
    }
  } catch (const std::exception&) {
    // Selecting is a courtesy; errors of the box are ignored.
  }
}

bool ControlDateBox::CanTakeFocus() const { return control_.Enabled() && control_.Visible(); }
void ControlDateBox::SetFocus() { control_.SetFocus(); }

}  // namespace brev::core
