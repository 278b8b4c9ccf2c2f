#include "engine/frame/host_link.h"

#include "engine/frame/ombrel.h"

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

// A null sender leaves the engine without one: records are dropped again.
extern "C" void Set_Host_Message_Sender(Ombrel_Host_Sender sender) {
  brev::engine::Set_Host_Message_Sender(sender != nullptr ? brev::engine::HostMessageSender(sender) : nullptr);
}
