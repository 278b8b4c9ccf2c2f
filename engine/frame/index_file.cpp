#include "engine/index_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace brev::engine {
namespace {

// The share-mode layer numbers errors it has no system number for as 100 +
// errno; the I/O check needs "too many open files" as its own result.
int Normalised(int result) {
  if (result == 100 + EMFILE || result == 100 + ENFILE) return iores::kTooManyFiles;
  return result;
}

int ResultOfErrno() { return Normalised(Io_Result_Of_Errno(errno)); }

}  // namespace

int IndexFile::Open(const std::string& host_path, FileAccessMode mode) {
  return Normalised(file_.Open(host_path, mode, OpenDisposition::kOpenExisting));
}

int IndexFile::Create(const std::string& host_path) {
  return Normalised(file_.Open(host_path, FileAccessMode::kExclusive, OpenDisposition::kCreateAlways));
}

int IndexFile::Close() {
  file_.Close();
  return iores::kOk;
}

int IndexFile::ReadAt(void* buffer, std::size_t count, std::int64_t position, std::size_t& got) {
  got = 0;
  if (!file_.is_open() || position < 0) return iores::kAccessDenied;
  auto* out = static_cast<char*>(buffer);
  while (got < count) {
    const ssize_t n = ::pread(file_.fd(), out + got, count - got, static_cast<off_t>(position + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return ResultOfErrno();
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return iores::kOk;
}

int IndexFile::WriteAt(const void* buffer, std::size_t count, std::int64_t position, std::size_t& put) {
  put = 0;
  if (!file_.is_open() || position < 0) return iores::kAccessDenied;
  const auto* in = static_cast<const char*>(buffer);
  while (put < count) {
    const ssize_t n = ::pwrite(file_.fd(), in + put, count - put, static_cast<off_t>(position + put));
    if (n < 0) {
      if (errno == EINTR) continue;
      return ResultOfErrno();
    }
    if (n == 0) break;
    put += static_cast<std::size_t>(n);
  }
  return iores::kOk;
}

std::int64_t IndexFile::Size() const {
  struct stat st {};
  if (!file_.is_open() || ::fstat(file_.fd(), &st) != 0) return 0;
  return st.st_size;
}

bool IndexFile::Stat(struct stat& status) const { return file_.is_open() && ::fstat(file_.fd(), &status) == 0; }

int IndexFile::Flush() {
  if (!file_.is_open()) return iores::kAccessDenied;
  return ::fsync(file_.fd()) == 0 ? iores::kOk : ResultOfErrno();
}

bool IndexFile::LockRange(std::int64_t position, std::int64_t length) {
  return file_.is_open() && file_.Lock_Range(static_cast<std::uint64_t>(position), static_cast<std::uint64_t>(length)) == 0;
}

void IndexFile::UnlockRange(std::int64_t position, std::int64_t length) {
  if (file_.is_open()) file_.Unlock_Range(static_cast<std::uint64_t>(position), static_cast<std::uint64_t>(length));
}

bool IndexFile::RangeLockedByOther(std::int64_t position, std::int64_t length) const {
  return file_.is_open() &&
         file_.Range_Locked_By_Other(static_cast<std::uint64_t>(position), static_cast<std::uint64_t>(length));
}

}  // namespace brev::engine
