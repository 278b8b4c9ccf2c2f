// A message hook on a window: raises the UserMsg event for each message whose
// number the owner named, on the window's user-interface thread. The handler
// sets `handled` (-1) and `result` to answer the sender; a message it leaves
// unhandled (0) goes on to the window procedure and the system's default.
//
//   brev::winmsg::MessageHook hook;
//   hook.WatchMessages({USER_MSG_CLOSE, USER_MSG_SHOW, USER_MSG_HIDE});
//   hook.OnUserMsg([](MessageHook::Event& e) { ...; e.handled = -1; e.result = -1; });
//   hook.AttachToWindow(main_window);
#pragma once

#include "winmsg/winmsg.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <string_view>

namespace brev::winmsg {

class MessageHook {
 public:
  struct Event {
    uint32_t msg = 0;
    intptr_t wParam = 0;
    intptr_t lParam = 0;
    std::string_view data;  // bytes carried with the message, if any
    int16_t handled = 0;    // -1: answered with `result`
    int32_t result = 0;
  };

  MessageHook();
  ~MessageHook();
  MessageHook(const MessageHook&) = delete;
  MessageHook& operator=(const MessageHook&) = delete;

  void WatchMessages(std::initializer_list<uint32_t> messages);
  void WatchMessage(uint32_t msg);

  // Hooks the window (a window of this process); a hook sits on one window at
  // a time. -1 when attached, 0 when the window is not one of this process's.
  int16_t AttachToWindow(HWND hwnd);
  void Detach();
  HWND window() const { return hwnd_; }

  // The UserMsg event's handler. The hook may be destroyed from inside it.
  void OnUserMsg(std::function<void(Event&)> handler);

 private:
  struct State {
    std::set<uint32_t> watched;
    std::function<void(Event&)> handler;
  };

  // Shared with the window's dispatch, which may outlive this object.
  std::shared_ptr<State> state_;
  std::shared_ptr<std::function<std::optional<intptr_t>(const Message&)>> filter_;
  HWND hwnd_ = 0;
};

}  // namespace brev::winmsg
