/*
 * Opens folders as descriptors, so that later steps start from the folder itself and not from
 * whatever stands at its name. At opens a path as the system resolves it, while Below and FromRoot
 * refuse links. Those two return an OpenFolder without a descriptor for a missing folder, which
 * callers test with fd() < 0 before stepping further; other failures throw.
 */
#include "indexcommand/open_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/held_folder.h"

namespace brev::indexcommand {

// Follows links in `path`, the last name included, and throws for a missing folder too.
OpenFolder OpenFolder::At(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error(path.string() + " is not a folder: " + std::strerror(errno));
  return OpenFolder(fd);
}

OpenFolder OpenFolder::Duplicate(int fd) {
  // The copy is closed on exec, and the caller's `fd` stays open.
  const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) throw std::runtime_error(std::string("a folder cannot be held: ") + std::strerror(errno));
  return OpenFolder(own);
}

OpenFolder OpenFolder::Below(const std::string& name, const std::filesystem::path& shown) const {
  return Reached(files::OpenFolderBelow(fd(), name, false), shown, true);
}

// What a step below a folder found: the folder, none where it is missing,
// else an error naming `shown`; a folder opened for reading (`opened`) says
// the system's reason where it is not one.
OpenFolder OpenFolder::Reached(const files::FolderBelow& below, const std::filesystem::path& shown, bool opened) {
  using Found = files::FolderBelow::Found;
  switch (below.found) {
    case Found::kFolder:
      return OpenFolder(below.fd);
    case Found::kMissing:
      return OpenFolder();
    case Found::kLink:
      throw std::runtime_error(shown.string() + " is a link, which the index command does not follow");
    case Found::kNotFolder:
      if (!opened) throw std::runtime_error(shown.string() + " is not a folder");
      break;
    case Found::kFailed:
      if (!opened) throw std::runtime_error(shown.string() + " cannot be opened: " + std::strerror(below.error));
      break;
  }
  // Only an `opened` step gets here, for kFailed as well as kNotFolder: a folder refused with
  // EACCES reads "is not a folder: Permission denied".
  throw std::runtime_error(shown.string() + " is not a folder: " + std::strerror(below.error));
}

OpenFolder OpenFolder::FromRoot(const std::filesystem::path& path) {
  std::vector<std::string> parts;
  if (!path.is_absolute()) throw std::runtime_error(path.string() + " is not an absolute name");
  if (!files::FolderNames(path.relative_path().string(), &parts))
    throw std::runtime_error(path.string() + " climbs back a folder (\"..\")");
  const files::HeldFolder reached = files::HeldFolder::FromRoot(path.string());
  if (reached.IsOpen()) return Duplicate(reached.fd());
  // Saved at once, since the path and string work below may change errno.
  const int error = errno;
  // Where the walk stopped says whether it was the folder itself or one on
  // the way to it.
  std::filesystem::path whole = "/";
  for (const std::string& part : parts) whole /= part;
  const std::string& shown = reached.Path();
  // Missing counts the same at any depth: for /srv/data/MISC, no /srv/data gives the same empty
  // result as no MISC.
  if (error == ENOENT) return OpenFolder();
  if (error == ELOOP) throw std::runtime_error(shown + " is a link, which the index command does not follow");
  // The folder itself gets the system's reason whatever the error; one on the way gets it only
  // when the error is not ENOTDIR.
  if (shown == whole.string()) throw std::runtime_error(shown + " is not a folder: " + std::strerror(error));
  if (error == ENOTDIR) throw std::runtime_error(shown + " is not a folder");
  throw std::runtime_error(shown + " cannot be opened: " + std::strerror(error));
}

}  // namespace brev::indexcommand
