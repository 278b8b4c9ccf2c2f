#include "sane_scan_process.h"

#include <signal.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>

namespace brev::scanner {

namespace {

// What the child writes to its pipe: the open status, then each frame, then
// the end. Both ends are this program, so the layout is its own.
enum class Message : int32_t { kOpened, kPage, kEnd };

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

bool ReadAll(int fd, void* data, size_t size) {
  char* at = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t got = read(fd, at, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    at += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

bool Send(int fd, Message kind, SANE_Status status, const RawPage* page = nullptr) {
  Header header{kind, status, page ? page->parameters : SANE_Parameters{}, page ? page->bytes.size() : 0};
  return WriteAll(fd, &header, sizeof header) && (!page || WriteAll(fd, page->bytes.data(), page->bytes.size()));
}

[[noreturn]] void RunChild(int fd, const ScanRequest& request) {
  const SANE_Status opened = ScanDevice(request, [&](const RawPage& page) {
    if (!Send(fd, Message::kPage, page.status, &page)) _exit(1);
  });
  if (opened != SANE_STATUS_GOOD) Send(fd, Message::kOpened, opened);
  Send(fd, Message::kEnd, SANE_STATUS_GOOD);
  // No exit handlers: they belong to the parent's program.
  _exit(0);
}

// The child has said all that matters; it gets a moment to let the device go
// and is killed if the back end has left it stuck.
void Reap(pid_t child) {
  using namespace std::chrono;
  const auto deadline = steady_clock::now() + seconds(2);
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
  for (;;) {
    Header header;
    if (!ReadAll(ends[0], &header, sizeof header)) {
      RawPage lost;
      lost.status = SANE_STATUS_IO_ERROR;
      outcome.pages.push_back(std::move(lost));
      break;
    }
    if (header.kind == Message::kEnd) break;
    if (header.kind == Message::kOpened) {
      outcome.opened = static_cast<SANE_Status>(header.status);
      break;
    }
    RawPage page;
    page.status = static_cast<SANE_Status>(header.status);
    page.parameters = header.parameters;
    page.bytes.resize(header.size);
    if (!ReadAll(ends[0], page.bytes.data(), page.bytes.size())) page.status = SANE_STATUS_IO_ERROR;
    const bool last = page.status != SANE_STATUS_GOOD;
    outcome.pages.push_back(std::move(page));
    if (last) break;
  }
  close(ends[0]);
  Reap(child);
  return outcome;
}

}  // namespace brev::scanner
