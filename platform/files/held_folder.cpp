#include "files/held_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>
#include <utility>

#include "files/descriptor_writes.h"
#include "files/folder_below.h"

namespace brev::files {

namespace {

// Keeps errno across a close.
void CloseKeepingErrno(int fd) {
  const int error = errno;
  ::close(fd);
  errno = error;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool IsLinkAt(int folder, const std::string& name) {
  struct stat info {};
  return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

// The folder's path without a closing "/", which would follow a link at its
// last name whatever the flags say.
std::string WithoutClosingSlash(const std::string& path) {
  std::string bare = path.empty() ? "." : path;
  while (bare.size() > 1 && bare.back() == '/') bare.pop_back();
  return bare;
}

// Letters no one can guess beforehand, for a fresh name.
std::string RandomLetters() {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[10];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  std::string letters;
  for (const unsigned char byte : bytes) letters += kLetters[byte % (sizeof kLetters - 1)];
  return letters;
}

// The plain file open on fd (opened with O_NONBLOCK, so that a pipe or
// device at its name was not waited on), made blocking; -1 with errno
// (EINVAL for anything but a plain file), fd then closed.
int PlainFileOf(int fd) {
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    CloseKeepingErrno(fd);
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

// Gives the copy open on `out` its folder's mode for new files less what the
// source denies: the group's bits only where the copy's group is the
// source's, so that no one reads the copy who could not read the source.
bool NoWiderThanSource(int out, const struct stat& source, mode_t folder_mode) {
  struct stat copy {};
  if (::fstat(out, &copy) != 0) return false;
  const mode_t group = copy.st_gid == source.st_gid ? source.st_mode & 0060 : 0;
  const mode_t mode = folder_mode & (0600 | group);
  return mode == 0600 || ::fchmod(out, mode) == 0;
}

}  // namespace

int OpenPlainFile(const std::string& path) {
  return PlainFileOf(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
}

HeldFolder::~HeldFolder() {
  if (fd_ >= 0) ::close(fd_);
}

HeldFolder::HeldFolder(HeldFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), refused_(other.refused_) {}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    refused_ = other.refused_;
  }
  return *this;
}

void HeldFolder::Refuse(const std::string& name, int error) const {
  if (refused_ != nullptr) refused_(PathOf(name));
  errno = error;
}

void HeldFolder::TellLinkApart(int at, const std::string& name, const std::string& shown, Refused refused) {
  const int error = errno;
  // A link fails an open with no link followed as ELOOP, or as ENOTDIR for
  // O_DIRECTORY.
  if ((error == ELOOP || error == ENOTDIR) && IsLinkAt(at, name)) {
    if (refused != nullptr) refused(shown);
    errno = ELOOP;
  } else {
    errno = error;
  }
}

HeldFolder HeldFolder::Duplicate(int fd, const std::string& path, Refused refused) {
  const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  return own >= 0 ? HeldFolder(own, WithoutClosingSlash(path), refused) : HeldFolder();
}

HeldFolder HeldFolder::Open(const std::string& path, Refused refused) {
  const std::string bare = WithoutClosingSlash(path);
  const int fd = ::open(bare.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) return HeldFolder(fd, bare, refused);
  TellLinkApart(AT_FDCWD, bare, bare, refused);
  return HeldFolder();
}

HeldFolder HeldFolder::OpenNamed(const std::string& path, Refused refused) {
  const std::string bare = WithoutClosingSlash(path);
  const int fd = ::open(bare.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return fd < 0 ? HeldFolder() : HeldFolder(fd, bare, refused);
}

HeldFolder HeldFolder::OpenOrMakeNamed(const std::string& path, Refused refused) {
  HeldFolder found = OpenNamed(path, refused);
  if (found.IsOpen() || errno != ENOENT) return found;
  const std::string bare = WithoutClosingSlash(path);
  const std::size_t slash = bare.rfind('/');
  const std::string above = slash == std::string::npos ? "." : slash == 0 ? "/" : bare.substr(0, slash);
  const HeldFolder parent = above == bare ? HeldFolder() : OpenOrMakeNamed(above, refused);
  return parent.IsOpen() ? parent.OpenOrMakeFolder(bare.substr(slash + 1)) : HeldFolder();
}

HeldFolder HeldFolder::OfFile(const std::string& path, std::string& name, Refused refused) {
  const std::size_t slash = path.rfind('/');
  name = slash == std::string::npos ? path : path.substr(slash + 1);
  return OpenNamed(slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash), refused);
}

HeldFolder HeldFolder::FromRoot(const std::string& path, Refused refused) {
  return FromRoot(path, RootWalk{refused, nullptr, false});
}

HeldFolder HeldFolder::FromRoot(const std::string& path, const RootWalk& walk) {
  std::vector<std::string> names;
  if (path.empty() || path.front() != '/' || !FolderNames(path, &names)) {
    errno = EINVAL;
    return HeldFolder(-1, path, walk.refused);
  }
  // The folder at step `n` (the root's being 0) is opened for reading only
  // when it is the last one and more than a passage is wanted.
  const auto flags_for = [&](std::size_t n) { return n < names.size() || walk.pass_only ? O_PATH : O_RDONLY; };
  int at = ::open("/", flags_for(0) | O_DIRECTORY | O_CLOEXEC);
  std::string shown = "/";
  for (std::size_t n = 0; n < names.size() && at >= 0; ++n) {
    const int below = ::openat(at, names[n].c_str(), flags_for(n + 1) | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    shown = (shown == "/" ? shown : shown + "/") + names[n];
    if (below < 0) {
      TellLinkApart(at, names[n], shown, walk.refused);
    } else if (walk.passing) {
      walk.passing(at, below);
    }
    CloseKeepingErrno(at);
    at = below;
  }
  return HeldFolder(at, shown, walk.refused);
}

std::string HeldFolder::PathOf(const std::string& name) const {
  if (path_ == "." || path_.empty()) return name;
  return path_ == "/" ? "/" + name : path_ + "/" + name;
}

std::string HeldFolder::RealPathOf(int fd) {
  char path[PATH_MAX];
  const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

HeldFolder HeldFolder::OpenFolder(const std::string& name) const {
  const int fd = ::openat(fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) return HeldFolder(fd, PathOf(name), refused_);
  TellLinkApart(fd_, name, PathOf(name), refused_);
  return HeldFolder();
}

HeldFolder HeldFolder::MakeFolder(const std::string& name) const { return MakeFolder(name, NewFolderMode()); }

HeldFolder HeldFolder::MakeFolder(const std::string& name, mode_t mode) const {
  if (::mkdirat(fd_, name.c_str(), 0700) != 0) return HeldFolder();
  HeldFolder made = OpenFolder(name);
  if (!made.IsOpen()) return made;
  // What stands at the name now must be the empty folder this account just
  // made: another account's folder, or one of this account's moved there,
  // takes no mode and nothing of ours.
  struct stat info {};
  const std::optional<std::vector<std::string>> inside = made.Names();
  if (::fstat(made.fd_, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || !inside ||
      !inside->empty()) {
    Refuse(name, EEXIST);
    return HeldFolder();
  }
  if (::fchmod(made.fd_, mode) != 0) return HeldFolder();
  return made;
}

HeldFolder HeldFolder::OpenOrMakeFolder(const std::string& name) const {
  return OpenOrMakeFolder(name, NewFolderMode());
}

HeldFolder HeldFolder::OpenOrMakeFolder(const std::string& name, mode_t mode) const {
  HeldFolder found = OpenFolder(name);
  if (found.IsOpen() || errno != ENOENT) return found;
  HeldFolder made = MakeFolder(name, mode);
  // Made by another run meanwhile: take it as found.
  if (!made.IsOpen() && errno == EEXIST) return OpenFolder(name);
  return made;
}

HeldFolder HeldFolder::OpenOrMakeFolders(const std::string& relative) const {
  std::vector<std::string> names;
  if (!FolderNames(relative, &names)) {
    errno = EINVAL;
    return HeldFolder();
  }
  HeldFolder reached(::fcntl(fd_, F_DUPFD_CLOEXEC, 0), path_, refused_);
  for (const std::string& name : names) {
    if (!reached.IsOpen()) break;
    reached = reached.OpenOrMakeFolder(name);
  }
  return reached;
}

HeldFolder HeldFolder::MakeFreshFolder(const std::string& prefix, std::string& name, mode_t mode) const {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = prefix + RandomLetters();
    HeldFolder made = MakeFolder(name, mode);
    if (made.IsOpen() || errno != EEXIST) return made;
  }
  errno = EEXIST;
  return HeldFolder();
}

int HeldFolder::CreateFile(const std::string& name, int flags) const { return CreateFile(name, flags, NewFileMode()); }

int HeldFolder::CreateFile(const std::string& name, int flags, mode_t mode) const {
  const int fd = ::openat(fd_, name.c_str(), (flags & ~(O_CREAT | O_EXCL)) | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          mode & 0777);
  if (fd < 0) {
    if (errno == ELOOP) Refuse(name, ELOOP);
    return -1;
  }
  // The umask may have taken the group's bits.
  if (::fchmod(fd, mode) != 0) {
    const int error = errno;
    RemoveMade(name, fd);
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

int HeldFolder::CreateFresh(const std::string& prefix, const std::string& suffix, int flags, mode_t mode,
                            std::string& name) const {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = prefix + RandomLetters() + suffix;
    const int fd = CreateFile(name, flags, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

int HeldFolder::OpenFile(const std::string& name, int flags) const {
  const int fd = ::openat(fd_, name.c_str(), (flags & ~(O_CREAT | O_EXCL)) | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno == ELOOP) Refuse(name, ELOOP);
  return fd;
}

int HeldFolder::OpenPlainFile(const std::string& name) const {
  return PlainFileOf(OpenFile(name, O_RDONLY | O_NONBLOCK));
}

bool HeldFolder::Holds(const std::string& name, int fd) const {
  struct stat named {}, open {};
  return ::fstatat(fd_, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0 &&
         S_ISREG(named.st_mode) && SameFile(named, open);
}

bool HeldFolder::RemoveMade(const std::string& name, int fd) const {
  if (!Holds(name, fd)) {
    errno = ESTALE;
    return false;
  }
  return ::unlinkat(fd_, name.c_str(), 0) == 0;
}

bool HeldFolder::RenameMade(const std::string& from, int fd, const HeldFolder& into, const std::string& to,
                            bool replace) const {
  // Someone replaced the file written under its temporary name: what now
  // stands there is not ours to put in place.
  if (!Holds(from, fd)) {
    Refuse(from, ELOOP);
    return false;
  }
  if (IsLinkAt(into.fd_, to)) {
    into.Refuse(to, ELOOP);
    return false;
  }
  return ::renameat2(fd_, from.c_str(), into.fd_, to.c_str(), replace ? 0 : RENAME_NOREPLACE) == 0;
}

bool HeldFolder::Move(const std::string& from, const HeldFolder& into, const std::string& to) const {
  if (IsLinkAt(fd_, from)) {
    Refuse(from, ELOOP);
    return false;
  }
  if (IsLinkAt(into.fd_, to)) {
    into.Refuse(to, ELOOP);
    return false;
  }
  return ::renameat(fd_, from.c_str(), into.fd_, to.c_str()) == 0;
}

bool HeldFolder::RemoveName(const std::string& name) const { return ::unlinkat(fd_, name.c_str(), 0) == 0; }

bool HeldFolder::RemoveTree(const std::string& name) const {
  HeldFolder folder = OpenFolder(name);
  if (!folder.IsOpen()) return errno == ENOENT;
  const std::optional<std::vector<std::string>> names = folder.Names();
  if (!names) return false;
  for (const std::string& inside : *names) {
    struct stat info {};
    if (::fstatat(folder.fd_, inside.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    // A link inside goes as the name it is; only a folder is walked into.
    if (S_ISDIR(info.st_mode) ? !folder.RemoveTree(inside) : !folder.RemoveName(inside)) return false;
  }
  return ::unlinkat(fd_, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT;
}

bool HeldFolder::MakeLink(const std::string& target, const std::string& name) const {
  return ::symlinkat(target.c_str(), fd_, name.c_str()) == 0;
}

bool HeldFolder::ReplaceWhole(const std::string& name, int from, mode_t mode) const {
  std::string fresh;
  const int out = CreateFresh(name + ".", "", O_WRONLY, mode, fresh);
  if (out < 0) return false;
  const bool replaced = CopyAll(from, out) && ::fsync(out) == 0 && RenameMade(fresh, out, *this, name);
  if (!replaced) {
    const int error = errno;
    RemoveMade(fresh, out);
    errno = error;
  }
  CloseKeepingErrno(out);
  return replaced;
}

std::error_code HeldFolder::CopyFile(const std::string& name, const HeldFolder& into, const std::string& to,
                                     Copying copying) const {
  const auto failed = [] { return std::error_code(errno, std::generic_category()); };
  const int in = OpenPlainFile(name);
  if (in < 0) return failed();
  struct stat source {};
  if (::fstat(in, &source) != 0) {
    CloseKeepingErrno(in);
    return failed();
  }
  if (copying == Copying::kOwnFileOnly && !StandsAsOwn(source)) {
    ::close(in);
    return std::make_error_code(std::errc::operation_not_permitted);
  }
  // Made the owner's alone; the group's bits follow before a byte is written.
  const int out = into.CreateFile(to, O_WRONLY, 0600);
  if (out < 0) {
    CloseKeepingErrno(in);
    return failed();
  }
  std::error_code error;
  if (!NoWiderThanSource(out, source, into.NewFileMode()) || !CopyAll(in, out) || ::fsync(out) != 0) error = failed();
  ::close(in);
  // A copy cut short is no backup: what was made goes, while its name still
  // holds it, before the descriptor that proves it is closed.
  if (error) into.RemoveMade(to, out);
  if (::close(out) != 0 && !error) error = failed();
  return error;
}

bool HeldFolder::StandsAsOwn(const struct stat& file) const {
  struct stat held {};
  if (::fstat(fd_, &held) != 0) return false;
  if ((held.st_mode & S_ISGID) != 0) return file.st_gid == held.st_gid && (file.st_mode & 0060) == 0060;
  return file.st_uid == ::geteuid();
}

std::optional<std::vector<std::string>> HeldFolder::Names() const {
  const int listing = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = listing < 0 ? nullptr : ::fdopendir(listing);
  if (dir == nullptr) {
    if (listing >= 0) CloseKeepingErrno(listing);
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

mode_t HeldFolder::NewFileModeIn(int folder) {
  struct stat held {};
  return ::fstat(folder, &held) == 0 && (held.st_mode & S_ISGID) != 0 ? 0660 : 0600;
}

mode_t HeldFolder::NewFolderModeIn(int folder) {
  struct stat held {};
  return ::fstat(folder, &held) == 0 && (held.st_mode & S_ISGID) != 0 ? 02770 : 0700;
}

}  // namespace brev::files
