/*
 * Sends each box to one process-wide service, or to a trace and standard error line when none is
 * installed.
 */
#include "engine/frame/message_box.h"

#include <cstdio>
#include <utility>

#include "trace.h"

namespace brev::engine {

namespace {

int Default_Box(const std::string& text, const std::string& caption, unsigned) {
  const std::string line = "MsgBox: " + caption + ": " + text;
  TRACE_Msg6(line.c_str());
  std::fprintf(stderr, "%s\n", line.c_str());
  return kAnswerOk;
}

MessageBoxService& Service() {
  static MessageBoxService service;
  return service;
}

}  // namespace

MessageBoxService Set_Message_Box_Service(MessageBoxService service) {
  // The former service is handed back, so a caller can install its own for a while and then
  // restore it.
  return std::exchange(Service(), std::move(service));
}

int Show_Message_Box(const std::string& text, const std::string& caption, unsigned style) {
  if (Service()) return Service()(text, caption, style);
  return Default_Box(text, caption, style);
}

}  // namespace brev::engine
