// Named objects of the session: shared memory areas and events that the
// programs of one session find by name.
//
// Each object is a file in the session folder ("m." or "e." + name), made
// 0600 and opened only when it is a regular file, not a link, owned by this
// user and closed to others; the folder itself is 0700 and this user's. A name
// is letters, digits, '.', '-' and '_' (at most 100); any other is refused.
//
// The maker of an object removes its name when it closes it; whoever has it
// open keeps using it, as a handle keeps a named object alive. A name left by
// a maker that crashed is taken over by the next maker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace brev::winmsg {

// A named shared memory area, mapped whole for as long as the object lives.
class SharedMapping {
 public:
  // Makes the area (or takes over one of that name), at least `size` bytes,
  // read and write; nullptr when the name is bad or the file fails the checks.
  static std::unique_ptr<SharedMapping> Create(std::string_view name, std::size_t size);
  // Opens an area someone made; nullptr when there is none or it fails the
  // checks.
  static std::unique_ptr<SharedMapping> Open(std::string_view name);

  ~SharedMapping();
  SharedMapping(const SharedMapping&) = delete;
  SharedMapping& operator=(const SharedMapping&) = delete;

  char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  SharedMapping(char* data, std::size_t size, std::string remove_path);
  char* data_;
  std::size_t size_;
  std::string remove_path_;  // set for the maker
};

// A manual-reset event. Set leaves it signalled until Reset; Pulse releases
// the waiters of that moment and leaves it as it was.
//
// "The waiters of that moment" are the handles that took their pulse mark
// before the pulse: a handle takes it when it is made or opened, by
// MarkPulses, and when a wait ends. So a handle opened before some work
// starts sees a pulse that work causes even when the pulse comes before the
// wait does.
class NamedEvent {
 public:
  static std::unique_ptr<NamedEvent> Create(std::string_view name, bool initially_set);
  static std::unique_ptr<NamedEvent> Open(std::string_view name);

  ~NamedEvent();
  NamedEvent(const NamedEvent&) = delete;
  NamedEvent& operator=(const NamedEvent&) = delete;

  void Set();
  void Reset();
  void Pulse();
  void MarkPulses();
  uint32_t PulseCount() const;

  // Waits until the event is signalled or pulsed after this handle's mark, at
  // most `timeout_ms` (-1: no limit); false on time-out. `serve`, when given,
  // runs at once and then at least every 10 ms while the wait lasts (the
  // caller's window messages and events).
  bool Wait(int timeout_ms, const std::function<void()>& serve = {});

 private:
  struct State;
  NamedEvent(State* state, std::string remove_path);
  State* state_;
  std::string remove_path_;
  uint32_t pulse_mark_ = 0;
};

// A wait that goes on handling the messages sent to this process's windows
// (the user-interface thread's; see winmsg.h).
bool WaitServingMessages(NamedEvent& event, int timeout_ms);

}  // namespace brev::winmsg
