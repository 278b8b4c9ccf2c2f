#include "sane_scan_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>

namespace brev::scanner {

namespace {

// What the child writes to its pipe: the open status, then each frame, then
// that it lets the device go, then the end, with a sign of life whenever a
// device call has returned. Both ends are this program, so the layout is its
// own.
enum class Message : int32_t { kOpened, kPage, kEnd, kAlive, kClosing };

struct Header {
  Message kind;
  int32_t status;
  SANE_Parameters parameters;
  uint64_t size;  // bytes that follow
};

bool WriteAll(int fd, const void* data, size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = write(fd, at, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    at += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

enum class Received { kAll, kClosed, kSilent };

// Reads `size` bytes; kSilent when nothing comes for `silence` at any point.
Received ReadAll(int fd, void* data, size_t size, std::chrono::milliseconds silence) {
  char* at = static_cast<char*>(data);
  while (size > 0) {
    pollfd pipe_end{fd, POLLIN, 0};
    const int ready = poll(&pipe_end, 1, static_cast<int>(silence.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return Received::kSilent;
    if (ready < 0) return Received::kClosed;
    const ssize_t got = read(fd, at, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return Received::kClosed;
    at += got;
    size -= static_cast<size_t>(got);
  }
  return Received::kAll;
}

bool Send(int fd, Message kind, SANE_Status status, const RawPage* page = nullptr) {
  Header header{kind, status, page ? page->parameters : SANE_Parameters{}, page ? page->bytes.size() : 0};
  return WriteAll(fd, &header, sizeof header) && (!page || WriteAll(fd, page->bytes.data(), page->bytes.size()));
}

[[noreturn]] void RunChild(int fd, const ScanRequest& request) {
  // A parent that has all it needs stops reading: a write then fails instead
  // of ending the child before it has let the device go.
  signal(SIGPIPE, SIG_IGN);
  const auto deliver = [&](const RawPage& page) {
    if (!Send(fd, Message::kPage, page.status, &page)) _exit(1);
  };
  const auto alive = [&] {
    if (!Send(fd, Message::kAlive, SANE_STATUS_GOOD)) _exit(1);
  };
  const auto closing = [&] { Send(fd, Message::kClosing, SANE_STATUS_GOOD); };
  const SANE_Status opened = ScanDevice(request, deliver, alive, closing);
  if (opened != SANE_STATUS_GOOD) Send(fd, Message::kOpened, opened);
  Send(fd, Message::kEnd, SANE_STATUS_GOOD);
  // No exit handlers: they belong to the parent's program.
  _exit(0);
}

// How long a child that has handed over its last page may take to let the
// device go: a back end that hangs in its cancel or close costs no more.
constexpr std::chrono::seconds kCloseWait{2};

// The child has said all that matters; it gets a moment to let the device go
// and is killed if the back end has left it stuck.
void Reap(pid_t child) {
  using namespace std::chrono;
  const auto deadline = steady_clock::now() + kCloseWait;
  while (steady_clock::now() < deadline) {
    if (waitpid(child, nullptr, WNOHANG) == child) return;
    std::this_thread::sleep_for(milliseconds(10));
  }
  kill(child, SIGKILL);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

ScanOutcome ScanInChildProcess(const ScanRequest& request) {
  ScanOutcome outcome;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    outcome.opened = SANE_STATUS_NO_MEM;
    return outcome;
  }
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    RunChild(ends[1], request);
  }
  close(ends[1]);
  if (child < 0) {
    close(ends[0]);
    outcome.opened = SANE_STATUS_NO_MEM;
    return outcome;
  }
  // A device that keeps silent past the wait is jammed: its child is killed
  // and the scan ends with the device's I/O error.
  const std::chrono::milliseconds silence = request.device_wait;
  const auto failed = [&](Received received) {
    if (received == Received::kSilent) kill(child, SIGKILL);
    return received != Received::kAll;
  };
  for (;;) {
    Header header;
    if (failed(ReadAll(ends[0], &header, sizeof header, silence))) {
      RawPage lost;
      lost.status = SANE_STATUS_IO_ERROR;
      outcome.pages.push_back(std::move(lost));
      break;
    }
    if (header.kind == Message::kAlive) continue;
    // Every page is in: what the device does in letting go is no part of the scan.
    if (header.kind == Message::kEnd || header.kind == Message::kClosing) break;
    if (header.kind == Message::kOpened) {
      outcome.opened = static_cast<SANE_Status>(header.status);
      break;
    }
    RawPage page;
    page.status = static_cast<SANE_Status>(header.status);
    page.parameters = header.parameters;
    page.bytes.resize(header.size);
    if (failed(ReadAll(ends[0], page.bytes.data(), page.bytes.size(), silence))) page.status = SANE_STATUS_IO_ERROR;
    const bool last = page.status != SANE_STATUS_GOOD;
    outcome.pages.push_back(std::move(page));
    if (last) break;
  }
  close(ends[0]);
  Reap(child);
  return outcome;
}

}  // namespace brev::scanner
