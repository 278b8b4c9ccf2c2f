#include "forms/desktop_ui_services.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPointer>
#include <QUrl>

#include <charconv>
#include <fstream>
#include <iterator>

#include "file_dialog.h"
#include "forms/help_file.h"
#include "forms/qt_print_job.h"
#include "forms/screen.h"
#include "forms/text1252.h"
#include "forms/window_title.h"
#include "help_window.h"
#include "paths/paths.h"
#include "pointer_shape.h"

namespace brev::forms {

namespace {

QMessageBox::Icon IconOf(int buttons) {
  switch (buttons & 0x70) {
    case vbCritical: return QMessageBox::Critical;
    case vbQuestion: return QMessageBox::Question;
    case vbExclamation: return QMessageBox::Warning;
    case vbInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

QMessageBox::StandardButton ButtonOf(int answer) {
  switch (answer) {
    case vbOK: return QMessageBox::Ok;
    case vbCancel: return QMessageBox::Cancel;
    case vbAbort: return QMessageBox::Abort;
    case vbRetry: return QMessageBox::Retry;
    case vbIgnore: return QMessageBox::Ignore;
    case vbYes: return QMessageBox::Yes;
    default: return QMessageBox::No;
  }
}

QWidget* DialogParent() { return QApplication::activeWindow(); }

// The dialog's file printer stands for print-to-file, whose file the caller
// asks for with its own dialog (its filter, folder and extension) and writes
// as a text list: the print dialog asks for no name of its own, which would
// go unused, and its entry says what it writes rather than the PDF the
// toolkit's own file printer would. Chosen, it says its own type and offers
// no properties (paper and margins), which a text list has none of. The
// dialog fills its parts as it shows itself, and again whenever a printer is
// chosen; they are changed after it.
class FilePrinterAsPrintToFile : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    for (const char* part : {"lOutput", "filename", "fileBrowser"})
      if (auto* widget = watched->findChild<QWidget*>(QLatin1String(part))) widget->hide();
    auto* printers = watched->findChild<QComboBox*>(QStringLiteral("printers"));
    if (printers == nullptr) return false;
    const int entry = printers->findText(QCoreApplication::translate("QPrintDialog", "Print to File (PDF)"));
    if (entry < 0) return false;
    printers->setItemText(entry, QString::fromLatin1(kPrintToFileEntry));
    auto* dialog = static_cast<QWidget*>(watched);
    // Connected after the dialog's own handler, so it runs after it.
    if (!connected_)
      connect(printers, &QComboBox::currentIndexChanged, this, [dialog, entry](int chosen) {
        if (chosen == entry) ShowAsTextPrinter(*dialog);
      });
    connected_ = true;
    if (printers->currentIndex() == entry) ShowAsTextPrinter(*dialog);
    return false;
  }

 private:
  static void ShowAsTextPrinter(QWidget& dialog) {
    if (auto* type = dialog.findChild<QLabel*>(QStringLiteral("type"))) type->setText(QStringLiteral("Write text file"));
    if (auto* properties = dialog.findChild<QWidget*>(QStringLiteral("properties"))) properties->setEnabled(false);
  }

  bool connected_ = false;
};

}  // namespace

std::string QtNameFilters(const std::string& filter) {
  QStringList parts = ToQt(filter).split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    if (patterns.isEmpty()) continue;  // the "||" that ends a filter
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    // A description that shows its patterns already ("Text (*.txt)") is
    // the filter as it stands: the dialog reads them from its brackets.
    const QString shown = QStringLiteral("(") + patterns + QLatin1Char(')');
    filters << (parts[i].endsWith(shown) ? parts[i] : parts[i] + QLatin1Char(' ') + shown);
  }
  return FromQt(filters.join(QStringLiteral(";;")));
}

int DesktopUiServices::ShowMsgBox(const std::string& prompt, int buttons, const std::string& title) {
  QMessageBox box(IconOf(buttons), ToQt(title.empty() ? AppTitle() : title), ToQt(prompt), QMessageBox::NoButton,
                  DialogParent());
  std::vector<int> answers = AnswersOfButtons(buttons);
  for (int answer : answers) box.addButton(ButtonOf(answer));
  box.setDefaultButton(ButtonOf(DefaultAnswer(buttons)));
  KeepTitleShown(box);
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  for (int answer : answers)
    if (clicked == box.button(ButtonOf(answer))) return answer;
  // Closed without a button: the Cancel answer where there is one.
  return std::find(answers.begin(), answers.end(), vbCancel) != answers.end() ? vbCancel : answers.back();
}

std::optional<std::string> DesktopUiServices::ShowOpen(const FileDialogRequest& request) {
  std::optional<QStringList> chosen = RunFileDialog(DialogParent(), request, false);
  if (!chosen) return std::nullopt;
  return FromQt(chosen->front());
}

std::optional<std::vector<std::string>> DesktopUiServices::ShowOpenFiles(const FileDialogRequest& request) {
  std::optional<QStringList> chosen = RunFileDialog(DialogParent(), request, false);
  if (!chosen) return std::nullopt;
  std::vector<std::string> files;
  for (const QString& file : *chosen) files.push_back(FromQt(file));
  return files;
}

std::optional<std::string> DesktopUiServices::ShowSave(const FileDialogRequest& request) {
  std::optional<QStringList> chosen = RunFileDialog(DialogParent(), request, true);
  if (!chosen) return std::nullopt;
  return FromQt(chosen->front());
}

std::string DesktopUiServices::InputBox(const std::string& prompt, const std::string& title,
                                        const std::string& default_text) {
  bool accepted = false;
  const QString text = QInputDialog::getText(DialogParent(), ToQt(title.empty() ? AppTitle() : title),
                                             ToQt(prompt), QLineEdit::Normal, ToQt(default_text), &accepted);
  return accepted ? FromQt(text) : std::string();
}

std::optional<Colour> DesktopUiServices::ShowColour(Colour initial) {
  QColor chosen = QColorDialog::getColor(ToQColor(initial), DialogParent());
  if (!chosen.isValid()) return std::nullopt;
  return FromQColor(chosen);
}

bool DesktopUiServices::ShowPrinter(PrintSettings& settings) {
  QPrinter printer;
  printer.setCopyCount(settings.copies);
  if (settings.from_page > 0) printer.setFromTo(settings.from_page, settings.to_page);
  const bool offered = settings.print_to_file_offered;
  // The file printer's name stands in the folder given (the dialog itself
  // would offer the program's working folder); it is set where the file
  // printer is the choice already: remembered, or the only printer there is.
  if (offered && (settings.print_to_file || QPrinterInfo::availablePrinterNames().isEmpty())) {
    const QString folder = settings.file_folder.empty() ? QDir::homePath() : ToQt(settings.file_folder);
    printer.setOutputFileName(QDir(folder).filePath(QStringLiteral("print.pdf")));
  }
  QPrintDialog dialog(&printer, DialogParent());
  // Without the option the dialog lists no file printer.
  dialog.setOption(QAbstractPrintDialog::PrintToFile, offered);
  FilePrinterAsPrintToFile file_printer;
  dialog.installEventFilter(&file_printer);
  if (dialog.exec() != QDialog::Accepted) return false;
  settings.copies = printer.copyCount();
  settings.from_page = printer.fromPage();
  settings.to_page = printer.toPage();
  // The dialog's file printer stands for print-to-file; the caller asks
  // for the file itself.
  settings.print_to_file = offered && !printer.outputFileName().isEmpty();
  return true;
}

std::unique_ptr<PrintJob> DesktopUiServices::StartPrintJob(const std::string& document_name) {
  return StartQtPrintJob(document_name);
}

namespace {
// The program's one help window, while it is open.
QPointer<HelpWindow>& OpenHelpWindow() {
  static QPointer<HelpWindow> window;
  return window;
}
}  // namespace

bool DesktopUiServices::ShowHelp(const std::string& help_file, int command, const std::string& data) {
  if (command == HELP_QUIT) {
    if (OpenHelpWindow()) OpenHelpWindow()->close();
    return true;
  }
  if (help_file.empty()) return false;
  const std::string path = help_file.front() == '/' ? help_file : paths::ToPosix(help_file);
  std::ifstream in(path, std::ios::binary);
  if (path.empty() || !in) return false;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Files of other formats are the desktop's to open.
  if (!IsHelpFile(bytes)) return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
  if (!OpenHelpWindow()) OpenHelpWindow() = new HelpWindow;
  HelpWindow& window = *OpenHelpWindow();
  std::string problem;
  if (auto document = ReadHelpFile(bytes, problem)) {
    window.Load(path, std::move(*document));
    if (command == HELP_CONTEXT) {
      int context = 0;
      std::from_chars(data.data(), data.data() + data.size(), context);
      window.ShowContext(context);
    } else if (command == HELP_PARTIALKEY) {
      window.ShowIndex(data);
    } else {
      window.ShowContents();
    }
  } else {
    window.ShowProblem(help_file, problem);
  }
  window.ShowBesideModalWindow();
  return true;
}

void DesktopUiServices::DoEvents() { QCoreApplication::processEvents(); }

void DesktopUiServices::SetPointer(int kind) {
  if (kind == vbDefault) {
    while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
  } else if (QApplication::overrideCursor() != nullptr) {
    QApplication::changeOverrideCursor(CursorOfPointer(kind));
  } else {
    QApplication::setOverrideCursor(CursorOfPointer(kind));
  }
}

}  // namespace brev::forms
