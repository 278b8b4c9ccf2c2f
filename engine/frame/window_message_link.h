// Connects the engine's host records to the session's window messages. The
// host program calls this once at start, with the window-message library it
// already uses, so that the process keeps one set of windows.
#pragma once

namespace brev::engine {

// Every record the engine sends from now on goes to the host window as a
// window message whose data is the record: up to its NUL for WM_SETTEXT (a
// text box shows it as its text), the whole 256-byte block otherwise.
void Use_Window_Messages();

}  // namespace brev::engine
