// The windows of this process: their names, state, procedures and hooks.
//
// Invariants: a handle is (process slot << 16) | index with index 1..65535,
// unique among the live windows of the process; the slot is unique in the
// session, so a handle names at most one window in the session. Handlers run
// without the lock held, on copies of the window's procedure and filters, so a
// handler may destroy its own window or detach its own hook.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "winmsg/winmsg.h"
#include "wire.h"

namespace brev::winmsg {

// Sees a message before the window procedure; a value ends the message with
// that result, nullopt passes it on.
using MessageFilter = std::function<std::optional<intptr_t>(const Message&)>;

class Registry {
 public:
  explicit Registry(int slot) : slot_(slot) {}

  HWND Add(WindowOptions options);
  bool Remove(HWND hwnd);
  bool Contains(HWND hwnd) const;
  bool SetCaption(HWND hwnd, std::string caption);
  // The window's procedure replaced; the previous one (empty: none or no window).
  WindowProc ReplaceProc(HWND hwnd, WindowProc proc, bool* found);
  // Whether DestroyWindow tells the window first (WM_DESTROY).
  bool SendsDestroy(HWND hwnd) const;

  bool AddFilter(HWND hwnd, std::shared_ptr<MessageFilter> filter);
  void RemoveFilter(HWND hwnd, const std::shared_ptr<MessageFilter>& filter);

  // Runs the message through the hooks, the window procedure and the default.
  // 0 when the window doesn't exist.
  intptr_t Dispatch(const Message& message);
  intptr_t Default(const Message& message);

  // Answers a query about one of this process's windows (see wire::Query).
  int64_t Answer(wire::Query query, HWND hwnd, int64_t wparam, const std::string& in, std::string* out);

 private:
  struct Window {
    std::string class_name;
    std::string caption;
    HWND parent = 0;
    WindowProc proc;
    WindowActions actions;
    bool send_destroy = false;
    std::vector<std::shared_ptr<MessageFilter>> filters;  // latest first
    WindowPlacement placement;                            // kept here when the window has no widget
    bool visible = true;
    int64_t z_order = 0;
  };

  void Show(HWND hwnd, int show_cmd);
  std::optional<WindowPlacement> Placement(HWND hwnd);

  const int slot_;
  mutable std::mutex mutex_;
  std::map<HWND, Window> windows_;
  uint32_t last_index_ = 0;
};

// A monotonic stamp comparable between the processes of the machine.
int64_t ZOrderNow();

std::string EncodePlacement(const WindowPlacement& placement);
bool DecodePlacement(const std::string& bytes, WindowPlacement* placement);

}  // namespace brev::winmsg
