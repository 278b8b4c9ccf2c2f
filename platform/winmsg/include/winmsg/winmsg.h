// Windows of the programs of one session, and the messages between them.
//
// A window handle is an int32 that stays valid across processes: the programs
// keep handles in session values and send each other messages through them.
// Each process serves its own windows on a socket in the session folder; only
// processes of the same user are heard.
//
// Threads: a process's windows belong to its user-interface thread, the thread
// that registers the first window. Messages to them are handled on that thread
// only: a send from it to its own window is a direct call, everything else is
// delivered when that thread next calls ProcessPending() (the Qt adapter does
// so from the event loop whenever EventFd() becomes readable).
//
// SendMessage waits for the answer. While the user-interface thread waits it
// goes on handling messages sent to its own windows, so a chain of sends that
// comes back to the sender (A -> B -> A) completes. Posted messages wait until
// the thread is back in its event loop. A window whose process has gone
// answers 0 at once.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "winmsg/messages.h"

namespace brev::winmsg {

using HWND = int32_t;

struct Message {
  HWND hwnd = 0;
  uint32_t msg = 0;
  intptr_t wParam = 0;
  intptr_t lParam = 0;
  // Bytes that travel with the message (the caption of WM_SETTEXT, the block
  // of WM_COPYDATA); an lParam is never an address in another process.
  std::string_view data;
};

struct Point {
  int32_t x = 0;
  int32_t y = 0;
};

struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

struct WindowPlacement {
  int32_t flags = 0;
  int32_t show_cmd = SW_SHOWNORMAL;
  Point min_position;
  Point max_position;
  Rect normal_position;
  bool operator==(const WindowPlacement&) const;
};

// The program's window procedure. Messages it leaves to the system go to
// DefWindowProc; message hooks (message_hook.h) see messages before it.
using WindowProc = std::function<intptr_t(const Message&)>;

// What other programs can do to a window, carried out by the widget behind it.
// A window without a widget (a test, a hidden helper window) leaves these empty
// and the registry keeps placement and show state itself.
struct WindowActions {
  std::function<WindowPlacement()> get_placement;
  std::function<void(const WindowPlacement&)> set_placement;
  std::function<void(int show_cmd)> show;
  std::function<bool()> is_visible;
  std::function<void()> bring_to_front;
  std::function<void(const std::string& caption)> set_caption;  // after WM_SETTEXT
  std::function<void()> close;  // what WM_CLOSE does by default; empty: DestroyWindow
};

struct WindowOptions {
  std::string class_name;
  std::string caption;
  HWND parent = 0;  // 0: a top-level window
  WindowProc proc;
  WindowActions actions;
  bool send_destroy = false;  // DestroyWindow sends WM_DESTROY first (windows of a class)
};

// Registers a window of this process. 0 when the session folder or the
// process's socket can't be set up.
HWND RegisterWindow(WindowOptions options);
// Forgets a window of this process; its handle then names no window.
bool DestroyWindow(HWND hwnd);
// Keeps the caption that other programs see in step with the widget's.
bool SetLocalCaption(HWND hwnd, std::string caption);

// For WM_SETTEXT an lParam that points to a NUL-terminated text, and for
// WM_COPYDATA one that points to a COPYDATASTRUCT, are read here, in the
// sender, and their bytes travel as the message's data.
intptr_t SendMessage(HWND hwnd, uint32_t msg, intptr_t wParam, intptr_t lParam);
intptr_t SendMessageData(HWND hwnd, uint32_t msg, intptr_t wParam, intptr_t lParam, std::string_view data);
// As SendMessageData, giving up after `timeout_ms`: false when the time ran
// out or nobody answered (*result is then 0). A send to a window of the
// calling thread is a direct call, and has no time limit.
bool SendMessageTimeout(HWND hwnd, uint32_t msg, intptr_t wParam, intptr_t lParam, std::string_view data,
                        uint32_t flags, int timeout_ms, intptr_t* result);
bool PostMessage(HWND hwnd, uint32_t msg, intptr_t wParam, intptr_t lParam);
// What the system does with a message the window leaves alone: WM_SETTEXT
// sets the caption (1), WM_CLOSE closes the window (0), everything else 0.
intptr_t DefWindowProc(const Message& message);

bool IsWindow(HWND hwnd);
std::optional<std::string> GetClassName(HWND hwnd);
std::optional<std::string> GetWindowText(HWND hwnd);
bool SetWindowText(HWND hwnd, std::string_view caption);
std::optional<WindowPlacement> GetWindowPlacement(HWND hwnd);
bool SetWindowPlacement(HWND hwnd, const WindowPlacement& placement);
bool ShowWindow(HWND hwnd, int show_cmd);  // false when the window doesn't exist
bool IsWindowVisible(HWND hwnd);
bool SetForegroundWindow(HWND hwnd);
// The window's parent; 0 for a top-level window or no window.
HWND GetParent(HWND hwnd);
// Moves the window under another parent (0: top level); the former parent,
// 0 when the window doesn't exist.
HWND SetParent(HWND hwnd, HWND new_parent);

// The process that owns the window; 0 when the window doesn't exist.
int32_t WindowProcessId(HWND hwnd);

// The child windows of `parent`, topmost first; parent 0 gives the top-level
// windows of every program of the session.
std::vector<HWND> ChildWindows(HWND parent);
// The topmost top-level window whose class and caption equal the given ones
// without regard to case; an empty text matches any. 0 when none.
HWND FindWindow(std::string_view class_name, std::string_view caption);

// The descriptor that becomes readable when messages wait for this process's
// user-interface thread (sets the calling thread up as that thread); -1 when
// the session folder or the socket can't be set up.
int EventFd();
// Handles every message that waits, without blocking. User-interface thread.
void ProcessPending();

}  // namespace brev::winmsg
