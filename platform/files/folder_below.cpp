/*
 * Steps down a folder tree one name at a time without following links: FolderNames splits a
 * relative path, and OpenFolderBelow opens a single name under an open parent and says what stood
 * there.
 */
#include "files/folder_below.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace brev::files {

FolderBelow OpenFolderBelow(int parent, const std::string& name, bool path_only) {
  using Found = FolderBelow::Found;
  const int fd = openat(parent, name.c_str(), (path_only ? O_PATH : O_RDONLY | O_DIRECTORY) | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // Saved first, as fstatat may overwrite errno.
    const int error = errno;
    struct stat entry {};
    // The open's error alone does not reliably tell a link from a plain file, so the entry is
    // looked at.
    if (fstatat(parent, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(entry.st_mode))
      return {Found::kLink, -1, error};
    if (error == ENOENT) return {Found::kMissing, -1, error};
    return {error == ENOTDIR ? Found::kNotFolder : Found::kFailed, -1, error};
  }
  // O_PATH opens a link or a file as well: what it holds is looked at.
  struct stat held {};
  FolderBelow::Found found = Found::kFolder;
  int error = 0;
  if (fstat(fd, &held) != 0) {
    found = Found::kFailed;
    error = errno;
  } else if (S_ISLNK(held.st_mode)) {
    found = Found::kLink;
  } else if (!S_ISDIR(held.st_mode)) {
    found = Found::kNotFolder;
    error = ENOTDIR;
  }
  // Only a folder's descriptor goes out, and the caller must close it.
  if (found == Found::kFolder) return {found, fd, 0};
  close(fd);
  return {found, -1, error};
}

bool FolderNames(std::string_view relative, std::vector<std::string>* names) {
  // "a//b/./c" gives a, b, c. "a/../b" gives false, with a already added to names.
  for (std::size_t from = 0; from <= relative.size();) {
    std::size_t end = relative.find('/', from);
    if (end == std::string_view::npos) end = relative.size();
    const std::string_view name = relative.substr(from, end - from);
    from = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") return false;
    names->emplace_back(name);
  }
  return true;
}

}  // namespace brev::files
