#include "indexcommand/index_readers.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "files/access_list.h"
#include "files/who_may_write.h"

namespace brev::indexcommand {

namespace {

// Links followed on one walk before it counts as a loop (as the kernel's 40).
constexpr int kReaderLinksFollowed = 40;

std::deque<std::string> PathComponents(const std::string& path) {
  std::deque<std::string> parts;
  for (std::size_t at = 0; at <= path.size();) {
    const std::size_t slash = std::min(path.find('/', at), path.size());
    if (slash > at) parts.emplace_back(path.substr(at, slash - at));
    at = slash + 1;
  }
  return parts;
}

std::string AbsolutePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  std::vector<char> here(4096);
  if (::getcwd(here.data(), here.size()) == nullptr) return path;
  return std::string(here.data()) + "/" + path;
}

std::string PathBelow(const std::string& folder, const std::string& name) {
  return (folder == "/" ? "" : folder) + "/" + name;
}

std::string PathAbove(const std::string& folder) {
  const std::size_t slash = folder.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : folder.substr(0, slash);
}

using files::AccessEntry;

// The list of the entry, read by descriptor or by its name in its folder;
// empty when it has none, nullopt when it cannot be read whole.
std::optional<std::vector<AccessEntry>> AclOf(int fd, int folder_fd, const std::string& name) {
  return fd >= 0 ? files::AccessListOf(fd) : files::AccessListAt(folder_fd, name);
}

}  // namespace

std::optional<IndexReaders> IndexReaders::OfIndexFolder(int folder_fd) {
  // The platform's answer to who else may write there, as the engine's.
  if (!files::OthersMayWrite(folder_fd)) return std::nullopt;
  struct stat folder {};
  if (::fstat(folder_fd, &folder) != 0) return IndexReaders(false, 0);  // unknown: the strictest
  if ((folder.st_mode & S_IWOTH) == 0 && (folder.st_mode & S_IWGRP) != 0 && !files::GroupOfRunnerAlone(folder.st_gid))
    return IndexReaders(true, folder.st_gid);
  return IndexReaders(false, 0);
}

bool IndexReaders::Allowed(const struct stat& entry, int fd, int folder_fd, const std::string& name,
                           mode_t group_bit, mode_t others_bit) const {
  const std::optional<std::vector<AccessEntry>> read = AclOf(fd, folder_fd, name);
  if (!read) return false;  // a list not read whole may shut anyone out
  const std::vector<AccessEntry>& acl = *read;
  // A reader in the file's group has the group's right, never the others'.
  if (acl.empty())
    return (entry.st_mode & group_bit) != 0 &&
           ((entry.st_mode & others_bit) != 0 || (group_only_ && entry.st_gid == group_));
  // rwx of the list: 4, 2, 1 as the others' bits of the mode.
  const std::uint16_t want = static_cast<std::uint16_t>(others_bit);
  const std::uint16_t mask = files::AccessMask(acl);
  // A reader named in the list has that entry's right; one in a group the
  // list names (the file's own included) has the right when one of its
  // groups' entries gives it, and the others' right only when none names it.
  bool others = false, group = false, every_user = true, every_group = true;
  for (const AccessEntry& e : acl) {
    const bool grants = (e.rights & mask & want) != 0;
    if (e.tag == AccessEntry::kOthers) others = (e.rights & want) != 0;
    if (e.tag == AccessEntry::kUser && !grants) every_user = false;
    if ((e.tag == AccessEntry::kGroup || e.tag == AccessEntry::kOwningGroup) && !grants) every_group = false;
    const bool readers_entry = (e.tag == AccessEntry::kOwningGroup && entry.st_gid == group_) ||
                               (e.tag == AccessEntry::kGroup && e.id == group_);
    if (group_only_ && readers_entry && grants) group = true;
  }
  return every_user && (group || (others && every_group));
}

std::string IndexReaders::Who() const {
  if (!group_only_) return "everyone";
  const group* entry = ::getgrgid(group_);
  return "the group " + (entry != nullptr ? std::string(entry->gr_name) : std::to_string(group_));
}

IndexReaders::Opened IndexReaders::Open(const std::string& path, Kind kind) const {
  Opened result;
  const auto refuse = [&result](std::string why) {
    result.file = ipcstore::UniqueFd();
    result.why = std::move(why);
    return std::move(result);
  };
  const auto looked_at = [&refuse](const std::string& shown) {
    return refuse("it cannot be looked at: " + shown + ": " + std::strerror(errno));
  };
  std::deque<std::string> rest = PathComponents(AbsolutePath(path));
  ipcstore::UniqueFd folder(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  std::string at = "/";
  struct stat entry {};
  if (!folder || ::fstat(folder.get(), &entry) != 0) return looked_at("/");
  if (!Allowed(entry, folder.get(), -1, "", S_IXGRP, S_IXOTH)) return refuse("the folder / is closed to " + Who());
  int links = 0;
  if (rest.empty() && kind == Kind::kFolder) {
    result.file = std::move(folder);
    return result;
  }
  while (!rest.empty()) {
    const std::string name = rest.front();
    rest.pop_front();
    if (name == ".") continue;
    if (name == "..") {
      folder = ipcstore::UniqueFd(::openat(folder.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
      at = PathAbove(at);
      if (!folder) return looked_at(at);
      continue;
    }
    const std::string shown = PathBelow(at, name);
    ipcstore::UniqueFd next(::openat(folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!next || ::fstat(next.get(), &entry) != 0) return looked_at(shown);
    if (S_ISLNK(entry.st_mode)) {
      if (++links > kReaderLinksFollowed) return refuse("it cannot be looked at: " + shown + ": too many links");
      std::vector<char> target(PATH_MAX + 1);
      const ssize_t length = ::readlinkat(next.get(), "", target.data(), target.size() - 1);
      if (length <= 0) return looked_at(shown);
      const std::string to(target.data(), static_cast<std::size_t>(length));
      std::deque<std::string> parts = PathComponents(to);
      rest.insert(rest.begin(), parts.begin(), parts.end());
      if (to[0] == '/') {
        folder = ipcstore::UniqueFd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        at = "/";
        if (!folder) return looked_at("/");
      }
      continue;
    }
    if (rest.empty() && kind == Kind::kFile) {
      if (!S_ISREG(entry.st_mode)) return refuse("it is not a file");
      if (!Allowed(entry, next.get(), -1, "", S_IRGRP, S_IROTH)) return refuse("the file is not readable by " + Who());
      result.file = std::move(next);
      return result;
    }
    if (!S_ISDIR(entry.st_mode)) return refuse("it cannot be looked at: " + shown + ": " + std::strerror(ENOTDIR));
    if (!Allowed(entry, next.get(), -1, "", S_IXGRP, S_IXOTH))
      return refuse("the folder " + shown + " is closed to " + Who());
    folder = std::move(next);
    at = shown;
    if (rest.empty()) {
      result.file = std::move(folder);
      return result;
    }
  }
  return refuse("it is not a file");
}

}  // namespace brev::indexcommand
