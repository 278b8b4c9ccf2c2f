#include "ombrel/index_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace brev::engine {
namespace {

// Marker bytes of the sharing protocol, far beyond any index file's content.
constexpr off_t kShareBase = static_cast<off_t>(1) << 52;
constexpr off_t kHasRead = kShareBase + 0;
constexpr off_t kHasWrite = kShareBase + 1;
constexpr off_t kDeniesRead = kShareBase + 2;
constexpr off_t kDeniesWrite = kShareBase + 3;

struct ShareBits {
  bool write;
  bool deny_read;
  bool deny_write;
};

ShareBits BitsOf(AccessMode mode) {
  switch (mode) {
    case AccessMode::Read:
      return {false, false, false};
    case AccessMode::Update:
      return {true, false, true};
    case AccessMode::Exclusive:
      return {true, true, true};
  }
  return {false, false, false};
}

int Lock(int fd, short type, off_t start, off_t length) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  return fcntl(fd, F_OFD_SETLK, &fl);
}

// True when another open file description holds a lock that conflicts with
// a lock of `type` on the range.
bool Conflicts(int fd, short type, off_t start, off_t length) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

}  // namespace

int IoResultFromErrno(int error) {
  switch (error) {
    case 0:
      return iores::kOk;
    case ENOENT:
      return iores::kNotFound;
    case ENOTDIR:
      return iores::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return iores::kTooManyFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return iores::kAccessDenied;
    case EAGAIN:
      return iores::kLocked;
    default:
      return iores::kGeneral;
  }
}

IndexFile::IndexFile(IndexFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
IndexFile& IndexFile::operator=(IndexFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}
IndexFile::~IndexFile() { Close(); }

int IndexFile::TakeShareLocks(AccessMode mode) {
  const ShareBits bits = BitsOf(mode);
  // Take our own markers first, then look for conflicting opens: two opens
  // racing each other may both fail, but never both succeed.
  bool ok = Lock(fd_, F_RDLCK, kHasRead, 1) == 0;
  if (ok && bits.write) ok = Lock(fd_, F_RDLCK, kHasWrite, 1) == 0;
  if (ok && bits.deny_read) ok = Lock(fd_, F_RDLCK, kDeniesRead, 1) == 0;
  if (ok && bits.deny_write) ok = Lock(fd_, F_RDLCK, kDeniesWrite, 1) == 0;
  if (!ok) return IoResultFromErrno(errno);
  if (Conflicts(fd_, F_WRLCK, kDeniesRead, 1) || (bits.write && Conflicts(fd_, F_WRLCK, kDeniesWrite, 1)) ||
      (bits.deny_read && Conflicts(fd_, F_WRLCK, kHasRead, 1)) ||
      (bits.deny_write && Conflicts(fd_, F_WRLCK, kHasWrite, 1))) {
    return iores::kSharing;
  }
  return iores::kOk;
}

int IndexFile::Open(const std::string& host_path, AccessMode mode) {
  Close();
  const int flags = (mode == AccessMode::Read ? O_RDONLY : O_RDWR) | O_CLOEXEC;
  fd_ = ::open(host_path.c_str(), flags);
  if (fd_ < 0) return IoResultFromErrno(errno);
  const int rc = TakeShareLocks(mode);
  if (rc != iores::kOk) Close();
  return rc;
}

int IndexFile::Create(const std::string& host_path) {
  Close();
  fd_ = ::open(host_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) return IoResultFromErrno(errno);
  int rc = TakeShareLocks(AccessMode::Exclusive);
  if (rc == iores::kOk && ::ftruncate(fd_, 0) != 0) rc = IoResultFromErrno(errno);
  if (rc != iores::kOk) Close();
  return rc;
}

int IndexFile::Close() {
  if (fd_ < 0) return iores::kOk;
  const int rc = ::close(fd_) == 0 ? iores::kOk : IoResultFromErrno(errno);
  fd_ = -1;
  return rc;
}

int IndexFile::ReadAt(void* buffer, std::size_t count, std::int64_t position, std::size_t& got) {
  got = 0;
  if (fd_ < 0) return iores::kGeneral;
  auto* out = static_cast<char*>(buffer);
  while (got < count) {
    const ssize_t n = ::pread(fd_, out + got, count - got, static_cast<off_t>(position + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return IoResultFromErrno(errno);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return iores::kOk;
}

int IndexFile::WriteAt(const void* buffer, std::size_t count, std::int64_t position, std::size_t& put) {
  put = 0;
  if (fd_ < 0) return iores::kGeneral;
  const auto* in = static_cast<const char*>(buffer);
  while (put < count) {
    const ssize_t n = ::pwrite(fd_, in + put, count - put, static_cast<off_t>(position + put));
    if (n < 0) {
      if (errno == EINTR) continue;
      return IoResultFromErrno(errno);
    }
    if (n == 0) break;
    put += static_cast<std::size_t>(n);
  }
  return iores::kOk;
}

std::int64_t IndexFile::Size() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 0;
  return st.st_size;
}

int IndexFile::Flush() {
  if (fd_ < 0) return iores::kGeneral;
  return ::fsync(fd_) == 0 ? iores::kOk : IoResultFromErrno(errno);
}

bool IndexFile::LockRange(std::int64_t position, std::int64_t length) {
  return fd_ >= 0 && Lock(fd_, F_WRLCK, position, length) == 0;
}

void IndexFile::UnlockRange(std::int64_t position, std::int64_t length) {
  if (fd_ >= 0) Lock(fd_, F_UNLCK, position, length);
}

bool IndexFile::RangeLockedByOther(std::int64_t position, std::int64_t length) const {
  return fd_ >= 0 && Conflicts(fd_, F_RDLCK, position, length);
}

}  // namespace brev::engine
