/*
 * Builds letter-tagged records and sends them to the host window through one block that each send
 * overwrites. Status text gathers in the instance's state: the line is first blanked to full
 * width, then texts are placed in it, and the next message line sends it ahead of its own text.
 * Without a host window no record goes out, and message and report lines also stop on an abort.
 */
#include "engine/frame/host_messages.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

#include "engine/frame/clock.h"
#include "engine/frame/errors.h"
#include "engine/frame/host_link.h"
#include "engine/frame/host_path.h"
#include "engine/frame/short_strings.h"

namespace brev::engine {

namespace {

constexpr std::size_t kStatusLineWidth = 128;
constexpr std::size_t kMessageRecordWidth = 200;

HostMessageState& Messages() { return State().Part<HostMessageState>(); }

// Copies a whole record (kind letter included) into the block from byte 0
// and sends it; bytes the record does not cover keep what was there.
intptr_t Send_Block(const std::string& record) {
  EngineState& state = State();
  if (state.host_window == 0) return 0;
  uint8_t* block = Host_Message_Block();
  std::memcpy(block, record.data(), std::min<std::size_t>(record.size(), kHostBlockSize));
  const auto address = reinterpret_cast<intptr_t>(block);
  return Send_Window_Message(state.host_window, state.window_message, address, address);
}

}  // namespace

uint8_t* Host_Message_Block() {
  EngineState& state = State();
  // Allocates only when the size is wrong, so the address carried in the messages stays the same
  // from one send to the next.
  if (state.host_block.size() != kHostBlockSize) state.host_block.assign(kHostBlockSize, 0);
  return state.host_block.data();
}

intptr_t Send_Host_Message(char kind, const void* payload, std::size_t length) {
  if (State().host_window == 0) return kind;
  std::string record(1, kind);
  record.append(static_cast<const char*>(payload), std::min<std::size_t>(length, kHostBlockSize - 1));
  return Send_Block(record);
}

void Send_Message_Line(std::string_view text) {
  HostMessageState& messages = Messages();
  if (messages.banner && messages.running_line_pending) {
    // Cleared before the call, because Send_Running_Line comes back through this function and
    // would otherwise recurse without end.
    messages.running_line_pending = false;
    Send_Running_Line();
  }
  const EngineState& state = State();
  if (state.abort_flag != 0 || state.host_window == 0) return;
  if (!Messages().status_line.empty()) {
    std::string record = "S" + Messages().status_line;
    record.resize(std::min(record.size(), kStatusLineWidth));
    // Emptied before the nested call, which then sends just a blank line; the host gets the status
    // record, a blank line, then the text.
    Messages().status_line.clear();
    Send_Block(record);
    Send_Message_Line("");
  }
  // Short records are padded with spaces after the zero: "abc" gives 'M', three letters, the zero
  // and 195 spaces.
  std::string record = "M" + std::string(text) + '\0';
  if (record.size() > kShortStringMax) record.resize(kShortStringMax);
  if (record.size() < kMessageRecordWidth) record.resize(kMessageRecordWidth, ' ');
  Send_Block(record);
}

void Send_Blank_Lines(int n) {
  for (int i = 0; i < n; ++i) Send_Message_Line("");
}

void Send_Report_Line(std::string_view text) {
  if (Aborted()) return;
  std::string payload(Cut_Short(text));
  payload.push_back('\0');
  Send_Record('R', payload.data(), payload.size());
}

// Place_Report_Text never lengthens the line, so without this step its text is dropped. Even an
// all-blank line counts as pending.
void Clear_Status_Line() { Messages().status_line.assign(kStatusLineWidth, ' '); }

void Place_Report_Text(std::string_view text, int column) {
  std::string& line = Messages().status_line;
  std::string placed(text);
  // Columns count from 1. At column 0 or below a 0x01 byte takes column 1 and the text follows:
  // "AB" at 0 fills columns 1 to 3.
  if (column <= 0) {
    placed.insert(placed.begin(), '\x01');
    column = 1;
  }
  // The line keeps its length: characters past its end are dropped.
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const std::size_t at = static_cast<std::size_t>(column) - 1 + i;
    if (at >= line.size()) break;
    line[at] = placed[i];
  }
}

void Send_Running_Line() {
  Dl_info info{};
  std::string module;
  // Looking up this function's own address finds the module that contains it; on failure the name
  // stays empty.
  if (dladdr(reinterpret_cast<void*>(&Send_Running_Line), &info) != 0 && info.dli_fname != nullptr) {
    module = Windows_Path(info.dli_fname);
  }
  // The library carries no version resource, so the version text is empty.
  Send_Message_Line("Running  " + module + "  version  ");
}

int32_t Poll_Timer() {
  const int32_t tick = Tick_Count_55();
  Messages().last_tick = tick;
  return tick;
}

void Config_Hook() {}

}  // namespace brev::engine
