// Locked read-modify-rename of a settings file. The lock lives on a separate
// "<file>.lock" because the rename replaces the file's inode, and a lock held
// on the old inode would not stop the next writer.
#include "inifile/file_update.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>

namespace brev::inifile {
namespace {

class FileLock {
 public:
  // Read access is enough for flock, so every user who may read the lock file
  // can take part in the locking.
  explicit FileLock(const std::string& path)
      : fd_(open((path + ".lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd_ >= 0) {
      while (flock(fd_, LOCK_EX) != 0) {
        if (errno != EINTR) {
          close(fd_);
          fd_ = -1;
          break;
        }
      }
    }
  }
  ~FileLock() {
    if (fd_ >= 0) close(fd_);  // closing releases the lock
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_;
};

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool ReplaceByRename(const std::string& path, const std::string& text) {
  std::string temp = path + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  struct stat st {};
  mode_t mode = stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
  bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, text) && fsync(fd) == 0;
  int saved = errno;
  ok = (close(fd) == 0) && ok;
  if (ok && rename(temp.c_str(), path.c_str()) == 0) return true;
  saved = ok ? errno : saved;
  unlink(temp.c_str());
  errno = saved;
  return false;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

bool UpdateFileLocked(const std::string& path, const std::function<bool(std::string& text)>& change) {
  FileLock lock(path);
  if (!lock.held()) return false;
  std::string text;
  if (auto current = ReadWholeFile(path)) {
    text = std::move(*current);
  } else if (access(path.c_str(), F_OK) == 0) {
    return false;  // exists but cannot be read: never overwrite it blindly
  }
  if (!change(text)) return false;
  return ReplaceByRename(path, text);
}

}  // namespace brev::inifile
