// Records from the engine to its host window: message lines, status and
// report lines, and the progress records of the indexing side. Each record is
// written into the instance's 256-byte THostMessage block (kind letter, then
// up to 255 bytes) and sent synchronously; wParam and lParam both carry the
// block's address, pointer-wide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/frame/engine_state.h"

namespace brev::engine {

struct HostMessageState : StatePart<HostMessageState> {
  std::string status_line;       // up to 128 characters; empty when none is pending
  bool banner = false;
  bool running_line_pending = true;
  int32_t last_tick = 0;
  bool audit_busy = false;
};

// Sends kind + payload (at most 255 bytes); answers the host's result, or the
// kind letter when no host window is set.
intptr_t Send_Host_Message(char kind, const void* payload, std::size_t length);
inline intptr_t Send_Record(char kind, const void* payload, std::size_t length) {
  return Send_Host_Message(kind, payload, length);
}
void Send_Message_Line(std::string_view text);
void Send_Blank_Lines(int n);
void Send_Report_Line(std::string_view text);
void Clear_Status_Line();
void Place_Report_Text(std::string_view text, int column);
void Send_Running_Line();
int32_t Poll_Timer();
void Config_Hook();

// The instance's THostMessage block, allocated on first use.
uint8_t* Host_Message_Block();

}  // namespace brev::engine
