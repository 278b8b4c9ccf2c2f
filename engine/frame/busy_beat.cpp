// The busy beat: while a find or sort runs with a busy window set, the host
// gets a "B" record at most every 100 ms, and may interrupt from its handler.
#include <cstdlib>

#include "engine/frame/clock.h"
#include "engine/frame/engine_state.h"
#include "engine/frame/errors.h"
#include "engine/frame/host_link.h"

namespace brev::engine {

void Send_Busy_Beat() {
  EngineState& state = State();
  if (state.busy_window == 0) return;
  const int64_t now = Tick_Milliseconds();
  if (std::llabs(now - state.last_beat_ms) <= 100) return;
  if (state.busy_block.size() != kHostBlockSize) state.busy_block.assign(kHostBlockSize, 0);
  state.busy_block[0] = 'B';
  state.busy_block[1] = 0;
  // The block is never moved while allocated, so its handle is its address.
  const auto block = reinterpret_cast<intptr_t>(state.busy_block.data());
  const int32_t window = state.busy_window;
  const uint32_t message = state.window_message;
  state.last_beat_ms = now;
  Send_Window_Message(window, message, block, block);
}

}  // namespace brev::engine
