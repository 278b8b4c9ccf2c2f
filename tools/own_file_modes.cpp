#include "own_file_modes.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace brev::layout {
namespace {

class Walk {
 public:
  Walk(std::optional<gid_t> group, OwnModesRun* run) : group_(group), run_(run), me_(geteuid()) {}

  // One entry, held by `fd` (O_PATH, the name itself, never a link's
  // target); its folder's entries too when it is a folder and `descend`.
  void Visit(int fd, const std::string& path, bool descend) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return Error(path, "cannot be examined");
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return;  // links, sockets, pipes: never changed
    if (st.st_uid == me_) {
      if (S_ISREG(st.st_mode) && st.st_nlink != 1) {
        run_->passed_over.push_back(path + " has another name (a hard link) and may be another's file: its mode is "
                                    "left as it is");
      } else {
        Change(fd, path, st);
      }
    }
    if (S_ISDIR(st.st_mode) && descend) Entries(fd, path);
  }

 private:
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

  void Entries(int fd, const std::string& path) {
    const int listing = open(ProcName(fd).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Another user's folder this user may not read: what is in it is theirs.
    if (listing < 0) return;
    DIR* folder = fdopendir(listing);
    if (folder == nullptr) {
      Error(path, "cannot be read");
      close(listing);
      return;
    }
    while (const dirent* entry = readdir(folder)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      const int child = openat(dirfd(folder), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
      if (child < 0) {
        if (errno != ENOENT) Error(path + "/" + name, "cannot be opened");
        continue;
      }
      Visit(child, path + "/" + name, true);
      close(child);
    }
    closedir(folder);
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

OwnModesRun SetOwnModes(const std::string& folder, std::optional<gid_t> group, bool folder_only) {
  OwnModesRun run;
  // The folder named is the layout's own choice: a link there is followed.
  const int top = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (top < 0) {
    if (errno != ENOENT) run.errors.push_back(folder + " cannot be opened: " + std::strerror(errno));
    return run;
  }
  std::string name = folder;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  Walk(group, &run).Visit(top, name, !folder_only);
  close(top);
  return run;
}

}  // namespace brev::layout
