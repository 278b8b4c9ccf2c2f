#include "engine/frame/share_mode.h"

#include "engine/frame/file_modes.h"
#include "engine/frame/held_index_folder.h"
#include "engine/frame/own_files.h"
#include "files/held_folder.h"
#include "paths/pinned_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace brev::engine {

namespace {

// The sharing state of an open lives on these bytes, far beyond the data and
// beyond the record locks of any file the engine writes.
constexpr off_t kShareBase = static_cast<off_t>(0x7FFFFFFF00000000LL);
constexpr off_t kHasRead = kShareBase + 1;
constexpr off_t kHasWrite = kShareBase + 2;
constexpr off_t kDenyRead = kShareBase + 3;
constexpr off_t kDenyWrite = kShareBase + 4;

struct ShareBytes {
  bool read, write, deny_read, deny_write;
};

ShareBytes Bytes_Of(FileAccessMode mode) {
  switch (mode) {
    case FileAccessMode::kRead: return {true, false, false, false};
    case FileAccessMode::kUpdate: return {true, true, false, true};
    case FileAccessMode::kExclusive: return {true, true, true, true};
  }
  return {true, false, false, false};
}

bool Set_Lock(int fd, short type, off_t start, off_t length) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// True when another open file description holds a lock that conflicts with
// a lock of the given type on the range.
bool Held_By_Other(int fd, short type, off_t start, off_t length) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  if (fcntl(fd, F_OFD_GETLK, &lock) != 0) return true;
  return lock.l_type != F_UNLCK;
}

}  // namespace

int Io_Result_Of_Errno(int error) {
  switch (error) {
    case 0: return kIoOk;
    case ENOENT: return kIoFileNotFound;
    case ENOTDIR: return kIoPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return kIoAccessDenied;
    case EAGAIN: return kIoLockViolation;
    default: return error > 0 ? 100 + error : 100;
  }
}

SharedFile::~SharedFile() { Close(); }

SharedFile::SharedFile(SharedFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), mode_(other.mode_) {}

SharedFile& SharedFile::operator=(SharedFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    mode_ = other.mode_;
  }
  return *this;
}

int SharedFile::Open(const std::string& host_path, FileAccessMode mode, OpenDisposition disposition) {
  Close();
  int flags = (mode == FileAccessMode::kRead ? O_RDONLY : O_RDWR) | O_CLOEXEC;
  const bool create = disposition != OpenDisposition::kOpenExisting;
  if (mode == FileAccessMode::kRead && create) flags = (flags & ~O_RDONLY) | O_RDWR;
  // The file's name is taken at its folder's descriptor: the held index
  // folder's, or one reached from the root once for this open, so that no
  // folder put in the folder's place during the run is opened in. A file
  // this process pinned is its descriptor already.
  std::string name;
  files::HeldFolder reached;
  int folder = AT_FDCWD;
  if (const Own_Folder* index = Index_Folder_Holding(host_path, name)) {
    folder = index->fd();
  } else if (paths::IsPinnedPath(host_path)) {
    name = host_path;
  } else {
    reached = Reach_Folder_Of_File(host_path, name);
    if (!reached.IsOpen()) return Io_Result_Of_Errno(errno);
    folder = reached.fd();
  }
  // An open that may write never follows a link (own_files.h).
  const int fd = disposition == OpenDisposition::kCreateNew ? Create_New_File_At(folder, name, host_path, flags)
                 : create ? Open_Or_Create_File_At(folder, name, host_path, flags)
                 : (flags & O_ACCMODE) != O_RDONLY ? Open_Own_File_At(folder, name, host_path, flags)
                                                   : ::openat(folder, name.c_str(), flags);
  return Take(fd, mode, disposition);
}

int SharedFile::Open_At(int folder, const std::string& name, const std::string& host_path, FileAccessMode mode,
                        OpenDisposition disposition) {
  Close();
  const int flags = O_RDWR | O_CLOEXEC;
  const int fd = disposition != OpenDisposition::kOpenExisting ? Open_Or_Create_File_At(folder, name, host_path, flags)
                                                              : Open_Own_File_At(folder, name, host_path, flags);
  return Take(fd, mode, disposition);
}

int SharedFile::Take(int fd, FileAccessMode mode, OpenDisposition disposition) {
  if (fd < 0) return Io_Result_Of_Errno(errno);

  // Take this open's bytes first, then look for a conflicting open: two
  // openers that meet half-way both fail rather than both succeed.
  const ShareBytes mine = Bytes_Of(mode);
  bool ok = true;
  if (mine.read) ok = ok && Set_Lock(fd, F_RDLCK, kHasRead, 1);
  if (mine.write) ok = ok && Set_Lock(fd, F_RDLCK, kHasWrite, 1);
  if (mine.deny_read) ok = ok && Set_Lock(fd, F_RDLCK, kDenyRead, 1);
  if (mine.deny_write) ok = ok && Set_Lock(fd, F_RDLCK, kDenyWrite, 1);
  if (ok && mine.read) ok = !Held_By_Other(fd, F_WRLCK, kDenyRead, 1);
  if (ok && mine.write) ok = !Held_By_Other(fd, F_WRLCK, kDenyWrite, 1);
  if (ok && mine.deny_read) ok = !Held_By_Other(fd, F_WRLCK, kHasRead, 1);
  if (ok && mine.deny_write) ok = !Held_By_Other(fd, F_WRLCK, kHasWrite, 1);
  if (!ok) {
    ::close(fd);
    return kIoSharingViolation;
  }
  // Truncation waits until the sharing test has passed, so that a refused
  // open never destroys the contents another process is using.
  if (disposition == OpenDisposition::kCreateAlways && ::ftruncate(fd, 0) != 0) {
    const int result = Io_Result_Of_Errno(errno);
    ::close(fd);
    return result;
  }
  fd_ = fd;
  mode_ = mode;
  return kIoOk;
}

void SharedFile::Adopt(int fd, FileAccessMode mode) {
  Close();
  fd_ = fd;
  mode_ = mode;
}

void SharedFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int SharedFile::Lock_Range(uint64_t offset, uint64_t length) {
  if (fd_ < 0) return kIoAccessDenied;
  return Set_Lock(fd_, F_WRLCK, static_cast<off_t>(offset), static_cast<off_t>(length)) ? kIoOk : kIoLockViolation;
}

int SharedFile::Unlock_Range(uint64_t offset, uint64_t length) {
  if (fd_ < 0) return kIoAccessDenied;
  return Set_Lock(fd_, F_UNLCK, static_cast<off_t>(offset), static_cast<off_t>(length)) ? kIoOk : kIoLockViolation;
}

bool SharedFile::Range_Locked_By_Other(uint64_t offset, uint64_t length) const {
  if (fd_ < 0) return false;
  return Held_By_Other(fd_, F_RDLCK, static_cast<off_t>(offset), static_cast<off_t>(length));
}

}  // namespace brev::engine
