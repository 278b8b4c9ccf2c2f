/*
 * Installs the sender that carries engine records to host windows: it takes the block's address
 * from lParam, views its bytes and passes both on.
 */
#include "engine/frame/window_message_link.h"

#include <cstring>
#include <string_view>

#include "engine/frame/engine_state.h"
#include "engine/frame/ombrel.h"
#include "winmsg/messages.h"
#include "winmsg/winmsg.h"

namespace brev::engine {

void Use_Window_Messages() {
  ::Set_Host_Message_Sender([](int32_t window, uint32_t message, intptr_t wparam, intptr_t lparam) -> intptr_t {
    // The engine's block is at lParam; another process sees only its bytes.
    const auto* block = reinterpret_cast<const char*>(lparam);
    // Stays empty for a null lParam, so that no block is read.
    std::string_view data;
    if (block != nullptr) {
      data = message == winmsg::WM_SETTEXT ? std::string_view(block, strnlen(block, kHostBlockSize))
                                           : std::string_view(block, kHostBlockSize);
    }
    return winmsg::SendMessageData(window, message, wparam, lparam, data);
  });
}

}  // namespace brev::engine
