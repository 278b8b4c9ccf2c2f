// The messages of the host link's error codes, shown with the conversion
// context that led to them.
#include <map>

#include "extmeta/multivalue.h"
#include "forms/screen.h"
#include "forms/ui_services.h"

namespace brev::extmeta {
namespace {

// Built at the first call and then kept. Code -150 has no entry because mvbErrorText takes its
// words from mvbCurrentErrorDescription.
const std::map<int, const char*>& Texts() {
  static const std::map<int, const char*> texts = {
      {-1, "All links in table used."},
      {-11, "Request made of closed link."},
      {-12, "Link is busy."},
      {-14, "Heap Error, or User Variable Prompt Cancelled"},
      {-15, "User Cancelled the login process."},
      {-16, "Remote Slave aborted its startup."},
      {-20, "Bad file descriptor."},
      {-21, "File table full or file not opened."},
      {-22, "Could not open file or invalid file handle."},
      {-25, "DDE is not possible with this remote"},
      {-30, "No such select list"},
      {-151, "Item already present."},
      {-152, "Invalid attribute index."},
      {-154, "Missing or invalid directory path."},
      {-155, "Invalid action sent to mvb (Common dialog) form."},
      {-158, "Action cancelled."},
      {-159, "Host DDE server not responding to DDE Initiate."},
      {-162, "DDE Poke packet failure.  Error count exceeded."},
      {-163, "This operation is not supported on an unlinked system."},
      {-198, "Invalid arg sent to remote routine"},
      {-200, "File does not exist or could not be opened"},
      {-202, "Item not found."},
      {-203, "Item locked by another process."},
      {-216, "Invalid host subroutine name (null)."},
      {-250, "Number of host subroutine arguments exceeds maximum."},
      {-251, "Unrecognized MVB Server command."},
      {-252, "Unrecognized DDE Server action."},
  };
  return texts;
}

}  // namespace

std::string mvbErrorText(int code, bool ask) {
  const auto known = Texts().find(code);
  if (code == -150) return mvbCurrentErrorDescription;
  if (known == Texts().end())
    return (code < -200 ? "Unrecognized Remote Error:  " : "Unrecognized Local Error:  ") + std::to_string(code) + ".";
  std::string text = known->second;
  // The added questions go with the answers handled in mvbErrorMessage, so wording and buttons
  // have to be changed together.
  if (ask && code == -154) text += "\n\nCreate Directory now?\n\nNote: A 'No' reply will retry path.";
  if (ask && code == -202) text += "\n\nNew Item?";
  return text;
}

int mvbErrorMessage(int code, bool ask) {
  // Results that are not errors pass straight through, so a caller can hand over a return code
  // without testing it first.
  if (code >= 0) return code;
  if (code == -202 && !ask && mvbMessageSwitch == 1) return -202;
  // The context lines, oldest first; empty lines leave the context.
  std::string joined, kept;
  // The newest line is first, so counting down gives the oldest first for the message, while
  // putting each line in front of kept preserves the stored order. With "B^A", where ^ is the
  // mark, the message starts "A:  B:  " and the context becomes "B^A^".
  for (int line = mvbDCount(mvbContext, kAM); line >= 1; --line) {
    const std::string text = mvbExtract(mvbContext, line);
    if (text.empty()) continue;
    joined += text + ":  ";
    kept = text + kAM + kept;
  }
  mvbContext = kept;
  std::string message = mvbErrorText(code, ask);
  if (!joined.empty()) message = joined + "\n\n" + message;
  forms::Screen::SetMousePointer(mvbSavedPointer);
  int buttons = forms::vbOKCancel;
  if (code == -158) buttons = forms::vbOKOnly;
  if (ask && code == -154) buttons = forms::vbYesNoCancel;
  // A locked item offers Retry and Cancel only when a question is asked; otherwise OK and Cancel
  // remain.
  if (ask && code == -203) buttons = forms::vbRetryCancel;
  const int icon = ask ? forms::vbQuestion : forms::vbExclamation;
  const int pressed = forms::MsgBox(message, buttons + icon, forms::AppTitle());
  // The box for a cancelled action has only an OK button, yet the caller receives 2, the value of
  // vbCancel.
  if (code == -158) return 2;
  // Yes to creating the directory is reported as 0, which is not an error code; other answers
  // return the button pressed.
  if (ask && code == -154 && pressed == forms::vbYes) return 0;
  return pressed;
}

}  // namespace brev::extmeta
