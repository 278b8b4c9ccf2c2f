#include "engine/frame/own_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

#include "engine/frame/errors.h"
#include "engine/frame/host_path.h"
#include "files/descriptor_writes.h"

namespace brev::engine {

namespace {

// The file's name as the engine's users know it: the Windows form of its
// full path, or the host path where no drive holds it.
std::string Reported_Name(const std::string& host_path) {
  std::string full = host_path;
  if (full.empty() || full.front() != '/') {
    char folder[PATH_MAX];
    if (::getcwd(folder, sizeof folder) != nullptr) full = std::string(folder) + "/" + host_path;
  }
  const std::string windows = Windows_Path(full);
  return windows.empty() ? full : windows;
}

// Keeps errno across a close.
void Close_Keeping_Errno(int fd) {
  const int error = errno;
  ::close(fd);
  errno = error;
}

bool Same_File(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The names in the folder open on fd but "." and ".."; nothing when it
// cannot be listed.
std::optional<std::vector<std::string>> Names_In(int fd) {
  const int listing = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = listing < 0 ? nullptr : ::fdopendir(listing);
  if (dir == nullptr) {
    if (listing >= 0) ::close(listing);
    return std::nullopt;
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

// After a failed open of `name` at `at` as a folder with no link followed:
// a link there (ELOOP, or ENOTDIR on some kernels for O_DIRECTORY) is
// reported as `shown` and leaves ELOOP; any other failure keeps its errno.
void Tell_Link_Apart(int at, const std::string& name, const std::string& shown) {
  const int error = errno;
  struct stat info {};
  if ((error == ELOOP || error == ENOTDIR) && ::fstatat(at, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISLNK(info.st_mode)) {
    Report_Link_Refused(shown);
    errno = ELOOP;
  } else {
    errno = error;
  }
}

}  // namespace

void Report_Link_Refused(const std::string& host_path) { Raise_Error(kErrorSecurityProblem, Reported_Name(host_path)); }

Own_Folder::~Own_Folder() {
  if (fd_ >= 0) ::close(fd_);
}

Own_Folder::Own_Folder(Own_Folder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), host_path_(std::move(other.host_path_)) {}

Own_Folder& Own_Folder::operator=(Own_Folder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    host_path_ = std::move(other.host_path_);
  }
  return *this;
}

namespace {

// The folder's path without a closing "/", which would follow a link at its
// last name whatever the flags say.
std::string Without_Closing_Slash(const std::string& host_path) {
  std::string path = host_path.empty() ? "." : host_path;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

Own_Folder Own_Folder::Open(const std::string& host_path) {
  const std::string path = Without_Closing_Slash(host_path);
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) return Own_Folder(fd, path);
  Tell_Link_Apart(AT_FDCWD, path, path);
  return Own_Folder();
}

Own_Folder Own_Folder::Open_Named(const std::string& host_path) {
  const std::string path = Without_Closing_Slash(host_path);
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return fd < 0 ? Own_Folder() : Own_Folder(fd, path);
}

Own_Folder Own_Folder::Of_File(const std::string& host_path, std::string& name) {
  const std::size_t slash = host_path.rfind('/');
  name = slash == std::string::npos ? host_path : host_path.substr(slash + 1);
  return Open_Named(slash == std::string::npos ? "." : slash == 0 ? "/" : host_path.substr(0, slash));
}

std::string Own_Folder::Path_Of(const std::string& name) const {
  if (host_path_ == ".") return name;
  return host_path_ == "/" ? "/" + name : host_path_ + "/" + name;
}

Own_Folder Own_Folder::Open_Folder(const std::string& name) const {
  const int fd = ::openat(fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) return Own_Folder(fd, Path_Of(name));
  Tell_Link_Apart(fd_, name, Path_Of(name));
  return Own_Folder();
}

Own_Folder Own_Folder::Make_Folder(const std::string& name) const {
  const mode_t mode = New_Folder_Mode();
  if (::mkdirat(fd_, name.c_str(), 0700) != 0) return Own_Folder();
  Own_Folder made = Open_Folder(name);
  if (!made.Is_Open()) return made;
  // What stands at the name now must be the empty folder this account just
  // made: another account's folder, or one of this account's moved there,
  // takes no mode and nothing of the engine's.
  struct stat info {};
  if (::fstat(made.fd_, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
      Names_In(made.fd_) != std::vector<std::string>{}) {
    Report_Link_Refused(Path_Of(name));
    errno = EEXIST;
    return Own_Folder();
  }
  if (::fchmod(made.fd_, mode) != 0) return Own_Folder();
  return made;
}

Own_Folder Own_Folder::Open_Or_Make_Folder(const std::string& name) const {
  Own_Folder found = Open_Folder(name);
  if (found.Is_Open() || errno != ENOENT) return found;
  Own_Folder made = Make_Folder(name);
  // Made by another run meanwhile: take it as found.
  if (!made.Is_Open() && errno == EEXIST) return Open_Folder(name);
  return made;
}

int Own_Folder::Create_File(const std::string& name, int flags) const {
  const mode_t mode = New_File_Mode();
  const int fd = ::openat(fd_, name.c_str(), (flags & ~(O_CREAT | O_EXCL)) | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          mode & 0777);
  if (fd < 0) {
    if (errno == ELOOP) Report_Link_Refused(Path_Of(name));
    return -1;
  }
  // The umask may have taken the group's bits.
  if (::fchmod(fd, mode) != 0) {
    const int error = errno;
    Remove_Made(name, fd);
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

int Own_Folder::Open_File(const std::string& name, int flags) const {
  const int fd = ::openat(fd_, name.c_str(), (flags & ~(O_CREAT | O_EXCL)) | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno == ELOOP) {
    Report_Link_Refused(Path_Of(name));
    errno = ELOOP;
  }
  return fd;
}

bool Own_Folder::Holds(const std::string& name, int fd) const {
  struct stat named {}, open {};
  return ::fstatat(fd_, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0 &&
         S_ISREG(named.st_mode) && Same_File(named, open);
}

bool Own_Folder::Remove_Made(const std::string& name, int fd) const {
  if (!Holds(name, fd)) {
    errno = ESTALE;
    return false;
  }
  return ::unlinkat(fd_, name.c_str(), 0) == 0;
}

bool Own_Folder::Rename_Made(const std::string& from, int fd, const Own_Folder& into, const std::string& to) const {
  // Someone replaced the file written under its temporary name: what now
  // stands there is not the engine's to put in place.
  if (!Holds(from, fd)) {
    Report_Link_Refused(Path_Of(from));
    errno = ELOOP;
    return false;
  }
  struct stat target {};
  if (::fstatat(into.fd_, to.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(target.st_mode)) {
    Report_Link_Refused(into.Path_Of(to));
    errno = ELOOP;
    return false;
  }
  return ::renameat(fd_, from.c_str(), into.fd_, to.c_str()) == 0;
}

bool Own_Folder::Rename(const std::string& from, const std::string& to) const {
  for (const std::string* name : {&from, &to}) {
    struct stat info {};
    if (::fstatat(fd_, name->c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode)) {
      Report_Link_Refused(Path_Of(*name));
      errno = ELOOP;
      return false;
    }
  }
  return ::renameat(fd_, from.c_str(), fd_, to.c_str()) == 0;
}

bool Own_Folder::Remove_Name(const std::string& name) const { return ::unlinkat(fd_, name.c_str(), 0) == 0; }

bool Own_Folder::Remove_Tree(const std::string& name) const {
  Own_Folder folder = Open_Folder(name);
  if (!folder.Is_Open()) return errno == ENOENT;
  const std::optional<std::vector<std::string>> names = Names_In(folder.fd_);
  if (!names) return false;
  for (const std::string& inside : *names) {
    struct stat info {};
    if (::fstatat(folder.fd_, inside.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    // A link inside goes as the name it is; only a folder is walked into.
    if (S_ISDIR(info.st_mode) ? !folder.Remove_Tree(inside) : !folder.Remove_Name(inside)) return false;
  }
  return ::unlinkat(fd_, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT;
}

std::error_code Own_Folder::Copy_File(const std::string& name, const Own_Folder& into, const std::string& to) const {
  const auto failed = [] { return std::error_code(errno, std::generic_category()); };
  // Not blocking on a pipe put at the name; only a plain file is copied.
  const int in = Open_File(name, O_RDONLY | O_NONBLOCK);
  if (in < 0) return failed();
  struct stat info {};
  const bool looked = ::fstat(in, &info) == 0;
  if (!looked || !S_ISREG(info.st_mode)) {
    if (looked) errno = EINVAL;
    Close_Keeping_Errno(in);
    return failed();
  }
  const int out = into.Create_File(to, O_WRONLY);
  if (out < 0) {
    Close_Keeping_Errno(in);
    return failed();
  }
  std::error_code error;
  if (!files::CopyAll(in, out) || ::fsync(out) != 0) error = failed();
  ::close(in);
  if (::close(out) != 0 && !error) error = failed();
  return error;
}

mode_t Own_Folder::New_File_Mode() const {
  struct stat held {};
  return ::fstat(fd_, &held) == 0 && (held.st_mode & S_ISGID) != 0 ? 0660 : 0600;
}

mode_t Own_Folder::New_Folder_Mode() const {
  struct stat held {};
  return ::fstat(fd_, &held) == 0 && (held.st_mode & S_ISGID) != 0 ? 02770 : 0700;
}

}  // namespace brev::engine
