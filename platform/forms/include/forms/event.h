// A control or form event with any number of listeners. The form's own handler
// and the focus hooks both listen to the same focus events, and a listener may
// leave while the event is being raised.
#pragma once

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "forms/run_time_error.h"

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

  // Raises the event from the window system's event loop: a run-time error
  // that a handler leaves untrapped is reported to the user, not thrown on.
  void RaiseGuarded(Args... args) const {
    try {
      Raise(args...);
    } catch (const std::exception& error) {
      ReportUntrappedError(error);
    }
  }

 private:
  int last_id_ = 0;
  std::vector<std::pair<int, Handler>> handlers_;
};

}  // namespace brev::forms
