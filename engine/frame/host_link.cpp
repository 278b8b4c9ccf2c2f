/*
 * Routes window messages through one replaceable process-wide callback; installing a sender
 * returns the one it replaces, so a caller can put that back later.
 */
#include "engine/frame/host_link.h"

#include <utility>

namespace brev::engine {

namespace {
HostMessageSender& Sender() {
  static HostMessageSender sender;
  return sender;
}
}  // namespace

HostMessageSender Set_Host_Message_Sender(HostMessageSender sender) {
  return std::exchange(Sender(), std::move(sender));
}

intptr_t Send_Window_Message(int32_t window, uint32_t message, intptr_t wparam, intptr_t lparam) {
  if (!Sender()) return 0;
  return Sender()(window, message, wparam, lparam);
}

}  // namespace brev::engine
