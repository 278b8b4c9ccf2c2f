// Message boxes of the programs. Every box is traced on channel 6 as
// "MsgBox: " + title + ": " + prompt, then shown by the handler the program
// installs (the form runtime's message box); tests install a recorder.
#pragma once

#include <functional>
#include <string>

namespace brev::core {

// buttons: the message-box button and icon flags; the answer is the button chosen.
using MessageHandler = std::function<int(const std::string& prompt, int buttons, const std::string& title)>;

void SetMessageHandler(MessageHandler handler);
// Shows the box (the program's default title when `title` is empty) and returns the answer.
int ShowMessageAnswer(const std::string& prompt, int buttons, const std::string& title);
inline void ShowMessage(const std::string& prompt, int buttons, const std::string& title) {
  ShowMessageAnswer(prompt, buttons, title);
}

}  // namespace brev::core
