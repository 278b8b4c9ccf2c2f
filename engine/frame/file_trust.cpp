/*
 * Finds a control file by its path and works out whether accounts other than the runner's could
 * have written it. The search holds the folder by descriptor and opens the name without following
 * links; for a link it reads the target itself, moves to the target's folder and tries again. What
 * is found is then judged by who may write the file and its folder, and the result owns both
 * descriptors.
 */
#include "engine/frame/file_trust.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <tuple>
#include <utility>
#include <vector>

#include "files/who_may_write.h"

namespace brev::engine {

namespace {

// Links followed from one name before it counts as a loop (as the kernel's 40).
constexpr int kLinksFollowed = 40;

// "a/b" gives "a" and "b", "/b" gives "/" and "b", and "b" gives "." and "b". A path ending in a
// slash gives an empty name, which stops the search.
std::pair<std::string, std::string> Folder_And_Name(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

Found_Control_File::~Found_Control_File() {
  if (file >= 0) ::close(file);
  if (folder >= 0) ::close(folder);
}

// The source is left with -1 in both fields, so each descriptor is closed once.
Found_Control_File::Found_Control_File(Found_Control_File&& other) noexcept
    : folder(std::exchange(other.folder, -1)),
      file(std::exchange(other.file, -1)),
      standing(std::move(other.standing)),
      not_followed(std::move(other.not_followed)),
      nothing_there(other.nothing_there) {}

Found_Control_File Find_Control_File(const std::string& host_path) {
  Found_Control_File found;
  auto [folder_name, name] = Folder_And_Name(host_path);
  found.folder = ::open(folder_name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  found.nothing_there = found.folder < 0 && errno == ENOENT;
  for (int links = 0; found.folder >= 0 && !name.empty(); ++links) {
    // O_NOFOLLOW turns a link into ELOOP, which the steps below wait for; O_NONBLOCK keeps a pipe
    // at the name from blocking the open.
    found.file = ::openat(found.folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // Only the name itself missing is nothing there: a link to nothing is
    // something that could not be read.
    found.nothing_there = found.file < 0 && errno == ENOENT && links == 0;
    if (found.file >= 0 || errno != ELOOP) break;
    // A link: the runner's own only where no one else may write its folder.
    if (links == kLinksFollowed) return found;
    if (files::OthersMayWrite(found.folder)) {
      found.not_followed = "a link in a folder others may write";
      return found;
    }
    std::vector<char> target(PATH_MAX + 1);
    const ssize_t length = ::readlinkat(found.folder, name.c_str(), target.data(), target.size() - 1);
    if (length <= 0) return found;
    std::string target_folder;
    std::tie(target_folder, name) = Folder_And_Name(std::string(target.data(), static_cast<std::size_t>(length)));
    // A relative target starts from the link's own folder, so that folder is closed only after
    // this open.
    const int next = ::openat(found.folder, target_folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ::close(found.folder);
    found.folder = next;
  }
  struct stat entry {};
  if (found.file >= 0 && (::fstat(found.file, &entry) != 0 || !S_ISREG(entry.st_mode))) {
    ::close(found.file);
    found.file = -1;
  }
  if (!found.Found()) return found;
  if (files::OthersMayWrite(found.file)) {
    found.standing = "a file others may write";
  } else if (files::OthersMayWrite(found.folder)) {
    found.standing = "a file in a folder others may write";
  }
  return found;
}

}  // namespace brev::engine
