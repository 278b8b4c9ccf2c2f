// UI services for tests: every message box, dialog, help call and printed
// page is recorded, and answers come from a script queued beforehand. Nothing
// ever waits for a user.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "forms/ui_services.h"

namespace brev::forms {

struct MsgBoxRecord {
  std::string prompt;
  int buttons = 0;
  std::string title;        // as the caller gave it
  std::string shown_title;  // the program's title when the caller gave none
  int answer = 0;
};

struct FileDialogRecord {
  bool save = false;
  FileDialogRequest request;
  std::optional<std::string> answer;  // the first file chosen
  bool multiple = false;              // an open dialog of several files
  std::vector<std::string> answers;   // every file chosen
};

struct InputBoxRecord {
  std::string prompt;
  std::string title;
};

struct HelpRecord {
  std::string file;
  int command = 0;
  std::string data;
};

struct PrintedDocument {
  std::string name;
  std::vector<std::vector<std::string>> pages;
  bool ended = false;   // EndDoc ran
  bool killed = false;  // KillDoc ran
};

class ScriptedUiServices : public UiServices {
 public:
  // The answer of the next message box; unscripted boxes take their default
  // button. An answer that the box does not offer is a fault of the test and
  // throws std::logic_error.
  void QueueAnswer(int answer) { answers_.push_back(answer); }
  // The next open/save dialog's choice (nullopt: cancelled). Unscripted: cancelled.
  void QueueFile(std::optional<std::string> file);
  // The next dialog's choice of several files (an empty list: cancelled); a
  // dialog of one file given more than one is a fault of the test and throws
  // std::logic_error.
  void QueueFiles(std::vector<std::string> files);
  void QueueColour(std::optional<Colour> colour) { colours_.push_back(colour); }
  // The next printer dialog's answer: accepted or cancelled, and whether the
  // user ticked print-to-file (for a dialog that offers none, a fault of the
  // test: std::logic_error).
  void QueuePrinter(bool accept, bool to_file = false) { printers_.push_back({accept, to_file}); }
  // The next input box's text; unscripted boxes are cancelled (empty text).
  void QueueInput(std::string text) { inputs_.push_back(std::move(text)); }

  // Called with each message box as it is shown, before it is answered: a
  // test that needs the box on the screen, taking the activation from the
  // window as the desktop's boxes do, shows one there (nothing: none).
  void SetBoxOnScreen(std::function<void(const MsgBoxRecord& box)> show) { box_on_screen_ = std::move(show); }

  const std::vector<MsgBoxRecord>& MessageBoxes() const { return boxes_; }
  std::vector<std::string> Prompts() const;
  const std::vector<FileDialogRecord>& FileDialogs() const { return file_dialogs_; }
  // Each printer dialog's settings as it was shown.
  const std::vector<PrintSettings>& PrinterDialogs() const { return printer_dialogs_; }
  const std::vector<HelpRecord>& HelpCalls() const { return help_; }
  const std::vector<InputBoxRecord>& InputBoxes() const { return input_boxes_; }
  const std::vector<PrintedDocument>& Printed() const { return printed_; }
  int Pointer() const { return pointer_; }
  int DoEventsCount() const { return do_events_; }
  // Scripted answers that no dialog took.
  size_t UnusedAnswers() const {
    return answers_.size() + files_.size() + colours_.size() + printers_.size() + inputs_.size();
  }
  void ClearRecords();

  std::optional<std::string> ShowOpen(const FileDialogRequest& request) override;
  std::optional<std::string> ShowSave(const FileDialogRequest& request) override;
  std::optional<std::vector<std::string>> ShowOpenFiles(const FileDialogRequest& request) override;
  std::optional<Colour> ShowColour(Colour initial) override;
  std::string InputBox(const std::string& prompt, const std::string& title, const std::string& default_text) override;
  bool ShowPrinter(PrintSettings& settings) override;
  std::unique_ptr<PrintJob> StartPrintJob(const std::string& document_name) override;
  // Recorded; answers false (the file cannot be opened) while refused.
  bool ShowHelp(const std::string& help_file, int command, const std::string& data) override;
  void RefuseHelp(bool refuse) { refuse_help_ = refuse; }
  void DoEvents() override;
  void SetPointer(int kind) override { pointer_ = kind; }

 protected:
  // Records the box as shown and answers it as scripted.
  int ShowMsgBox(const std::string& prompt, int buttons, const std::string& title) override;

 private:
  std::optional<std::vector<std::string>> FileDialog(bool save, bool multiple, const FileDialogRequest& request);

  std::deque<int> answers_;
  std::deque<std::vector<std::string>> files_;  // empty: cancelled
  std::deque<std::optional<Colour>> colours_;
  struct PrinterAnswer {
    bool accept;
    bool to_file;
  };
  std::deque<PrinterAnswer> printers_;
  std::deque<std::string> inputs_;
  std::vector<InputBoxRecord> input_boxes_;
  std::vector<MsgBoxRecord> boxes_;
  std::function<void(const MsgBoxRecord&)> box_on_screen_;
  std::vector<FileDialogRecord> file_dialogs_;
  std::vector<PrintSettings> printer_dialogs_;
  std::vector<HelpRecord> help_;
  bool refuse_help_ = false;
  std::vector<PrintedDocument> printed_;
  int pointer_ = 0;
  int do_events_ = 0;
};

}  // namespace brev::forms
