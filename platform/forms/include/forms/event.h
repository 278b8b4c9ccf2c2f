// A control or form event with any number of listeners. The form's own handler
// and the focus hooks both listen to the same focus events, and a listener may
// leave while the event is being raised. The window system raises events
// through Dispatch (event_dispatch.h), never Raise: nothing a listener throws
// reaches its event loop.
#pragma once

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace brev::forms {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // Returns the id that Disconnect takes.
  int Connect(Handler handler) {
    int id = ++last_id_;
    handlers_.emplace_back(id, std::move(handler));
    return id;
  }

  void Disconnect(int id) {
    std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
  }

  bool HasListeners() const { return !handlers_.empty(); }

  // Listeners run in the order they connected; one that left meanwhile is skipped.
  void Raise(Args... args) const {
    std::vector<int> ids;
    ids.reserve(handlers_.size());
    for (const auto& h : handlers_) ids.push_back(h.first);
    for (int id : ids) {
      auto it = std::find_if(handlers_.begin(), handlers_.end(),
                             [id](const auto& h) { return h.first == id; });
      if (it == handlers_.end()) continue;
      Handler copy = it->second;
      copy(args...);
    }
  }

 private:
  int last_id_ = 0;
  std::vector<std::pair<int, Handler>> handlers_;
};

}  // namespace brev::forms
