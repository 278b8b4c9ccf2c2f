// Named objects as files of the session folder. An event is a small shared
// record; waiters sleep on its sequence word with a futex, which works across
// processes because the record lies in a shared file mapping.
#include "winmsg/named_objects.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <ctime>

#include "ipcstore/session.h"
#include "ipcstore/unique_fd.h"
#include "winmsg/winmsg.h"

namespace brev::winmsg {

// No constructor runs on this record, it is cast from the mapping. Bytes that ftruncate adds to a
// file read as zero, so in a new file all three words start at 0.
struct NamedEvent::State {
  std::atomic<uint32_t> sequence;  // changes on every Set and Pulse; the futex word
  std::atomic<uint32_t> signalled;
  std::atomic<uint32_t> pulses;
};
static_assert(sizeof(std::atomic<uint32_t>) == 4 && std::atomic<uint32_t>::is_always_lock_free);

namespace {

using ipcstore::UniqueFd;

constexpr std::size_t kMaxNameLength = 100;
constexpr int kServeIntervalMs = 10;

bool IsGoodName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameLength || name == "." || name == "..") return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_';
  });
}

// The object's file path in the session folder; empty when the name is bad or
// the folder is unusable.
std::string ObjectPath(char kind, std::string_view name) {
  if (!IsGoodName(name)) return {};
  std::string folder = ipcstore::SessionFolder();
  if (folder.empty()) return {};
  return folder + "/" + kind + "." + std::string(name);
}

// Looks at the open descriptor, so the answer is about the very file that gets mapped. No group or
// other bit may be set: 0600 passes, while 0640 & 077 leaves 040 and fails.
bool IsPrivateFile(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

UniqueFd OpenObjectFile(const std::string& path, bool create) {
  if (path.empty()) return UniqueFd();
  int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | (create ? O_CREAT : 0);
  UniqueFd fd(open(path.c_str(), flags, 0600));
  if (!fd || !IsPrivateFile(fd.get())) return UniqueFd();
  return fd;
}

// Maps the file, grown to `size` first when `size` is not 0; the whole file
// when it is.
void* MapFile(int fd, std::size_t* size) {
  struct stat st;
  if (fstat(fd, &st) != 0) return nullptr;
  std::size_t have = static_cast<std::size_t>(st.st_size);
  // A file is never shrunk: asked for 4096 bytes of a file of 8192, this maps all 8192 and reports
  // that in `size`.
  if (*size != 0 && have < *size) {
    if (ftruncate(fd, static_cast<off_t>(*size)) != 0) return nullptr;
    have = *size;
  }
  if (have == 0) return nullptr;
  void* data = mmap(nullptr, have, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (data == MAP_FAILED) return nullptr;
  *size = have;
  return data;
}

// The timeout is relative: 1234 ms becomes 1 s and 234000000 ns, and a negative one sleeps without
// limit. The result is dropped, because Wait checks the record again after each return, whether it
// came from a wake, a timeout, a signal or a changed word.
void FutexWait(std::atomic<uint32_t>* word, uint32_t expected, int timeout_ms) {
  timespec timeout{timeout_ms / 1000, static_cast<long>(timeout_ms % 1000) * 1000000L};
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAIT, expected, timeout_ms < 0 ? nullptr : &timeout,
          nullptr, 0);
}

void FutexWakeAll(std::atomic<uint32_t>* word) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

}  // namespace

std::unique_ptr<SharedMapping> SharedMapping::Create(std::string_view name, std::size_t size) {
  std::string path = ObjectPath('m', name);
  UniqueFd fd = OpenObjectFile(path, true);
  if (!fd || size == 0) return nullptr;
  void* data = MapFile(fd.get(), &size);
  if (data == nullptr) return nullptr;
  // Only the creator's object carries the path, so its destructor removes the file; mappings that
  // others hold stay valid after the unlink.
  return std::unique_ptr<SharedMapping>(new SharedMapping(static_cast<char*>(data), size, path));
}

std::unique_ptr<SharedMapping> SharedMapping::Open(std::string_view name) {
  UniqueFd fd = OpenObjectFile(ObjectPath('m', name), false);
  if (!fd) return nullptr;
  std::size_t size = 0;
  void* data = MapFile(fd.get(), &size);
  if (data == nullptr) return nullptr;
  return std::unique_ptr<SharedMapping>(new SharedMapping(static_cast<char*>(data), size, {}));
}

SharedMapping::SharedMapping(char* data, std::size_t size, std::string remove_path)
    : data_(data), size_(size), remove_path_(std::move(remove_path)) {}

SharedMapping::~SharedMapping() {
  munmap(data_, size_);
  if (!remove_path_.empty()) unlink(remove_path_.c_str());
}

std::unique_ptr<NamedEvent> NamedEvent::Create(std::string_view name, bool initially_set) {
  std::string path = ObjectPath('e', name);
  UniqueFd fd = OpenObjectFile(path, true);
  if (!fd) return nullptr;
  std::size_t size = sizeof(State);
  void* data = MapFile(fd.get(), &size);
  if (data == nullptr) return nullptr;
  auto* state = static_cast<State*>(data);
  state->signalled.store(initially_set ? 1 : 0);
  return std::unique_ptr<NamedEvent>(new NamedEvent(state, path));
}

std::unique_ptr<NamedEvent> NamedEvent::Open(std::string_view name) {
  UniqueFd fd = OpenObjectFile(ObjectPath('e', name), false);
  if (!fd) return nullptr;
  std::size_t size = 0;
  void* data = MapFile(fd.get(), &size);
  if (data == nullptr) return nullptr;
  if (size < sizeof(State)) {
    munmap(data, size);
    return nullptr;
  }
  return std::unique_ptr<NamedEvent>(new NamedEvent(static_cast<State*>(data), {}));
}

// The mark starts at the present count, so pulses sent before this object was made don't end its
// first wait.
NamedEvent::NamedEvent(State* state, std::string remove_path)
    : state_(state), remove_path_(std::move(remove_path)), pulse_mark_(state->pulses.load()) {}

NamedEvent::~NamedEvent() {
  munmap(state_, sizeof(State));
  if (!remove_path_.empty()) unlink(remove_path_.c_str());
}

void NamedEvent::Set() {
  // The flag must be stored before the sequence changes. The other way round, a waiter could read
  // the new sequence with the old flag, miss the wake and sleep on though the event is set.
  state_->signalled.store(1);
  state_->sequence.fetch_add(1);
  FutexWakeAll(&state_->sequence);
}

void NamedEvent::Reset() { state_->signalled.store(0); }

// Leaves `signalled` alone; a waiter returns because the count has moved past its own mark, so one
// pulse can release several waiters.
void NamedEvent::Pulse() {
  state_->pulses.fetch_add(1);
  state_->sequence.fetch_add(1);
  FutexWakeAll(&state_->sequence);
}

void NamedEvent::MarkPulses() { pulse_mark_ = state_->pulses.load(); }

uint32_t NamedEvent::PulseCount() const { return state_->pulses.load(); }

// Returning true doesn't clear `signalled`, so a set event keeps ending waits until Reset. A
// negative timeout waits without limit; 0 checks once, serves once and returns false if the check
// found nothing.
bool NamedEvent::Wait(int timeout_ms, const std::function<void()>& serve) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
  for (;;) {
    // Read before the flag and the count: a Set or Pulse that comes after this line changes the
    // word, so the futex call returns at once instead of sleeping through it.
    uint32_t sequence = state_->sequence.load();
    uint32_t pulses = state_->pulses.load();
    if (state_->signalled.load() != 0 || pulses != pulse_mark_) {
      pulse_mark_ = pulses;
      return true;
    }
    if (serve) serve();
    int slice = -1;
    if (timeout_ms >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
      if (left <= 0) {
        pulse_mark_ = state_->pulses.load();
        return false;
      }
      // Rounded up, so the last part of a millisecond is slept and not spun through: 200
      // microseconds left give 1 ms, not 0.
      slice = static_cast<int>((left + 999) / 1000);
    }
    // A waiting message doesn't wake this futex, so with `serve` the sleep is cut to 10 ms at
    // most, also when the wait has no limit.
    if (serve) slice = slice < 0 ? kServeIntervalMs : std::min(slice, kServeIntervalMs);
    FutexWait(&state_->sequence, sequence, slice);
  }
}

bool WaitServingMessages(NamedEvent& event, int timeout_ms) {
  return event.Wait(timeout_ms, [] { ProcessPending(); });
}

}  // namespace brev::winmsg
