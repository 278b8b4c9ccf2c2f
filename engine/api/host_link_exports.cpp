// The export by which a host gives the engine its window-message sender.
#include "engine/frame/host_link.h"
#include "engine/frame/ombrel.h"

// A null sender leaves the engine without one: records are dropped again.
extern "C" void Set_Host_Message_Sender(Ombrel_Host_Sender sender) {
  brev::engine::Set_Host_Message_Sender(sender != nullptr ? brev::engine::HostMessageSender(sender) : nullptr);
}
