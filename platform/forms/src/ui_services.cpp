/*
 * Holds the application-wide state behind message boxes and other dialogs: the current service,
 * the title, the help file and a hook that rewrites prompts. MsgBox runs the prompt through the
 * hook, when one is set, and passes the result to the service's ShowMsgBox.
 */
#include "forms/ui_services.h"

#include <errno.h>

#include <algorithm>
#include <utility>

#include "forms/desktop_ui_services.h"

namespace brev::forms {

namespace {

// A static inside a function is built at first use, so other files' static initialisers can call
// this.
std::unique_ptr<UiServices>& Current() {
  static std::unique_ptr<UiServices> current;
  return current;
}

std::string& Title() {
  static std::string title;
  return title;
}

MessageCompletion& Completion() {
  static MessageCompletion completion;
  return completion;
}

std::string& HelpFilePath() {
  static std::string path;
  return path;
}

}  // namespace

std::vector<int> AnswersOfButtons(int buttons) {
  switch (buttons & 7) {
    case vbOKCancel: return {vbOK, vbCancel};
    case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
    case vbYesNo: return {vbYes, vbNo};
    case vbRetryCancel: return {vbRetry, vbCancel};
    default: return {vbOK};
  }
}

int DefaultAnswer(int buttons) {
  std::vector<int> answers = AnswersOfButtons(buttons);
  // Bits 8 and 9 pick the default button: vbYesNo + 256 gives 1, hence vbNo. A choice past the
  // last button falls back to the last.
  size_t which = static_cast<size_t>((buttons >> 8) & 3);
  return answers[std::min(which, answers.size() - 1)];
}

int UiServices::MsgBox(const std::string& prompt, int buttons, const std::string& title) {
  return ShowMsgBox(Completion() ? Completion()(prompt) : prompt, buttons, title);
}

// Returns the former hook, so a caller can put it back.
MessageCompletion SetMessageCompletion(MessageCompletion completion) {
  std::swap(Completion(), completion);
  return completion;
}

UiServices& Ui() {
  auto& current = Current();
  // The desktop service is made only if none was set before.
  if (!current) current = std::make_unique<DesktopUiServices>();
  return *current;
}

std::unique_ptr<UiServices> SetUiServices(std::unique_ptr<UiServices> services) {
  std::swap(Current(), services);
  return services;
}

const std::string& AppTitle() { return Title(); }
void SetAppTitle(std::string title) { Title() = std::move(title); }
const std::string& AppHelpFile() { return HelpFilePath(); }
void SetAppHelpFile(std::string path) { HelpFilePath() = std::move(path); }

std::string AppExeName() {
  const std::string name = program_invocation_short_name;
  const size_t dot = name.rfind('.');
  // Cuts the last extension, but a name whose only dot comes first stays whole.
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace brev::forms
