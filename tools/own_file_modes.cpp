#include "own_file_modes.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "files/folder_below.h"
#include "files/held_folder.h"
#include "files/who_may_write.h"

namespace brev::layout {
namespace {

std::string Joined(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string Reason(const std::string& path, const char* what) {
  return path + " " + what + ": " + std::strerror(errno);
}

std::string LinkOnTheWay(const std::string& path) {
  return path + " is a link, which the layout does not follow (whoever may write the folder it is in may have put "
                "it there): the run stops; put the folder back in its place";
}

// The group's name as a command takes it, or its number.
std::string GroupName(gid_t group) {
  const struct group* entry = getgrgid(group);
  return entry != nullptr ? entry->gr_name : std::to_string(group);
}

// Whether an account other than this user and root may have put an entry
// that `owner` owns in the folder `folder`, given whether they may write it.
bool PlacedByOthers(const struct stat& folder, bool others_may_write, uid_t owner) {
  const uid_t me = geteuid();
  if (!others_may_write) return false;
  if (folder.st_uid != me && folder.st_uid != 0) return true;
  return !((folder.st_mode & S_ISVTX) && (owner == me || owner == 0));
}

class Walk {
 public:
  Walk(std::optional<gid_t> group, OwnModesRun* run) : group_(group), run_(run), me_(geteuid()) {}

  // One entry, held by `fd` (O_PATH, the name itself, never a link's
  // target); its folder's entries too when it is a folder.
  // `placed_by_others`: an account other than this user and root may have
  // put it where it is.
  void Visit(int fd, const std::string& path, bool placed_by_others) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return Error(path, "cannot be examined");
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return;  // links, sockets, pipes: never changed
    // Asked before any change, which gives a folder to the group.
    const bool others_may_write = S_ISDIR(st.st_mode) && files::OthersMayWrite(fd);
    if (st.st_uid == me_) {
      if (S_ISREG(st.st_mode) && st.st_nlink != 1) {
        run_->passed_over.push_back(path + " has another name (a hard link) and may be another's file: its mode is "
                                    "left as it is");
      } else if (placed_by_others && OpensToTheGroup(st)) {
        run_->passed_over.push_back(NotShared(path, st));
        return;  // and what is in it
      } else {
        Change(fd, path, st);
      }
    }
    if (S_ISDIR(st.st_mode)) Entries(fd, path, st, others_may_write, placed_by_others);
  }

 private:
  // Whether the change would let the group read what it could not: the
  // group's members read by the group's bits where it is the file's group,
  // else by the others' bits.
  bool OpensToTheGroup(const struct stat& st) const {
    if (!group_) return false;
    return (st.st_mode & (st.st_gid == *group_ ? S_IRGRP : S_IROTH)) == 0;
  }

  std::string NotShared(const std::string& path, const struct stat& st) const {
    const std::string group = GroupName(*group_);
    const std::string share = S_ISDIR(st.st_mode) ? "chgrp -R " + group + " " + path + " && chmod -R g+rwX " + path +
                                                        " && find " + path + " -type d -exec chmod g+s {} +"
                                                  : "chgrp " + group + " " + path + " && chmod 660 " + path;
    return path + " is private to its owner and lies where other users may put what they move: it is not given to " +
           "the group, as another user may have moved it there; if it is the installation's, its owner shares it " +
           "with: " + share;
  }

  void Change(int fd, const std::string& path, const struct stat& st) {
    // The group first: changing it takes the set-group bit off.
    if (group_ && st.st_gid != *group_ && fchownat(fd, "", static_cast<uid_t>(-1), *group_, AT_EMPTY_PATH) != 0)
      return Error(path, "cannot be given the group");
    const mode_t wanted = S_ISDIR(st.st_mode) ? (group_ ? 02770 : 0700)
                          : IsSettings(path) && group_ ? 0640
                          : group_                     ? 0660
                                                       : 0600;
    // The descriptor names the very file checked above: its /proc name
    // reaches that file, whatever is at `path` now.
    if (chmod(ProcName(fd).c_str(), wanted) != 0) Error(path, "cannot be given its mode");
  }

  // `folder` as found before any change (and whether others may write it):
  // who may have put its entries there.
  void Entries(int fd, const std::string& path, const struct stat& folder, bool others_may_write,
               bool placed_by_others) {
    const int listing = open(ProcName(fd).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Another user's folder this user may not read: what is in it is theirs.
    if (listing < 0) return;
    DIR* entries = fdopendir(listing);
    if (entries == nullptr) {
      Error(path, "cannot be read");
      close(listing);
      return;
    }
    while (const dirent* entry = readdir(entries)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      const int child = openat(dirfd(entries), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
      if (child < 0) {
        if (errno != ENOENT) Error(path + "/" + name, "cannot be opened");
        continue;
      }
      struct stat found {};
      const bool placed =
          placed_by_others || fstat(child, &found) != 0 || PlacedByOthers(folder, others_may_write, found.st_uid);
      Visit(child, path + "/" + name, placed);
      close(child);
    }
    closedir(entries);
  }

  static bool IsSettings(const std::string& path) {
    return path == "install.ini" || path.ends_with("/install.ini");
  }
  static std::string ProcName(int fd) { return "/proc/self/fd/" + std::to_string(fd); }
  void Error(const std::string& path, const char* what) {
    run_->errors.push_back(path + " " + what + ": " + std::strerror(errno));
  }

  std::optional<gid_t> group_;
  OwnModesRun* run_;
  uid_t me_;
};

}  // namespace

OwnModesRun SetOwnModes(const std::string& folder, std::optional<gid_t> group) {
  OwnModesRun run;
  const ReachedFolder top = ReachedFolder::Open(folder);
  if (!top.error().empty()) run.errors.push_back(top.error());
  if (top.open()) Walk(group, &run).Visit(top.fd(), top.path(), top.others_may_place());
  return run;
}

ReachedFolder::ReachedFolder(int fd, std::string path, std::string error)
    : fd_(fd), path_(std::move(path)), error_(std::move(error)) {}

ReachedFolder::~ReachedFolder() {
  if (fd_ >= 0) close(fd_);
}

ReachedFolder::ReachedFolder(ReachedFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      error_(std::move(other.error_)),
      others_may_place_(other.others_may_place_) {}

ReachedFolder& ReachedFolder::operator=(ReachedFolder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    error_ = std::move(other.error_);
    others_may_place_ = other.others_may_place_;
  }
  return *this;
}

ReachedFolder ReachedFolder::Open(const std::string& path) {
  if (path.empty() || path.front() != '/') return {-1, path, path + " is not an absolute name"};
  std::vector<std::string> names;
  if (!files::FolderNames(path, &names)) return {-1, "/", path.substr(1) + " climbs out of / (\"..\")"};
  bool others_may_place = false;
  files::HeldFolder::RootWalk walk;
  walk.pass_only = true;
  walk.passing = [&](int above, int below) {
    struct stat found {};
    others_may_place = others_may_place || fstat(below, &found) != 0 || OthersMayPlaceIn(above, found.st_uid);
  };
  files::HeldFolder held = files::HeldFolder::FromRoot(path, walk);
  const std::string& shown = held.Path();
  if (!held.IsOpen()) {
    const int error = errno;
    if (error == ENOENT) return {-1, shown, ""};
    if (error == ELOOP) return {-1, shown, LinkOnTheWay(shown)};
    if (error == ENOTDIR) return {-1, shown, shown + " is not a folder"};
    return {-1, shown, shown + " cannot be opened: " + std::strerror(error)};
  }
  ReachedFolder reached(fcntl(held.fd(), F_DUPFD_CLOEXEC, 0), shown, "");
  if (!reached.open()) return {-1, shown, Reason(shown, "cannot be opened")};
  reached.others_may_place_ = others_may_place;
  return reached;
}

ReachedFolder ReachedFolder::Below(const std::string& relative, mode_t make) const {
  if (!open()) return {-1, path_, error_};
  std::vector<std::string> names;
  if (!files::FolderNames(relative, &names)) return {-1, path_, relative + " climbs out of " + path_ + " (\"..\")"};
  ReachedFolder reached(fcntl(fd_, F_DUPFD_CLOEXEC, 0), path_, "");
  if (!reached.open()) return {-1, path_, Reason(path_, "cannot be opened")};
  reached.others_may_place_ = others_may_place_;
  for (const std::string& name : names) {
    reached = reached.Part(name, make);
    if (!reached.open()) break;
  }
  return reached;
}

// The folder `name` in this one, opened as the name itself: a link there is
// refused, never followed.
ReachedFolder ReachedFolder::Part(const std::string& name, mode_t make) const {
  const std::string path = Joined(path_, name);
  if (make != 0 && mkdirat(fd_, name.c_str(), make) != 0 && errno != EEXIST)
    return {-1, path, Reason(path, "cannot be made")};
  using Found = files::FolderBelow::Found;
  const files::FolderBelow below = files::OpenFolderBelow(fd_, name, true);
  switch (below.found) {
    case Found::kFolder: {
      ReachedFolder reached(below.fd, path, "");
      struct stat found {};
      reached.others_may_place_ =
          others_may_place_ || fstat(below.fd, &found) != 0 || OthersMayPlaceIn(fd_, found.st_uid);
      return reached;
    }
    case Found::kMissing:
      return {-1, path, ""};
    case Found::kLink:
      return {-1, path, LinkOnTheWay(path)};
    case Found::kNotFolder:
      return {-1, path, path + " is not a folder"};
    case Found::kFailed:
      break;
  }
  return {-1, path, path + " cannot be opened: " + std::strerror(below.error)};
}

bool OthersMayPlaceIn(int parent, uid_t owner) {
  struct stat folder {};
  return fstat(parent, &folder) != 0 || PlacedByOthers(folder, files::OthersMayWrite(parent), owner);
}

}  // namespace brev::layout
