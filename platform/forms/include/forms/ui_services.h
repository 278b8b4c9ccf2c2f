// Everything a form asks of the user or the desktop outside its own window:
// message boxes, file, colour and printer dialogs, printing, help, letting
// pending events run and the program's pointer. The desktop implementation
// shows real dialogs; tests install a scripted one that never blocks.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "forms/colour.h"

namespace brev::forms {

// Message box buttons, icons and options (add one of each group).
inline constexpr int vbOKOnly = 0;
inline constexpr int vbOKCancel = 1;
inline constexpr int vbAbortRetryIgnore = 2;
inline constexpr int vbYesNoCancel = 3;
inline constexpr int vbYesNo = 4;
inline constexpr int vbRetryCancel = 5;
inline constexpr int vbCritical = 16;
inline constexpr int vbQuestion = 32;
inline constexpr int vbExclamation = 48;
inline constexpr int vbInformation = 64;
inline constexpr int vbDefaultButton1 = 0;
inline constexpr int vbDefaultButton2 = 256;
inline constexpr int vbDefaultButton3 = 512;
inline constexpr int vbApplicationModal = 0;
inline constexpr int vbSystemModal = 4096;

// Message box answers.
inline constexpr int vbOK = 1;
inline constexpr int vbCancel = 2;
inline constexpr int vbAbort = 3;
inline constexpr int vbRetry = 4;
inline constexpr int vbIgnore = 5;
inline constexpr int vbYes = 6;
inline constexpr int vbNo = 7;

// Help commands.
inline constexpr int HELP_CONTEXT = 0x0001;
inline constexpr int HELP_QUIT = 0x0002;
inline constexpr int HELP_CONTENTS = 0x0003;
inline constexpr int HELP_PARTIALKEY = 0x0105;

// The answers that a box of these buttons offers, in button order.
std::vector<int> AnswersOfButtons(int buttons);
// The answer of the default button (vbDefaultButton2/3 pick the second or third).
int DefaultAnswer(int buttons);

// All texts are Windows-1252 bytes.
struct FileDialogRequest {
  std::string title;
  std::string filter;  // "Text files (*.txt)|*.txt|All files (*.*)|*.*"
  int filter_index = 1;
  std::string initial_dir;
  std::string file_name;
  int flags = 0;
};

struct PrintSettings {
  int copies = 1;
  int from_page = 0;
  int to_page = 0;
  // The user chose to print to a file rather than on the printer.
  bool print_to_file = false;
  // The folder a print to a file goes to (empty: the user's home folder).
  std::string file_folder;
  // The dialog offers printing to a file; when it does not, it never
  // answers print_to_file.
  bool print_to_file_offered = true;
};

// One print job: lines of text put on pages in order.
class PrintJob {
 public:
  virtual ~PrintJob() = default;
  virtual void SetFont(const std::string& name, double size, bool bold) = 0;
  virtual void PrintLine(const std::string& text) = 0;
  virtual void NewPage() = 0;
  // The printable area of a page in device units; empty for a job that
  // prints no pictures.
  virtual QSize PageSize() const { return {}; }
  // Prints a picture scaled into the rectangle (device units) of the current
  // page; false when the job cannot print pictures.
  virtual bool PrintPicture(const QImage& /*picture*/, const QRect& /*area*/) { return false; }
  // Sends the document to the printer; KillDoc throws it away.
  virtual void EndDoc() = 0;
  virtual void KillDoc() = 0;
};

// What the program makes of every message box's text before it is shown
// (SetMessageCompletion): the text itself until the program installs one.
using MessageCompletion = std::function<std::string(const std::string& prompt)>;

class UiServices {
 public:
  virtual ~UiServices() = default;

  // `title` empty shows the program's title. Returns one of vbOK ... vbNo.
  // Every box shows its prompt as the program's completion makes it, so that
  // no caller can leave out what the program adds to all of them.
  int MsgBox(const std::string& prompt, int buttons, const std::string& title);
  // The chosen file, or nothing when the user cancelled.
  virtual std::optional<std::string> ShowOpen(const FileDialogRequest& request) = 0;
  virtual std::optional<std::string> ShowSave(const FileDialogRequest& request) = 0;
  // An open dialog where the user may choose several files: their full
  // paths in the order chosen, or nothing when the user cancelled.
  virtual std::optional<std::vector<std::string>> ShowOpenFiles(const FileDialogRequest& request) = 0;
  virtual std::optional<Colour> ShowColour(Colour initial) = 0;
  // A one-line question; the text entered, or an empty text when the user
  // cancelled. `title` empty shows the program's title.
  virtual std::string InputBox(const std::string& prompt, const std::string& title,
                               const std::string& default_text) = 0;
  // Printer set-up; false when the user cancelled.
  virtual bool ShowPrinter(PrintSettings& settings) = 0;
  virtual std::unique_ptr<PrintJob> StartPrintJob(const std::string& document_name) = 0;
  // Opens the help file at the given command (HELP_CONTEXT with a context id,
  // HELP_PARTIALKEY with a key word, HELP_CONTENTS, HELP_QUIT). False when
  // the help file cannot be opened.
  virtual bool ShowHelp(const std::string& help_file, int command, const std::string& data) = 0;
  // Lets pending window events run.
  virtual void DoEvents() = 0;
  // The pointer over the whole program (screen.h pointer kinds).
  virtual void SetPointer(int kind) = 0;

 protected:
  // Shows the box with the prompt as completed.
  virtual int ShowMsgBox(const std::string& prompt, int buttons, const std::string& title) = 0;
};

// Installs the program's completion of message texts (an empty one shows
// them as they are); returns the one it replaces, for a test to put back.
MessageCompletion SetMessageCompletion(MessageCompletion completion);

// The services in force; the desktop implementation until another is installed.
UiServices& Ui();
// Installs `services` (nullptr goes back to the desktop implementation); returns the previous one.
std::unique_ptr<UiServices> SetUiServices(std::unique_ptr<UiServices> services);

// The title of message boxes shown without one (the program's title).
const std::string& AppTitle();
void SetAppTitle(std::string title);
// The program's help file: F1 opens it at the help context of the focused
// control or of its form (context_help.h). Empty: F1 opens nothing.
const std::string& AppHelpFile();
void SetAppHelpFile(std::string path);
// The running program's file name without its extension.
std::string AppExeName();

// Shorthands through Ui().
inline int MsgBox(const std::string& prompt, int buttons = vbOKOnly, const std::string& title = {}) {
  return Ui().MsgBox(prompt, buttons, title);
}
inline void DoEvents() { Ui().DoEvents(); }
inline std::string InputBox(const std::string& prompt, const std::string& title = {},
                            const std::string& default_text = {}) {
  return Ui().InputBox(prompt, title, default_text);
}

}  // namespace brev::forms
