/*
 * Stands in for the user: dialogs are answered from queues filled beforehand, and what was asked
 * is recorded for later inspection. A dialog call takes the front entry of its queue, and an empty
 * queue gives the default button, an empty text or a cancelled dialog. A script that does not fit
 * the dialog throws std::logic_error. Print jobs write their lines into the list of printed
 * documents instead of to a device.
 */
#include "forms/scripted_ui_services.h"

#include <QCoreApplication>
#include <algorithm>
#include <string>
#include <stdexcept>

namespace brev::forms {

namespace {

// Writes into the recorded document; the record outlives the job.
class RecordingPrintJob : public PrintJob {
 public:
  RecordingPrintJob(std::vector<PrintedDocument>& documents, size_t index) : documents_(documents), index_(index) {}
  void SetFont(const std::string&, double, bool) override {}
  void PrintLine(const std::string& text) override { Doc().pages.back().push_back(text); }
  void NewPage() override { Doc().pages.emplace_back(); }
  // A letter page at 600 dots per inch.
  QSize PageSize() const override { return {5100, 6600}; }
  // A picture is recorded as a line: "[picture W x H at L,T,R,B]".
  bool PrintPicture(const QImage& picture, const QRect& area) override {
    // QRect's right and bottom name the last pixel inside, so 1 is added to record the edge just
    // past it: an area at 0,0 of 100 by 50 is written as 0,0,100,50.
    Doc().pages.back().push_back("[picture " + std::to_string(picture.width()) + " x " +
                                 std::to_string(picture.height()) + " at " + std::to_string(area.left()) + "," +
                                 std::to_string(area.top()) + "," + std::to_string(area.right() + 1) + "," +
                                 std::to_string(area.bottom() + 1) + "]");
    return true;
  }
  void EndDoc() override { Doc().ended = true; }
  void KillDoc() override { Doc().killed = true; }

 private:
  // Looked up by index at each use, because starting another job may grow the vector and move its
  // documents.
  PrintedDocument& Doc() { return documents_[index_]; }
  std::vector<PrintedDocument>& documents_;
  size_t index_;
};

}  // namespace

std::vector<std::string> ScriptedUiServices::Prompts() const {
  std::vector<std::string> prompts;
  for (const MsgBoxRecord& box : boxes_) prompts.push_back(box.prompt);
  return prompts;
}

// Empties the records but leaves the queued answers in place. Print jobs must be done with by
// then, since they find their document by its index in the list emptied here.
void ScriptedUiServices::ClearRecords() {
  boxes_.clear();
  file_dialogs_.clear();
  printer_dialogs_.clear();
  help_.clear();
  printed_.clear();
  input_boxes_.clear();
  do_events_ = 0;
}

std::string ScriptedUiServices::InputBox(const std::string& prompt, const std::string& title,
                                         const std::string& /*default_text*/) {
  // Recorded before the queue is looked at, so an unanswered box leaves its trace too. The default
  // text plays no part in the answer.
  input_boxes_.push_back({prompt, title});
  if (inputs_.empty()) return {};
  std::string text = std::move(inputs_.front());
  inputs_.pop_front();
  return text;
}

int ScriptedUiServices::ShowMsgBox(const std::string& prompt, int buttons, const std::string& title) {
  int answer = DefaultAnswer(buttons);
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
    // A queued answer must be a button the box has: vbYes for a box of vbOKCancel throws. The
    // answer has left the queue by then, and the box is not recorded.
    std::vector<int> offered = AnswersOfButtons(buttons);
    if (std::find(offered.begin(), offered.end(), answer) == offered.end())
      throw std::logic_error("scripted answer " + std::to_string(answer) + " is not a button of the box \"" +
                             prompt + "\"");
  }
  // Keeps both the title as passed and the one a user would see, which falls back to the
  // application's title.
  boxes_.push_back({prompt, buttons, title, title.empty() ? AppTitle() : title, answer});
  if (box_on_screen_) {
    const MsgBoxRecord shown = boxes_.back();  // a box the callback lets through may come after it
    box_on_screen_(shown);
  }
  return answer;
}

// A missing file is queued as an empty list, which FileDialog treats as a cancelled dialog.
void ScriptedUiServices::QueueFile(std::optional<std::string> file) {
  files_.push_back(file ? std::vector<std::string>{std::move(*file)} : std::vector<std::string>{});
}

void ScriptedUiServices::QueueFiles(std::vector<std::string> files) { files_.push_back(std::move(files)); }

// The common path of the open and save dialogs. The dialog is recorded whether it was answered or
// cancelled, but a script of several files for a dialog of one throws before that.
std::optional<std::vector<std::string>> ScriptedUiServices::FileDialog(bool save, bool multiple,
                                                                       const FileDialogRequest& request) {
  std::vector<std::string> chosen;
  if (!files_.empty()) {
    chosen = std::move(files_.front());
    files_.pop_front();
  }
  if (chosen.size() > 1 && !multiple)
    throw std::logic_error("scripted files for a dialog of one file \"" + request.title + "\"");
  FileDialogRecord record{save, request, std::nullopt, multiple, chosen};
  if (!chosen.empty()) record.answer = chosen.front();
  file_dialogs_.push_back(std::move(record));
  if (chosen.empty()) return std::nullopt;
  return chosen;
}

std::optional<std::string> ScriptedUiServices::ShowOpen(const FileDialogRequest& request) {
  std::optional<std::vector<std::string>> chosen = FileDialog(false, false, request);
  // front() needs no test for emptiness, because FileDialog turns an empty choice into nullopt.
  return chosen ? std::optional<std::string>(chosen->front()) : std::nullopt;
}

std::optional<std::string> ScriptedUiServices::ShowSave(const FileDialogRequest& request) {
  std::optional<std::vector<std::string>> chosen = FileDialog(true, false, request);
  return chosen ? std::optional<std::string>(chosen->front()) : std::nullopt;
}

std::optional<std::vector<std::string>> ScriptedUiServices::ShowOpenFiles(const FileDialogRequest& request) {
  return FileDialog(false, true, request);
}

std::optional<Colour> ScriptedUiServices::ShowColour(Colour) {
  if (colours_.empty()) return std::nullopt;
  std::optional<Colour> answer = colours_.front();
  colours_.pop_front();
  return answer;
}

bool ScriptedUiServices::ShowPrinter(PrintSettings& settings) {
  // The settings are recorded as the caller passed them, before an answer changes them.
  printer_dialogs_.push_back(settings);
  if (printers_.empty()) return false;
  PrinterAnswer answer = printers_.front();
  printers_.pop_front();
  if (answer.accept && answer.to_file && !settings.print_to_file_offered)
    throw std::logic_error("scripted print to a file for a printer dialog that offers none");
  // A cancelled dialog leaves the caller's settings untouched.
  if (answer.accept) settings.print_to_file = answer.to_file;
  return answer.accept;
}

std::unique_ptr<PrintJob> ScriptedUiServices::StartPrintJob(const std::string& document_name) {
  // The document starts with one empty page, so PrintLine has a last page to write to before
  // NewPage is ever called.
  printed_.push_back({document_name, {{}}, false, false});
  return std::make_unique<RecordingPrintJob>(printed_, printed_.size() - 1);
}

bool ScriptedUiServices::ShowHelp(const std::string& help_file, int command, const std::string& data) {
  help_.push_back({help_file, command, data});
  return !refuse_help_;
}

void ScriptedUiServices::DoEvents() {
  // The calls are counted, and pending Qt events are still processed, so timers and queued signals
  // run as they would in the program.
  ++do_events_;
  QCoreApplication::processEvents();
}

}  // namespace brev::forms
