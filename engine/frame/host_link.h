// Window messages from the engine to its host window (host records, busy
// beats). SendMessage is synchronous: the host reads the engine's block during
// the call. Both message parameters are pointer-wide, since the engine passes
// the address of its block in them. Until a host installs its sender, records
// are dropped and every send answers 0.
#pragma once

#include <cstdint>
#include <functional>

namespace brev::engine {

using HostMessageSender =
    std::function<intptr_t(int32_t window, uint32_t message, intptr_t wparam, intptr_t lparam)>;

HostMessageSender Set_Host_Message_Sender(HostMessageSender sender);
intptr_t Send_Window_Message(int32_t window, uint32_t message, intptr_t wparam, intptr_t lparam);

}  // namespace brev::engine
