#include "indexcommand/open_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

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

OpenFolder OpenFolder::FromRoot(const std::filesystem::path& path) {
  if (!path.is_absolute()) throw std::runtime_error(path.string() + " is not an absolute name");
  std::vector<std::string> parts;
  for (const std::filesystem::path& part : path.relative_path()) {
    if (part.empty() || part == ".") continue;
    if (part == "..") throw std::runtime_error(path.string() + " climbs back a folder (\"..\")");
    parts.push_back(part.string());
  }
  // The folders on the way are only passed through (a user may pass a
  // folder that they may not list); the last one is opened as Below opens it.
  OpenFolder reached(::open("/", (parts.empty() ? O_RDONLY : O_PATH) | O_DIRECTORY | O_CLOEXEC));
  if (reached.fd() < 0) throw std::runtime_error(std::string("/ cannot be opened: ") + std::strerror(errno));
  std::filesystem::path shown = "/";
  for (std::size_t n = 0; n < parts.size(); ++n) {
    shown /= parts[n];
    if (n + 1 == parts.size()) return reached.Below(parts[n], shown);
    OpenFolder next(::openat(reached.fd(), parts[n].c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (next.fd() < 0) {
      if (errno == ENOENT) return OpenFolder();
      throw std::runtime_error(shown.string() + " cannot be opened: " + std::strerror(errno));
    }
    struct stat entry {};
    if (::fstat(next.fd(), &entry) != 0)
      throw std::runtime_error(shown.string() + " cannot be examined: " + std::strerror(errno));
    if (S_ISLNK(entry.st_mode))
      throw std::runtime_error(shown.string() + " is a link, which the index command does not follow");
    if (!S_ISDIR(entry.st_mode)) throw std::runtime_error(shown.string() + " is not a folder");
    reached = std::move(next);
  }
  return reached;
}

}  // namespace brev::indexcommand
