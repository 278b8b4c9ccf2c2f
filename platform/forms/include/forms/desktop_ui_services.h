// The UI services of a running program: real Qt dialogs and the printer.
#pragma once

#include "forms/ui_services.h"

namespace brev::forms {

// The printer dialog's entry for print-to-file: the callers that honour it
// write their reports to the file as text lists.
inline constexpr char kPrintToFileEntry[] = "Print to File (text)";

class DesktopUiServices : public UiServices {
 public:
  std::optional<std::string> ShowOpen(const FileDialogRequest& request) override;
  std::optional<std::string> ShowSave(const FileDialogRequest& request) override;
  std::optional<std::vector<std::string>> ShowOpenFiles(const FileDialogRequest& request) override;
  std::optional<Colour> ShowColour(Colour initial) override;
  std::string InputBox(const std::string& prompt, const std::string& title, const std::string& default_text) override;
  bool ShowPrinter(PrintSettings& settings) override;
  std::unique_ptr<PrintJob> StartPrintJob(const std::string& document_name) override;
  bool ShowHelp(const std::string& help_file, int command, const std::string& data) override;
  void DoEvents() override;
  void SetPointer(int kind) override;

 protected:
  int ShowMsgBox(const std::string& prompt, int buttons, const std::string& title) override;
};

// "Text files (*.txt)|*.txt|All (*.*)|*.*" as a Qt name filter list.
std::string QtNameFilters(const std::string& filter);

}  // namespace brev::forms
