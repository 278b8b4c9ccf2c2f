/*
 * Keeps the explanation lines of a find and reports them to the host's window. A line is added
 * with a count of 0 and nothing is sent; setting its count, which touches only the last line,
 * sends it, so each count must be set before the next line is added.
 */
#include "engine/query/find/find_messages.h"

#include <cstdio>
#include <cstring>

#include "engine/frame/clock.h"
#include "engine/frame/engine_state.h"
#include "engine/frame/host_link.h"
#include "engine/query/find/find_state.h"

namespace brev::engine {
namespace {

constexpr std::size_t kMessageTextLength = 60;

// Sends a record in the find's shared 256-byte block to the find's window.
void Send_Find_Record(const std::string& record) {
  EngineState& state = State();
  if (state.busy_window == 0) return;
  if (state.busy_block.size() != kHostBlockSize) state.busy_block.assign(kHostBlockSize, 0);
  // Cut to leave room for the closing NUL in the block.
  const std::size_t n = std::min(record.size(), static_cast<std::size_t>(kHostBlockSize - 1));
  std::memcpy(state.busy_block.data(), record.data(), n);
  state.busy_block[n] = 0;
  // The message carries the block's address, so the block lives in the engine state and not on the
  // stack.
  const auto block = reinterpret_cast<intptr_t>(state.busy_block.data());
  state.last_beat_ms = Tick_Milliseconds();
  Send_Window_Message(state.busy_window, state.window_message, block, block);
}

}  // namespace

void Start_Find_Messages() {
  FindState& find = Find();
  find.messages.clear();
  find.messages_started = true;
  EngineState& state = State();
  if (state.busy_block.size() != kHostBlockSize) state.busy_block.assign(kHostBlockSize, 0);
}

void Free_Find_Messages() {
  FindState& find = Find();
  find.messages.clear();
  find.messages_started = false;
}

void Add_Find_Message(const std::string& text) {
  Find().messages.push_back({text.substr(0, kMessageTextLength), 0});
}

// Joins text and count with a tab; 42 is padded to six places, as four blanks and 42.
std::string Find_Record_Text(const std::string& text, std::int32_t count) {
  char number[16];
  if (count == -1)
    std::snprintf(number, sizeof number, "Common");
  else if (count == 0)
    std::snprintf(number, sizeof number, "  None");
  else
    std::snprintf(number, sizeof number, "%6d", count);
  return text + "\t" + number;
}

void Set_Find_Message_Count(std::int32_t count) {
  FindState& find = Find();
  if (find.messages.empty()) return;
  find.messages.back().count = count;
  if (State().busy_window != 0) Send_Find_Record("H" + Find_Record_Text(find.messages.back().text, count));
}

void Set_Find_Message_Count(const Rlist& list) {
  // A common list is tested first and shown as Common; a freed one counts as 0 without its
  // hit_runs being read.
  Set_Find_Message_Count(list.common ? -1 : (list.Freed() ? 0 : list.hit_runs));
}

}  // namespace brev::engine
