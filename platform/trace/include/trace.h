// The record library's trace: nine channels (0-8) written as lines to one
// trace file shared by every program of a session.
//
// Nothing is written until TRACE_Init has run and the channel is enabled, so
// trace calls cost one test when tracing is off. Lines are appended with a
// single write each, so that several processes can share one file.
//
// The file is $BREVWIN_TRACE_FILE when set, else "brevwin.trc" in
// $XDG_RUNTIME_DIR (or /tmp) under a folder private to the user.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

enum { TRACE_CHANNELS = 9 };

// Opens the trace file (created 0600, appended to). 0 on success.
short TRACE_Init(void);
// value -1 (or any non-zero) enables the channel, 0 disables it. 0 on success,
// non-zero for a channel outside 0-8.
short TRACE_Enable(short channel, short value);
// 1 when a line written on the channel would reach the file.
int TRACE_IsEnabled(short channel);
void TRACE_Msg(short channel, const char* line);
void TRACE_Msg2(const char* line);
void TRACE_Msg6(const char* line);
void TRACE_Msg8(const char* line);
// printf-style line; the format is always the caller's literal, never data.
void TRACE_Printf(short channel, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Closes the trace file and disables every channel.
short TRACE_Stop(void);
// Path of the trace file that TRACE_Init opens (for tests and tools).
const char* TRACE_FilePath(void);

#ifdef __cplusplus
}
#endif
