#include "engine/frame/own_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>

#include "engine/frame/held_index_folder.h"
#include "engine/frame/own_folder.h"
#include "files/who_may_write.h"

namespace brev::engine {

namespace {

bool Is_Link(const std::string& host_path) {
  struct stat info {};
  return ::lstat(host_path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool Refuse_Link_In(int folder, const std::string& name, const std::string& folder_host_path) {
  struct stat info {};
  if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(info.st_mode)) return false;
  Report_Link_Refused(folder_host_path + "/" + name);
  errno = ELOOP;
  return true;
}

// renameat(2) of `from` in one held folder to `to` in another while no link
// stands at either name (a link is reported).
bool Rename_Between(int from_folder, const std::string& from, const std::string& from_folder_host_path, int to_folder,
                    const std::string& to, const std::string& to_folder_host_path) {
  if (Refuse_Link_In(from_folder, from, from_folder_host_path) || Refuse_Link_In(to_folder, to, to_folder_host_path))
    return false;
  return ::renameat(from_folder, from.c_str(), to_folder, to.c_str()) == 0;
}

// Links followed on the way to one folder before it counts as a loop (as
// the kernel's 40).
constexpr int kLinksFollowed = 40;

std::string Normal_Path(const std::string& path) { return std::filesystem::path(path).lexically_normal().string(); }

// The path that a walk from the root stopped at, the link `link` on it
// (a path of folders without links up to it), leads to: the link read at
// the descriptor of its folder, where no one but the runner and root may
// write that folder; "" (errno ELOOP) for a link anyone else may have put
// or changed there.
std::string Through_Trusted_Link(const std::string& link, const std::string& rest) {
  const std::size_t slash = link.rfind('/');
  const std::string above = slash == 0 ? "/" : link.substr(0, slash);
  files::HeldFolder::RootWalk walk;
  walk.pass_only = true;
  const files::HeldFolder holding = files::HeldFolder::FromRoot(above, walk);
  char target[PATH_MAX];
  const ssize_t length = holding.IsOpen() && !files::OthersMayWrite(holding.fd())
                             ? ::readlinkat(holding.fd(), link.c_str() + slash + 1, target, sizeof target - 1)
                             : -1;
  if (length <= 0) {
    errno = ELOOP;
    return {};
  }
  const std::string named(target, static_cast<std::size_t>(length));
  return Normal_Path((named.front() == '/' ? named : above + "/" + named) + "/" + rest);
}

}  // namespace

files::HeldFolder Reach_Folder_Of_File(const std::string& host_path, std::string& name) {
  if (host_path.empty() || host_path.front() != '/') return files::HeldFolder::OfFile(host_path, name);
  const std::size_t slash = host_path.rfind('/');
  name = host_path.substr(slash + 1);
  std::string folder = Normal_Path(slash == 0 ? "/" : host_path.substr(0, slash));
  files::HeldFolder::RootWalk walk;
  walk.pass_only = true;
  for (int links = 0; links <= kLinksFollowed; ++links) {
    files::HeldFolder reached = files::HeldFolder::FromRoot(folder, walk);
    if (reached.IsOpen() || errno != ELOOP) return reached;
    // The walk stopped at a link: the folder's path from there on goes on
    // from where the link leads.
    const std::string link = reached.Path();
    const std::string rest = folder.size() > link.size() ? folder.substr(link.size() + 1) : std::string();
    folder = Through_Trusted_Link(link, rest);
    if (folder.empty()) {
      Report_Link_Refused(link);
      errno = ELOOP;
      return files::HeldFolder();
    }
  }
  errno = ELOOP;
  return files::HeldFolder();
}

int Open_Own_File(const std::string& host_path, int flags, mode_t mode) {
  std::string name;
  if (const Own_Folder* index = Index_Folder_Holding(host_path, name))
    return Open_Own_File_At(index->fd(), name, host_path, flags, mode);
  const int fd = ::open(host_path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0 && errno == ELOOP) {
    Report_Link_Refused(host_path);
    errno = ELOOP;
  }
  return fd;
}

int Open_Own_File_At(int folder, const std::string& name, const std::string& host_path, int flags, mode_t mode) {
  const int fd = ::openat(folder, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0 && errno == ELOOP) {
    Report_Link_Refused(host_path);
    errno = ELOOP;
  }
  return fd;
}

bool Refuse_Link_At(const std::string& host_path) {
  std::string name;
  if (const Own_Folder* index = Index_Folder_Holding(host_path, name))
    return Refuse_Link_In(index->fd(), name, index->Held().Path());
  if (!Is_Link(host_path)) return false;
  Report_Link_Refused(host_path);
  errno = ELOOP;
  return true;
}

bool Remove_Own_File(const std::string& host_path) {
  // The look for a link and the removal are taken at one folder's descriptor
  // (the held index folder's for a file in it), so that no folder put in
  // place of the first between the two is removed from.
  std::string name;
  const Own_Folder folder = Own_Folder::Of_File(host_path, name);
  return folder.Is_Open() && Remove_Own_File_At(folder.fd(), name, folder.Held().Path());
}

bool Truncate_Own_File(const std::string& host_path, off_t length) {
  const int fd = Open_Own_File(host_path, O_WRONLY);
  if (fd < 0) return false;
  const bool cut = ::ftruncate(fd, length) == 0;
  const int error = errno;
  ::close(fd);
  errno = error;
  return cut;
}

bool Rename_Own_File(const std::string& from, const std::string& to) {
  std::string from_name, to_name;
  const Own_Folder from_folder = Own_Folder::Of_File(from, from_name);
  const Own_Folder to_folder = Own_Folder::Of_File(to, to_name);
  return from_folder.Is_Open() && to_folder.Is_Open() &&
         Rename_Between(from_folder.fd(), from_name, from_folder.Held().Path(), to_folder.fd(), to_name,
                        to_folder.Held().Path());
}

bool Rename_Own_File_At(int folder, const std::string& from, const std::string& to, const std::string& folder_host_path) {
  return Rename_Between(folder, from, folder_host_path, folder, to, folder_host_path);
}

bool Remove_Own_File_At(int folder, const std::string& name, const std::string& folder_host_path) {
  if (Refuse_Link_In(folder, name, folder_host_path)) return false;
  return ::unlinkat(folder, name.c_str(), 0) == 0;
}

bool Rename_Written_File(int fd, const std::string& temporary, const std::string& target) {
  std::string temporary_name, target_name;
  const Own_Folder* index = Index_Folder_Holding(temporary, temporary_name);
  if (index != nullptr && Index_Folder_Holding(target, target_name) != nullptr)
    return index->Rename_Made(temporary_name, fd, *index, target_name);
  // Someone replaced the file written under its temporary name: what now
  // stands there is not the engine's to put in place.
  if (!Names_Open_File(temporary, fd)) {
    Report_Link_Refused(temporary);
    errno = ELOOP;
    return false;
  }
  if (Refuse_Link_At(target)) return false;
  return ::renameat(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str()) == 0;
}

bool Sync_Own_File(const std::string& host_path, int flags) {
  // A folder's sync writes nothing through the name, which may be a link
  // the runner's own path holds.
  if (Is_Held_Index_Folder(host_path)) return ::fsync(Held_Index_Folder()->fd()) == 0;
  const int fd = (flags & O_DIRECTORY) != 0 ? ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC | flags)
                                            : Open_Own_File(host_path, O_RDONLY | flags);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

bool Names_Open_File(const std::string& host_path, int fd) {
  struct stat named {}, open {};
  std::string name;
  const Own_Folder* index = Index_Folder_Holding(host_path, name);
  const int looked = index != nullptr ? ::fstatat(index->fd(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW)
                                      : ::lstat(host_path.c_str(), &named);
  return looked == 0 && ::fstat(fd, &open) == 0 && S_ISREG(named.st_mode) &&
         named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

}  // namespace brev::engine
