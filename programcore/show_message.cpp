/*
 * Shows a message by passing its prompt, with unreachable records named, to one replaceable
 * handler; the answer is 0 when none is set.
 */
#include "core/show_message.h"

#include <utility>

#include "core/unreachable_records.h"
#include "trace.h"

namespace brev::core {

namespace {
// A function-local static is built on first use, so even another file's static initialiser can set
// it.
MessageHandler& Handler() {
  static MessageHandler handler;
  return handler;
}
}  // namespace

void SetMessageHandler(MessageHandler handler) { Handler() = std::move(handler); }

int ShowMessageAnswer(const std::string& prompt, int buttons, const std::string& title) {
  const std::string shown = WithUnreachableRecordsNamed(prompt);
  std::string line = "MsgBox: " + title + ": " + shown;
  TRACE_Msg6(line.c_str());
  if (Handler()) return Handler()(shown, buttons, title);
  return 0;
}

}  // namespace brev::core
