/*
 * Carries out messages and queries on the process's windows, over one map guarded by one mutex. A
 * message goes through Dispatch, which tries the filters, then the procedure, and falls back to
 * Default; a query goes through Answer, which reads or changes the window's record. Where a window
 * has an action for the job, the action is copied under the lock and called after its release;
 * otherwise the record's own fields serve. The mutex isn't recursive, so code that holds it must
 * not call a method that takes it.
 */
#include "registry.h"

#include <time.h>

#include <cstring>
#include <utility>

namespace brev::winmsg {

bool WindowPlacement::operator==(const WindowPlacement& o) const {
  return flags == o.flags && show_cmd == o.show_cmd && min_position.x == o.min_position.x &&
         min_position.y == o.min_position.y && max_position.x == o.max_position.x &&
         max_position.y == o.max_position.y && normal_position.left == o.normal_position.left &&
         normal_position.top == o.normal_position.top && normal_position.right == o.normal_position.right &&
         normal_position.bottom == o.normal_position.bottom;
}

// Whole nanoseconds in one number, so a later stamp is larger: 2 s and 5 ns give 2000000005.
// Setting the wall clock doesn't move it.
int64_t ZOrderNow() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

namespace {
constexpr std::size_t kPlacementFields = 10;
}

// Ten 32-bit fields make 40 bytes in the machine's own byte order, in the order DecodePlacement
// reads them; a change to one needs the same change to the other.
std::string EncodePlacement(const WindowPlacement& p) {
  const int32_t fields[kPlacementFields] = {p.flags,
                                            p.show_cmd,
                                            p.min_position.x,
                                            p.min_position.y,
                                            p.max_position.x,
                                            p.max_position.y,
                                            p.normal_position.left,
                                            p.normal_position.top,
                                            p.normal_position.right,
                                            p.normal_position.bottom};
  return std::string(reinterpret_cast<const char*>(fields), sizeof fields);
}

bool DecodePlacement(const std::string& bytes, WindowPlacement* p) {
  int32_t f[kPlacementFields];
  if (bytes.size() != sizeof f) return false;
  std::memcpy(f, bytes.data(), sizeof f);
  *p = WindowPlacement{f[0], f[1], {f[2], f[3]}, {f[4], f[5]}, {f[6], f[7], f[8], f[9]}};
  return true;
}

HWND Registry::Add(WindowOptions options) {
  std::lock_guard lock(mutex_);
  // Past this check at most 65534 windows are live, so one of the 65535 indexes is free and the
  // loop below ends.
  if (windows_.size() >= 0xFFFF) return 0;
  // Indexes go round; a live one is skipped, so a handle is reused only long
  // after its window has gone.
  uint32_t index = last_index_;
  HWND hwnd = 0;
  do {
    // Gives 1 to 65535 and never 0: 0 becomes 1, 65534 becomes 65535, and 65535 goes round to 1.
    index = index % 0xFFFF + 1;
    // Slot 3 with index 5 gives 0x00030005.
    hwnd = static_cast<HWND>((static_cast<uint32_t>(slot_) << 16) | index);
  } while (windows_.count(hwnd) != 0);
  last_index_ = index;
  Window& window = windows_[hwnd];
  window.class_name = std::move(options.class_name);
  window.caption = std::move(options.caption);
  window.parent = options.parent;
  window.proc = std::move(options.proc);
  window.actions = std::move(options.actions);
  window.send_destroy = options.send_destroy;
  window.z_order = ZOrderNow();
  return hwnd;
}

bool Registry::Remove(HWND hwnd) {
  std::lock_guard lock(mutex_);
  return windows_.erase(hwnd) != 0;
}

bool Registry::Contains(HWND hwnd) const {
  std::lock_guard lock(mutex_);
  return windows_.count(hwnd) != 0;
}

bool Registry::SetCaption(HWND hwnd, std::string caption) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(hwnd);
  if (it == windows_.end()) return false;
  it->second.caption = std::move(caption);
  return true;
}

// An empty result has two meanings, so `found` tells a window without a procedure from a missing
// one.
WindowProc Registry::ReplaceProc(HWND hwnd, WindowProc proc, bool* found) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(hwnd);
  *found = it != windows_.end();
  if (it == windows_.end()) return {};
  return std::exchange(it->second.proc, std::move(proc));
}

bool Registry::SendsDestroy(HWND hwnd) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(hwnd);
  return it != windows_.end() && it->second.send_destroy;
}

bool Registry::AddFilter(HWND hwnd, std::shared_ptr<MessageFilter> filter) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(hwnd);
  if (it == windows_.end()) return false;
  it->second.filters.insert(it->second.filters.begin(), std::move(filter));
  return true;
}

void Registry::RemoveFilter(HWND hwnd, const std::shared_ptr<MessageFilter>& filter) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(hwnd);
  if (it == windows_.end()) return;
  std::erase(it->second.filters, filter);
}

intptr_t Registry::Dispatch(const Message& message) {
  std::vector<std::shared_ptr<MessageFilter>> filters;
  WindowProc proc;
  {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(message.hwnd);
    if (it == windows_.end()) return 0;
    // The list is fixed by this copy: a filter that an earlier one detaches is still called for
    // this message, and one added meanwhile waits for the next.
    filters = it->second.filters;
    proc = it->second.proc;
  }
  for (const auto& filter : filters) {
    if (std::optional<intptr_t> result = (*filter)(message)) return *result;
  }
  // Default isn't run after a procedure; a window that has one gets the caption and close handling
  // below only if the procedure asks for it.
  if (proc) return proc(message);
  return Default(message);
}

intptr_t Registry::Default(const Message& message) {
  if (message.msg == WM_SETTEXT) {
    std::string caption(message.data);
    std::function<void(const std::string&)> set_caption;
    {
      std::lock_guard lock(mutex_);
      auto it = windows_.find(message.hwnd);
      if (it == windows_.end()) return 0;
      // Stored even when an action shows the caption, because the caption query is answered from
      // here.
      it->second.caption = caption;
      set_caption = it->second.actions.set_caption;
    }
    if (set_caption) set_caption(caption);
    return 1;
  }
  if (message.msg == WM_CLOSE) {
    std::function<void()> close;
    {
      std::lock_guard lock(mutex_);
      auto it = windows_.find(message.hwnd);
      if (it == windows_.end()) return 0;
      close = it->second.actions.close;
    }
    // Without an action, closing just drops the record. Remove takes the lock itself, so the block
    // above must have ended.
    if (close) {
      close();
    } else {
      Remove(message.hwnd);
    }
  }
  return 0;
}

std::optional<WindowPlacement> Registry::Placement(HWND hwnd) {
  std::function<WindowPlacement()> get;
  {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(hwnd);
    if (it == windows_.end()) return std::nullopt;
    if (!it->second.actions.get_placement) return it->second.placement;
    get = it->second.actions.get_placement;
  }
  return get();
}

void Registry::Show(HWND hwnd, int show_cmd) {
  std::function<void(int)> show;
  {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(hwnd);
    if (it == windows_.end()) return;
    show = it->second.actions.show;
    if (!show) {
      Window& w = it->second;
      switch (show_cmd) {
        // Hiding leaves the placement alone, so a maximized window that is hidden and then shown
        // by a command not listed here is still maximized.
        case SW_HIDE: w.visible = false; break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
          w.visible = true;
          w.placement.show_cmd = SW_SHOWMINIMIZED;
          break;
        case SW_SHOWMAXIMIZED:
          w.visible = true;
          w.placement.show_cmd = SW_SHOWMAXIMIZED;
          break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
          w.visible = true;
          w.placement.show_cmd = SW_SHOWNORMAL;
          break;
        default: w.visible = true; break;  // shown in its present state
      }
      return;
    }
  }
  show(show_cmd);
}

// Most queries return 1 when done and 0 for a missing window. kVisible also gives 0 for a hidden
// one, and kParent returns the parent's handle, so its 0 can mean no parent too.
int64_t Registry::Answer(wire::Query query, HWND hwnd, int64_t wparam, const std::string& in,
                         std::string* out) {
  switch (query) {
    case wire::Query::kIsWindow: return Contains(hwnd) ? 1 : 0;
    case wire::Query::kClassName:
    case wire::Query::kCaption: {
      std::lock_guard lock(mutex_);
      auto it = windows_.find(hwnd);
      if (it == windows_.end()) return 0;
      *out = query == wire::Query::kClassName ? it->second.class_name : it->second.caption;
      return 1;
    }
    case wire::Query::kGetPlacement: {
      std::optional<WindowPlacement> placement = Placement(hwnd);
      if (!placement) return 0;
      *out = EncodePlacement(*placement);
      return 1;
    }
    case wire::Query::kSetPlacement: {
      WindowPlacement placement;
      if (!DecodePlacement(in, &placement)) return 0;
      std::function<void(const WindowPlacement&)> set;
      {
        std::lock_guard lock(mutex_);
        auto it = windows_.find(hwnd);
        if (it == windows_.end()) return 0;
        set = it->second.actions.set_placement;
        // Stored only when there is no setter; with one, the record's placement stays as it was.
        if (!set) it->second.placement = placement;
      }
      if (set) set(placement);
      return 1;
    }
    case wire::Query::kShow:
      if (!Contains(hwnd)) return 0;
      Show(hwnd, static_cast<int>(wparam));
      return 1;
    case wire::Query::kVisible: {
      std::function<bool()> is_visible;
      {
        std::lock_guard lock(mutex_);
        auto it = windows_.find(hwnd);
        if (it == windows_.end()) return 0;
        if (!it->second.actions.is_visible) return it->second.visible ? 1 : 0;
        is_visible = it->second.actions.is_visible;
      }
      return is_visible() ? 1 : 0;
    }
    case wire::Query::kForeground: {
      std::function<void()> bring;
      {
        std::lock_guard lock(mutex_);
        auto it = windows_.find(hwnd);
        if (it == windows_.end()) return 0;
        // A fresh stamp is taken with or without an action, as kChildren reports the order from
        // the record.
        it->second.z_order = ZOrderNow();
        bring = it->second.actions.bring_to_front;
      }
      if (bring) bring();
      return 1;
    }
    case wire::Query::kParent: {
      std::lock_guard lock(mutex_);
      auto it = windows_.find(hwnd);
      return it == windows_.end() ? 0 : it->second.parent;
    }
    case wire::Query::kSetParent: {
      std::lock_guard lock(mutex_);
      auto it = windows_.find(hwnd);
      if (it == windows_.end()) return 0;
      *out = std::to_string(it->second.parent);
      // The old parent has gone into `out` as decimal text by now, since the return value is taken
      // by the success flag; a window without a parent gives "0".
      it->second.parent = static_cast<HWND>(wparam);
      return 1;
    }
    case wire::Query::kChildren: {
      std::lock_guard lock(mutex_);
      // 0 isn't a window but asks for the top-level ones, whose `parent` is 0, so it skips the
      // check.
      if (hwnd != 0 && windows_.count(hwnd) == 0) return 0;
      for (const auto& [handle, window] : windows_) {
        if (window.parent != hwnd) continue;
        wire::ChildEntry entry{handle, window.z_order};
        // Raw structs follow each other without a count, so a reader gets the number from the
        // length: three children add three times sizeof entry, and none add nothing.
        out->append(reinterpret_cast<const char*>(&entry), sizeof entry);
      }
      return 1;
    }
  }
  return 0;
}

}  // namespace brev::winmsg
