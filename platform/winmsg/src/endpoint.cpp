#include "endpoint.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "ipcstore/session.h"
#include "socket_address.h"

namespace brev::winmsg {
namespace {

constexpr int kMaxSlot = 0x7FFF;  // handles stay positive int32
constexpr int kRequestTimeoutSeconds = 2;

Endpoint* g_endpoint = nullptr;
std::mutex g_endpoint_mutex;

// Slots are handed out once per session, from a counter file under a lock, so
// that a handle of a process that has ended never names a later window.
int AllocateSlot(const std::string& folder) {
  std::string path = folder + "/slots";
  UniqueFd fd(open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd || flock(fd.get(), LOCK_EX) != 0) return 0;
  char text[16] = {};
  ssize_t n = pread(fd.get(), text, sizeof text - 1, 0);
  int last = n > 0 ? std::atoi(text) : 0;
  int slot = last + 1;
  if (last < 0 || slot > kMaxSlot) return 0;
  std::string next = std::to_string(slot);
  bool stored = ftruncate(fd.get(), 0) == 0 &&
                pwrite(fd.get(), next.data(), next.size(), 0) == static_cast<ssize_t>(next.size());
  flock(fd.get(), LOCK_UN);
  return stored ? slot : 0;
}

void SetTimeouts(int fd) {
  timeval timeout{kRequestTimeoutSeconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

}  // namespace

void UnlinkSocketAtExit() {
  Endpoint* endpoint = g_endpoint;
  if (endpoint != nullptr && endpoint->owner_pid_ == getpid()) unlink(endpoint->socket_path_.c_str());
}

std::string SocketPath(const std::string& session_folder, int slot) {
  return session_folder + "/w." + std::to_string(slot) + ".sock";
}

bool PeerIsSameUser(int fd) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && size == sizeof credentials &&
         credentials.uid == geteuid();
}

Endpoint::Endpoint(int slot, std::string socket_path)
    : slot_(slot),
      socket_path_(std::move(socket_path)),
      owner_pid_(getpid()),
      ui_thread_(std::this_thread::get_id()),
      registry_(slot) {}

Endpoint* Endpoint::Get(bool create) {
  std::lock_guard lock(g_endpoint_mutex);
  if (g_endpoint != nullptr && g_endpoint->owner_pid_ != getpid()) {
    // Inherited through fork(): the parent's windows and socket stay the
    // parent's. The descriptors are closed; the socket file is left alone.
    g_endpoint->listener_.Reset();
    g_endpoint->epoll_.Reset();
    g_endpoint->posted_signal_.Reset();
    g_endpoint = nullptr;  // the object is the parent's to keep: not freed here
  }
  if (g_endpoint != nullptr || !create) return g_endpoint;
  std::string folder = ipcstore::SessionFolder();
  if (folder.empty()) return nullptr;
  int slot = AllocateSlot(folder);
  if (slot == 0) return nullptr;
  auto* endpoint = new Endpoint(slot, SocketPath(folder, slot));
  if (!endpoint->Open()) {
    delete endpoint;
    return nullptr;
  }
  static bool registered = (std::atexit(UnlinkSocketAtExit), true);
  (void)registered;
  g_endpoint = endpoint;  // lives as long as the process
  return g_endpoint;
}

bool Endpoint::Open() {
  const SocketAddress address(socket_path_);
  if (!address.usable()) return false;
  listener_ = UniqueFd(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!listener_) return false;
  unlink(socket_path_.c_str());  // the slot is ours alone; a file left by a crash goes
  if (bind(listener_.get(), address.get(), address.size()) != 0 ||
      listen(listener_.get(), 64) != 0) {
    return false;
  }
  epoll_ = UniqueFd(epoll_create1(EPOLL_CLOEXEC));
  posted_signal_ = UniqueFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  if (!epoll_ || !posted_signal_) return false;
  epoll_event listen_event{};
  listen_event.events = EPOLLIN;
  listen_event.data.fd = listener_.get();
  epoll_event posted_event{};
  posted_event.events = EPOLLIN;
  posted_event.data.fd = posted_signal_.get();
  return epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, listener_.get(), &listen_event) == 0 &&
         epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, posted_signal_.get(), &posted_event) == 0;
}

void Endpoint::ProcessPending(bool sends_only) {
  if (!OnUiThread()) return;
  for (;;) {
    UniqueFd connection(accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!connection) break;  // nothing more waits (or a transient error)
    // Nobody but this user's own programs may steer its windows.
    if (!PeerIsSameUser(connection.get())) continue;
    SetTimeouts(connection.get());
    Serve(connection.get());
  }
  if (!sends_only) DeliverPosts();
}

void Endpoint::Serve(int connection) {
  wire::RequestHeader header;
  if (!wire::ReadExact(connection, &header, sizeof header) || header.magic != wire::kMagic ||
      header.data_length > wire::kMaxData) {
    return;
  }
  std::string data(header.data_length, '\0');
  if (!wire::ReadExact(connection, data.data(), data.size())) return;
  switch (static_cast<wire::Kind>(header.kind)) {
    case wire::Kind::kSend: {
      Message message{header.hwnd, header.msg, static_cast<intptr_t>(header.wparam),
                      static_cast<intptr_t>(header.lparam), data};
      intptr_t result = registry_.Dispatch(message);
      wire::SendReply(connection, result, {});
      return;
    }
    case wire::Kind::kPost:
      QueuePost(Message{header.hwnd, header.msg, static_cast<intptr_t>(header.wparam),
                        static_cast<intptr_t>(header.lparam), data});
      return;
    case wire::Kind::kQuery: {
      std::string out;
      int64_t result =
          registry_.Answer(static_cast<wire::Query>(header.msg), header.hwnd, header.wparam, data, &out);
      wire::SendReply(connection, result, out);
      return;
    }
  }
}

void Endpoint::QueuePost(const Message& message) {
  {
    std::lock_guard lock(posted_mutex_);
    posted_.push_back(
        Posted{message.hwnd, message.msg, message.wParam, message.lParam, std::string(message.data)});
  }
  uint64_t one = 1;
  ssize_t ignored = write(posted_signal_.get(), &one, sizeof one);
  (void)ignored;
}

void Endpoint::DeliverPosts() {
  uint64_t count;
  ssize_t ignored = read(posted_signal_.get(), &count, sizeof count);
  (void)ignored;
  // Only the posts that wait now: a handler that posts again is heard next time.
  std::deque<Posted> batch;
  {
    std::lock_guard lock(posted_mutex_);
    batch.swap(posted_);
  }
  for (const Posted& p : batch) registry_.Dispatch(Message{p.hwnd, p.msg, p.wParam, p.lParam, p.data});
}

// While the thread waits for an answer the posts stay queued; taking their
// signal out of the set keeps it from waking the wait over and over.
void Endpoint::EnterWait() {
  if (wait_depth_++ == 0) epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, posted_signal_.get(), nullptr);
}

void Endpoint::LeaveWait() {
  if (--wait_depth_ == 0) {
    epoll_event posted_event{};
    posted_event.events = EPOLLIN;
    posted_event.data.fd = posted_signal_.get();
    epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, posted_signal_.get(), &posted_event);
  }
}

namespace {

// Milliseconds left until `deadline`; -1 for no deadline.
int RemainingMs(std::optional<std::chrono::steady_clock::time_point> deadline) {
  if (!deadline) return -1;
  auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

std::optional<std::chrono::steady_clock::time_point> DeadlineAfter(int timeout_ms) {
  if (timeout_ms < 0) return std::nullopt;
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
}

}  // namespace

bool AwaitReplyOnly(int fd, int64_t* result, std::string* data, int timeout_ms) {
  auto deadline = DeadlineAfter(timeout_ms);
  for (;;) {
    pollfd reply{fd, POLLIN, 0};
    int n = poll(&reply, 1, RemainingMs(deadline));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // an error, or the time is up
    return wire::ReceiveReply(fd, result, data);
  }
}

bool Endpoint::AwaitReply(int fd, int64_t* result, std::string* data, int timeout_ms, bool serve) {
  if (!serve || !OnUiThread()) return AwaitReplyOnly(fd, result, data, timeout_ms);
  auto deadline = DeadlineAfter(timeout_ms);
  EnterWait();
  bool answered = false;
  for (;;) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {epoll_.get(), POLLIN, 0}};
    int n = poll(fds, 2, RemainingMs(deadline));
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (n == 0) break;  // the time is up
    if (fds[0].revents != 0) {
      answered = wire::ReceiveReply(fd, result, data);
      break;
    }
    if (fds[1].revents != 0) ProcessPending(/*sends_only=*/true);
  }
  LeaveWait();
  return answered;
}

}  // namespace brev::winmsg
