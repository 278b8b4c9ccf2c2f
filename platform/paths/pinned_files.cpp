/*
 * Keeps one process-wide list of pinned paths with their descriptors, guarded by a mutex. A
 * PinnedFile adds its entry when constructed and takes it out when destroyed or assigned over; a
 * move hands the entry on without touching the list. PinnedOr searches from the newest entry back,
 * so the latest pin of a name wins. Descriptors are not closed here: the caller keeps each open
 * while its pin lasts.
 */
#include "paths/pinned_files.h"

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace brev::paths {

namespace {

struct Pin {
  std::string path;
  int fd;
};

struct Pins {
  std::mutex lock;
  std::vector<Pin> pins;  // the latest pin of a name last
  // Written under the lock but read without it, so look-ups skip the mutex while nothing is
  // pinned.
  std::atomic<bool> any{false};
};

Pins& AllPins() {
  static Pins pins;
  return pins;
}

// The same path but for case: the names one Windows-form path resolves to,
// whichever entry of a folder a lookup without case meets first.
bool SameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

PinnedFile::PinnedFile(std::string posix_path, int fd) : path_(std::move(posix_path)), fd_(fd) {
  Pins& all = AllPins();
  const std::lock_guard<std::mutex> held(all.lock);
  all.pins.push_back({path_, fd_});
  all.any = true;
}

// The -1 left in the source makes its Release do nothing, so the entry stays for the new owner.
PinnedFile::PinnedFile(PinnedFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

PinnedFile& PinnedFile::operator=(PinnedFile&& other) noexcept {
  if (this != &other) {
    Release();
    path_ = std::move(other.path_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

PinnedFile::~PinnedFile() { Release(); }

void PinnedFile::Release() {
  if (fd_ < 0) return;
  Pins& all = AllPins();
  const std::lock_guard<std::mutex> held(all.lock);
  const auto mine = std::find_if(all.pins.rbegin(), all.pins.rend(),
                                 [&](const Pin& pin) { return pin.fd == fd_ && pin.path == path_; });
  // base() lies one element past its reverse iterator: with mine at index 1, mine.base() is index
  // 2 and std::next(mine).base() is index 1.
  if (mine != all.pins.rend()) all.pins.erase(std::next(mine).base());
  all.any = !all.pins.empty();
  fd_ = -1;
}

std::string PinnedOr(std::string posix_path) {
  Pins& all = AllPins();
  if (!all.any) return posix_path;
  const std::lock_guard<std::mutex> held(all.lock);
  const auto pinned = std::find_if(all.pins.rbegin(), all.pins.rend(),
                                   [&](const Pin& pin) { return SameName(pin.path, posix_path); });
  return pinned == all.pins.rend() ? posix_path : DescriptorPath(pinned->fd);
}

bool IsPinnedPath(const std::string& path) {
  Pins& all = AllPins();
  if (!all.any) return false;
  const std::lock_guard<std::mutex> held(all.lock);
  return std::any_of(all.pins.begin(), all.pins.end(), [&](const Pin& pin) { return DescriptorPath(pin.fd) == path; });
}

}  // namespace brev::paths
