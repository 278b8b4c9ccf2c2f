#include "indexcommand/open_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace brev::indexcommand {

OpenFolder OpenFolder::At(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error(path.string() + " is not a folder: " + std::strerror(errno));
  return OpenFolder(fd);
}

OpenFolder OpenFolder::Below(const std::string& name, const std::filesystem::path& shown) const {
  const int below = ::openat(fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (below >= 0) return OpenFolder(below);
  const int error = errno;
  struct stat entry {};
  if (::fstatat(fd(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(entry.st_mode))
    throw std::runtime_error(shown.string() + " is a link, which the index command does not follow");
  if (error == ENOENT) return OpenFolder();
  throw std::runtime_error(shown.string() + " is not a folder: " + std::strerror(error));
}

}  // namespace brev::indexcommand
