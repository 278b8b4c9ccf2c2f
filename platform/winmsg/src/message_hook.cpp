/*
 * Lets a handler see chosen messages of one window before the window's procedure does. The
 * constructor builds a filter over a shared state that holds the watched numbers and the handler;
 * attaching puts that filter in the registry, whose dispatch then calls it. The filter holds a
 * share of the state and not the hook, so it stays valid when the hook is destroyed during a
 * dispatch.
 */
#include "winmsg/message_hook.h"

#include "endpoint.h"

namespace brev::winmsg {

MessageHook::MessageHook() : state_(std::make_shared<State>()) {
  filter_ = std::make_shared<MessageFilter>([state = state_](const Message& message) -> std::optional<intptr_t> {
    if (state->watched.count(message.msg) == 0 || !state->handler) return std::nullopt;
    // A copy: the handler may release the hook, and with it the original.
    std::function<void(Event&)> handler = state->handler;
    Event event{message.msg, message.wParam, message.lParam, message.data};
    handler(event);
    if (event.handled == 0) return std::nullopt;
    return static_cast<intptr_t>(event.result);
  });
}

MessageHook::~MessageHook() {
  Detach();
  state_->handler = nullptr;  // a dispatch still under way passes the rest on
}

void MessageHook::WatchMessages(std::initializer_list<uint32_t> messages) { state_->watched.insert(messages); }

void MessageHook::WatchMessage(uint32_t msg) { state_->watched.insert(msg); }

void MessageHook::OnUserMsg(std::function<void(Event&)> handler) { state_->handler = std::move(handler); }

int16_t MessageHook::AttachToWindow(HWND hwnd) {
  // Detaching first keeps the hook on one window at a time; when the new attach fails it is on
  // none.
  Detach();
  Endpoint* endpoint = Endpoint::Get(false);
  if (endpoint == nullptr || !endpoint->registry().AddFilter(hwnd, filter_)) return 0;
  hwnd_ = hwnd;
  return -1;
}

void MessageHook::Detach() {
  if (hwnd_ == 0) return;
  if (Endpoint* endpoint = Endpoint::Get(false)) endpoint->registry().RemoveFilter(hwnd_, filter_);
  hwnd_ = 0;
}

}  // namespace brev::winmsg
