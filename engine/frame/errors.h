// The export frame and the engine's error report.
//
// Errors are reported, never thrown: a report builds the message of its code,
// keeps the first message of the export call in the instance's 240-byte
// message area and sets the Abort_Flag; every loop of the engine tests the
// flag and returns, so the first error ends the work of the call. Only the
// fatal codes 1000 and 2004 end the host process (exit code 16) after their
// message is shown through the error callback or a message box.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace brev::engine {

inline constexpr int16_t kErrorInterrupted = 200;  // detail-only message below 600
inline constexpr int16_t kErrorDetailOnly = 2000;  // detail-only message, prefixed
inline constexpr int16_t kErrorInsufficientMemory = 1000;
inline constexpr int16_t kErrorInternal = 2004;
inline constexpr int16_t kErrorParameterLimit = 312;
// "File will not open, possible security problem": a link stands where one
// of the engine's own files should be (own_files.h).
inline constexpr int16_t kErrorSecurityProblem = 1005;

// Entry steps: clears the Abort_Flag and empties the message area.
void Begin_Export_Call();
// Exit steps: copies the 240 bytes of the message area to the caller's buffer
// (nothing when the buffer is null). Hosts read at most those 240 bytes.
void End_Export_Call(char* buffer);

void Post_Error(int16_t code, std::string_view detail);
void Raise_Error(int16_t code, std::string_view detail);
void Raise_Internal_Error(std::string_view detail);
void Raise_Error_Code(int16_t code);

// True while the Abort_Flag of the current instance is set.
bool Aborted();
void Set_Abort_Flag(uint8_t value);

// Puts a text that is no error into the message area (the Abort_Flag stays).
void Set_Message_Area_Text(std::string_view text);

// The message of the area up to its NUL (all 240 characters when it has none);
// empty when the area holds no message.
std::string Message_Area_Text();

// The code text of the error table ("Error Code $04D2" for a code it lacks).
std::string Error_Code_Text(int16_t code);

// Shows the text in an OK box without caption when engine message boxes are on.
void Show_Message(std::string_view text);

// Sends the "B" record to the busy window at most once per 100 ms.
void Send_Busy_Beat();

}  // namespace brev::engine
