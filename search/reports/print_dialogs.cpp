// Choosing the output of a print, the printing dialog with its Cancel, and
// the end of a print. One print runs at a time: the calling form is
// disabled from the dialog's answer until EndPrint.
#include <filesystem>

#include "core/texts.h"
#include "forms/button_controls.h"
#include "forms/component_controls.h"
#include "forms/forms_collection.h"
#include "forms/run_time_error.h"
#include "forms/text1252.h"
#include "forms/text_controls.h"
#include "reports/cancel_dialog.h"
#include "reports/documents_folder.h"
#include "reports/report_printer.h"

namespace brev::reports {

int16_t PrintDestination = kToPrinter;
int16_t ReportListKind = 0;
std::string ReportDatabaseName;
int16_t PrintCancelled = 0;
int16_t CancelDialogShown = 0;

namespace {

// The dialogs' settings, remembered from one print to the next.
struct PrintSettingsMemory {
  int printer_flags = 0;
  int file_flags = 0;
  std::string filter;
  std::string default_extension;
  std::string folder;
  std::string file_name;
};
PrintSettingsMemory g_settings;

// The chosen name with the default extension when it has none.
std::string WithDefaultExtension(const std::string& path) {
  if (std::filesystem::path(path).has_extension()) return path;
  std::string extension = g_settings.default_extension;
  if (extension.starts_with("*")) extension.erase(0, 1);
  if (!extension.empty() && extension[0] != '.') extension.insert(0, ".");
  return path + extension;
}

bool ChooseOutputFile(forms::CommonDialog& dialog, ReportOutput& output) {
  dialog.Filter = g_settings.filter;
  dialog.Flags = g_settings.file_flags;
  dialog.InitDir = g_settings.folder;
  dialog.FileName = g_settings.file_name;
  if (!dialog.ShowOpen()) return false;
  g_settings.file_flags = dialog.Flags;
  const std::string path = WithDefaultExtension(dialog.FileName);
  if (!output.OpenFile(path)) {
    forms::MsgBox("POFDB: Can't open file " + path);
    return false;
  }
  g_settings.folder = std::filesystem::path(path).parent_path().string();
  PrintDestination = kToFile;
  return true;
}

}  // namespace

void InitPrintSettings() {
  g_settings = {};
  g_settings.folder = DocumentsFolder();
  g_settings.filter = "Text (*.txt)|*.txt|Temporary (*.tmp)|*.tmp|All (*.*)|*.*";
  g_settings.default_extension = "*.txt";
}

bool PrinterOpenFileDBox(forms::Form& caller, ReportOutput& output) {
  // One print at a time: a print runs while its printing dialog is loaded.
  // A caller whose print failed ends it by unloading the dialog.
  if (CancelDialogShown != 0) return false;
  try {
    PrintDestination = kToPrinter;
    auto* dialog = dynamic_cast<forms::CommonDialog*>(caller.FindControl("PrintDialog1"));
    if (dialog == nullptr) throw forms::RunTimeError(424, "Object required");
    dialog->Flags = g_settings.printer_flags;
    dialog->CancelError = false;
    dialog->InitDir = g_settings.folder;  // where the file printer's name stands
    if (!dialog->ShowPrinter()) return false;
    g_settings.printer_flags = dialog->Flags & ~forms::cdlPDPrintToFile;
    if ((dialog->Flags & forms::cdlPDPrintToFile) != 0) {
      if (!ChooseOutputFile(*dialog, output)) return false;
    } else {
      output.UsePrinter(forms::Ui().StartPrintJob(caller.Caption()));
      output.SetFont("Times New Roman", 12, false);
    }
    caller.SetEnabled(false);
    auto& cancel = forms::Load<CanclDlg>();
    cancel.ShowFor(caller.Caption(), PrintDestination == kToFile);
    return true;
  } catch (const forms::RunTimeError& error) {
    core::ReportRunTimeError("REPORTS", "PrinterOpenFileDBox", {error.Number(), error.what()});
    output.Close();
    return false;
  }
}

int16_t EndPrint(forms::Form& caller, ReportOutput& output) {
  output.Close();
  if (forms::Form* cancel = forms::Forms().FindByName("CanclDlg")) cancel->Unload();
  caller.SetEnabled(true);
  return -1;
}

}  // namespace brev::reports
