#include "fulltext/attachment_copy.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <utility>

#include "brantel32/brantel32.h"
#include "core/session.h"
#include "core/texts.h"
#include "paths/paths.h"
#include "paths/private_folder.h"

namespace brev::fulltext {

namespace {

// The whole content of an open file, from its start; false when a read fails.
bool ReadAll(int fd, std::string& bytes) {
  bytes.clear();
  char block[65536];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, block, sizeof block, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    bytes.append(block, static_cast<std::size_t>(n));
    at += n;
  }
}

bool WriteAll(int fd, const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A new file of the user's own under a fresh name in the private temporary
// folder; "" when there is no such folder or no file could be made.
std::string FreshPrivateFile() {
  if (core::TempDir.empty()) return {};
  const std::string folder = paths::ToPosix(core::TempDir);
  if (folder.empty()) return {};
  // Made again when another of the user's programs removed it empty.
  paths::EnsurePrivateFolder(folder);
  std::string path = folder + "/Display.XXXXXX";
  const int fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) return {};
  ::close(fd);
  return path;
}

}  // namespace

AttachmentCopy AttachmentCopy::Place(const attachments::FetchedFile& fetched, const std::string& engine_name) {
  AttachmentCopy copy;
  std::string bytes;
  const std::string target = paths::ToPosix(engine_name);
  if (target.empty() || !fetched.Fetched() || !ReadAll(fetched.Descriptor(), bytes)) return copy;
  // The new file is the window's own (mode 0600) before it takes the
  // engine's name; it keeps the stored file's time, by which the engine
  // tells whether the document changed since it was indexed.
  std::string staging = target + ".XXXXXX";
  const int fd = ::mkostemp(staging.data(), O_CLOEXEC);
  if (fd < 0) return copy;
  const struct timespec times[2] = {fetched.StoredTime(), fetched.StoredTime()};
  if (!WriteAll(fd, bytes) || ::futimens(fd, times) != 0 || ::fsync(fd) != 0 ||
      ::rename(staging.c_str(), target.c_str()) != 0) {
    ::close(fd);
    ::unlink(staging.c_str());
    return copy;
  }
  copy.engine_name_ = engine_name;
  copy.posix_path_ = target;
  copy.fd_ = fd;
  copy.digest_ = std::hash<std::string>{}(bytes);
  return copy;
}

AttachmentCopy::AttachmentCopy(AttachmentCopy&& other) noexcept
    : engine_name_(std::move(other.engine_name_)),
      posix_path_(std::move(other.posix_path_)),
      fd_(std::exchange(other.fd_, -1)),
      digest_(other.digest_) {}

AttachmentCopy& AttachmentCopy::operator=(AttachmentCopy&& other) noexcept {
  if (this != &other) {
    Remove();
    engine_name_ = std::move(other.engine_name_);
    posix_path_ = std::move(other.posix_path_);
    fd_ = std::exchange(other.fd_, -1);
    digest_ = other.digest_;
  }
  return *this;
}

AttachmentCopy::~AttachmentCopy() { Remove(); }

bool AttachmentCopy::StillInPlace() const {
  struct stat named {}, made {};
  return fd_ >= 0 && ::lstat(posix_path_.c_str(), &named) == 0 && ::fstat(fd_, &made) == 0 &&
         S_ISREG(named.st_mode) && named.st_dev == made.st_dev && named.st_ino == made.st_ino;
}

bool AttachmentCopy::WriteBackIfChanged(int16_t connection, const std::string& remote) const {
  if (fd_ < 0) return false;
  if (!StillInPlace()) {
    core::TraceMsg("Not written back, the copy was replaced: " + engine_name_);
    return false;
  }
  std::string bytes;
  if (!ReadAll(fd_, bytes) || std::hash<std::string>{}(bytes) == digest_) return false;
  const std::string outgoing = FreshPrivateFile();
  if (outgoing.empty()) return false;
  bool written = false;
  if (const int fd = ::open(outgoing.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC); fd >= 0) {
    written = WriteAll(fd, bytes);
    written = ::close(fd) == 0 && written;
  }
  written = written && FCopyLocalRemote(connection, paths::ToWindows(outgoing).c_str(), remote.c_str()) == 0;
  ::unlink(outgoing.c_str());
  return written;
}

paths::PinnedFile AttachmentCopy::ReadThrough() const {
  return fd_ < 0 ? paths::PinnedFile() : paths::PinnedFile(posix_path_, fd_);
}

void AttachmentCopy::Remove() {
  if (fd_ < 0) return;
  if (StillInPlace()) ::unlink(posix_path_.c_str());
  ::close(fd_);
  fd_ = -1;
}

}  // namespace brev::fulltext
