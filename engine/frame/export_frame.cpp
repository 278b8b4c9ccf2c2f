// Entry and exit steps of every export, and the error report.
//
// Invariant: the message area is either empty (character 0 NUL, the rest
// blanks) or holds the first message of the current call from position 0,
// followed by a NUL when shorter than 240 characters and blanks up to 240.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/frame/audit.h"
#include "engine/frame/engine_state.h"
#include "engine/frame/errors.h"
#include "engine/frame/international.h"
#include "engine/frame/message_box.h"
#include "engine/frame/process_exit.h"
#include "engine/frame/short_strings.h"
#include "profile/profile.h"

namespace brev::engine {

namespace {

constexpr char kErrorPrefix[] = "ERROR: ";
constexpr char kFatalCaption[] = "OMBREL.DLL";

void Clear_Message_Area(EngineState& state) {
  state.message_area.fill(' ');
  state.message_area[0] = '\0';
}

bool Is_Fatal(int16_t code) { return code == kErrorInsufficientMemory || code == kErrorInternal; }

// Strips blanks only. The NUL that ends a shorter message is not a blank, so it stays at the end
// of the result.
std::string Trim_Area(const std::array<char, kMessageAreaSize>& area) {
  std::size_t start = 0;
  std::size_t end = area.size();
  while (start < end && area[start] == ' ') ++start;
  while (end > start && area[end - 1] == ' ') --end;
  return std::string(area.data() + start, end - start);
}

// Blanks the whole area first, so that no rest of a longer earlier message remains behind the new
// one.
void Copy_Into_Area(EngineState& state, const std::string& text_with_nul) {
  state.message_area.fill(' ');
  // A text of 239 characters still fits with its NUL; at 240 the NUL is cut off and the message
  // fills the area.
  const std::size_t n = std::min<std::size_t>(text_with_nul.size(), kMessageAreaSize);
  std::memcpy(state.message_area.data(), text_with_nul.data(), n);
}

std::string Time_Stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return Format_Short_Date_Long_Time(local);
}

// The callback takes precedence over the message box, and with neither the process ends without
// showing anything. The time stamp appears only in the text shown here, because the area and the
// audit were already written.
[[noreturn]] void End_With_Fatal_Message(std::string text) {
  EngineState& state = State();
  if (state.fatal_time_stamp) text = Time_Stamp() + "  -  " + text;
  if (state.error_callback != nullptr) {
    state.error_callback(text.c_str());
  } else if (state.message_boxes) {
    Show_Message_Box(text, kFatalCaption, kBoxOk | kBoxIconWarning);
  }
  End_Host_Process(kFatalExitCode);
}

}  // namespace

// Must run before the work of a call: Post_Error takes a NUL in character 0 as the sign that no
// message has been kept yet.
void Begin_Export_Call() {
  EngineState& state = State();
  state.abort_flag = 0;
  Clear_Message_Area(state);
}

// The buffer must have room for all 240 bytes, and a message that fills the area arrives without a
// NUL.
void End_Export_Call(char* buffer) {
  if (buffer == nullptr) return;
  std::memcpy(buffer, State().message_area.data(), kMessageAreaSize);
}

// Sets the flag, builds the message, stores it if it is the first, then audits it. A later
// nonfatal error is still audited but leaves the area alone. Fatal codes do not return to the
// caller.
void Post_Error(int16_t code, std::string_view detail_in) {
  EngineState& state = State();
  const std::string detail(Cut_Short(detail_in));
  const bool prefixed = code > 599 || state.prefix_every_code;
  state.abort_flag = 1;

  const auto message = [&](std::string_view with_detail) {
    std::string text =
        (code == kErrorInterrupted || code == kErrorDetailOnly) ? std::string() : Error_Code_Text(code);
    if (!with_detail.empty()) {
      if (!text.empty()) text += ": ";
      text += with_detail;
    }
    // Code 313 without detail gives " No references satisfied your search terms" with a leading
    // blank; code 2011 gives "ERROR:  File cannot be opened" with two. Code 2004 gets neither
    // prefix nor blank.
    if (code != kErrorInternal) text = std::string(prefixed ? kErrorPrefix : "") + " " + text;
    if (text.size() > kShortStringMax) text.resize(kShortStringMax);
    return text;
  };
  const std::string text = message(detail);

  const bool area_empty = state.message_area[0] == '\0';
  if (area_empty) {
    Copy_Into_Area(state, text + '\0');
  } else if (Is_Fatal(code)) {
    // The fatal message goes first, so that the cut at 240 characters falls on the older one.
    Copy_Into_Area(state, text + "  preceded by " + Trim_Area(state.message_area) + '\0');
  }
  // Audited once the message stands, so that a failing audit file cannot
  // take the place of the error it was to record.
  Audit_Error(text, message({}));
  // Comes last, since nothing after it would run.
  if (Is_Fatal(code)) End_With_Fatal_Message(text);
}

void Raise_Error(int16_t code, std::string_view detail) { Post_Error(code, std::string(detail)); }
void Raise_Internal_Error(std::string_view detail) { Post_Error(kErrorInternal, detail); }
void Raise_Error_Code(int16_t code) { Post_Error(code, {}); }

bool Aborted() { return State().abort_flag != 0; }
void Set_Abort_Flag(uint8_t value) { State().abort_flag = value; }

// Replaces whatever the area holds; an empty text leaves it in the empty state.
void Set_Message_Area_Text(std::string_view text) { Copy_Into_Area(State(), std::string(Cut_Short(text)) + '\0'); }

std::string Message_Area_Text() {
  const auto& area = State().message_area;
  if (area[0] == '\0') return {};
  const void* nul = std::memchr(area.data(), '\0', area.size());
  // Without a NUL the message fills the area, so the length is bounded by the array and not by a
  // string search.
  const std::size_t n = nul ? static_cast<const char*>(nul) - area.data() : area.size();
  return std::string(area.data(), n);
}

void Show_Message(std::string_view text) {
  if (State().message_boxes) Show_Message_Box(std::string(Cut_Short(text)), "", kBoxOk);
}

}  // namespace brev::engine
