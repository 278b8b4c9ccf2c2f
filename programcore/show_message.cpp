#include "core/show_message.h"

#include <utility>

#include "trace.h"

namespace brev::core {

namespace {
MessageHandler& Handler() {
  static MessageHandler handler;
  return handler;
}
}  // namespace

void SetMessageHandler(MessageHandler handler) { Handler() = std::move(handler); }

int ShowMessageAnswer(const std::string& prompt, int buttons, const std::string& title) {
  std::string line = "MsgBox: " + title + ": " + prompt;
  TRACE_Msg6(line.c_str());
  if (Handler()) return Handler()(prompt, buttons, title);
  return 0;
}

}  // namespace brev::core
