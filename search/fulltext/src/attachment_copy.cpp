#include "fulltext/attachment_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <utility>

#include "brantel32/brantel32.h"
#include "core/session.h"
#include "core/texts.h"
#include "files/descriptor_writes.h"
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

// The private temporary folder, held; not open when there is none.
files::HeldFolder PrivateFolder() {
  if (core::TempDir.empty()) return {};
  const std::string folder = paths::ToPosix(core::TempDir);
  if (folder.empty()) return {};
  // Made again when another of the user's programs removed it empty.
  paths::EnsurePrivateFolder(folder);
  return files::HeldFolder::Open(folder);
}

}  // namespace

AttachmentCopy AttachmentCopy::Place(const attachments::FetchedFile& fetched, const std::string& engine_name) {
  AttachmentCopy copy;
  std::string bytes;
  const std::string target = paths::ToPosix(engine_name);
  if (target.empty() || !fetched.Fetched() || !ReadAll(fetched.Descriptor(), bytes)) return copy;
  // The new file is made under a fresh name at the shared folder's
  // descriptor, the window's own (mode 0600) before it takes the engine's
  // name; it keeps the stored file's time, by which the engine tells whether
  // the document changed since it was indexed.
  std::string name, staging;
  files::HeldFolder folder = files::HeldFolder::OfFile(target, name);
  const int fd = folder.IsOpen() ? folder.CreateFresh(name + ".", "", O_RDWR, 0600, staging) : -1;
  if (fd < 0) return copy;
  const struct timespec times[2] = {fetched.StoredTime(), fetched.StoredTime()};
  if (!files::WriteAll(fd, bytes.data(), bytes.size()) || ::futimens(fd, times) != 0 || ::fsync(fd) != 0 ||
      !folder.RenameMade(staging, fd, folder, name)) {
    folder.RemoveMade(staging, fd);
    ::close(fd);
    return copy;
  }
  copy.engine_name_ = engine_name;
  copy.posix_path_ = target;
  copy.folder_ = std::move(folder);
  copy.name_ = name;
  copy.fd_ = fd;
  copy.digest_ = std::hash<std::string>{}(bytes);
  return copy;
}

AttachmentCopy::AttachmentCopy(AttachmentCopy&& other) noexcept
    : engine_name_(std::move(other.engine_name_)),
      posix_path_(std::move(other.posix_path_)),
      folder_(std::move(other.folder_)),
      name_(std::move(other.name_)),
      fd_(std::exchange(other.fd_, -1)),
      digest_(other.digest_) {}

AttachmentCopy& AttachmentCopy::operator=(AttachmentCopy&& other) noexcept {
  if (this != &other) {
    Remove();
    engine_name_ = std::move(other.engine_name_);
    posix_path_ = std::move(other.posix_path_);
    folder_ = std::move(other.folder_);
    name_ = std::move(other.name_);
    fd_ = std::exchange(other.fd_, -1);
    digest_ = other.digest_;
  }
  return *this;
}

AttachmentCopy::~AttachmentCopy() { Remove(); }

bool AttachmentCopy::StillInPlace() const { return fd_ >= 0 && folder_.Holds(name_, fd_); }

bool AttachmentCopy::WriteBackIfChanged(int16_t connection, const std::string& remote) const {
  if (fd_ < 0) return false;
  if (!StillInPlace()) {
    core::TraceMsg("Not written back, the copy was replaced: " + engine_name_);
    return false;
  }
  std::string bytes;
  if (!ReadAll(fd_, bytes) || std::hash<std::string>{}(bytes) == digest_) return false;
  // The bytes go to the server from a fresh file of the user's own.
  const files::HeldFolder folder = PrivateFolder();
  std::string outgoing;
  const int fd = folder.IsOpen() ? folder.CreateFresh("Display.", "", O_WRONLY, 0600, outgoing) : -1;
  if (fd < 0) return false;
  bool written = files::WriteAll(fd, bytes.data(), bytes.size());
  written = written &&
            FCopyLocalRemote(connection, paths::ToWindows(folder.PathOf(outgoing)).c_str(), remote.c_str()) == 0;
  folder.RemoveMade(outgoing, fd);
  ::close(fd);
  return written;
}

paths::PinnedFile AttachmentCopy::ReadThrough() const {
  return fd_ < 0 ? paths::PinnedFile() : paths::PinnedFile(posix_path_, fd_);
}

void AttachmentCopy::Remove() {
  if (fd_ < 0) return;
  folder_.RemoveMade(name_, fd_);
  ::close(fd_);
  fd_ = -1;
  folder_ = files::HeldFolder();
}

}  // namespace brev::fulltext
