#include "paths/runtime_folder.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "paths/private_folder.h"

namespace brev::paths {

namespace {

// An absolute path from the environment, or "".
std::string AbsoluteFrom(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && value[0] == '/' ? value : "";
}

std::string FixedPlace() {
  std::string temporary = AbsoluteFrom("TMPDIR");
  if (temporary.empty()) temporary = "/tmp";
  return temporary + "/brevwin-run-" + std::to_string(getuid());
}

// The folder that keeps the stand-in's link: "brevwin" in the user's cache
// folder; "" when the user has none.
std::string LinkFolder() {
  std::string cache = AbsoluteFrom("XDG_CACHE_HOME");
  if (cache.empty()) {
    const std::string home = AbsoluteFrom("HOME");
    if (home.empty()) return "";
    cache = home + "/.cache";
  }
  return cache + "/brevwin";
}

// This machine's name as a file name: each machine has its own /tmp, and a
// home folder may be shared by several.
std::string HostName() {
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
  std::string plain = name;
  for (char& c : plain)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'))
      c = '_';
  return plain;
}

// The folder the link names, when it is still this user's own and private.
std::string LinkedFolder(const std::string& link) {
  char target[PATH_MAX];
  const ssize_t length = readlink(link.c_str(), target, sizeof target);
  if (length <= 0 || length >= static_cast<ssize_t>(sizeof target) || target[0] != '/') return "";
  const std::string folder(target, static_cast<std::size_t>(length));
  return IsPrivateFolder(folder) ? folder : "";
}

// A new folder of a random name beside the fixed place, which mkdtemp makes
// private and nobody could name in advance, with the link pointed at it.
// Under the lock beside the link: of two programs that find the link stale
// at once, the second takes the folder the first made.
std::string MakeStandIn(const std::string& link_folder, const std::string& link, const std::string& fixed) {
  // The cache folder as the desktop makes it, when missing, and its folder
  // for the link the user's alone: nobody else may have planted a link there.
  mkdir(std::filesystem::path(link_folder).parent_path().c_str(), 0700);
  if (!EnsurePrivateFolder(link_folder)) return "";
  const std::string lock_file = link + ".lock";
  const int lock = open(lock_file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (lock < 0) return "";
  std::string made;
  if (flock(lock, LOCK_EX) == 0) {
    made = LinkedFolder(link);
    if (made.empty()) {
      std::string pattern = fixed + "-XXXXXX";
      const std::string fresh_link = link + ".new";
      unlink(fresh_link.c_str());
      if (mkdtemp(pattern.data()) != nullptr) {
        if (symlink(pattern.c_str(), fresh_link.c_str()) == 0 && rename(fresh_link.c_str(), link.c_str()) == 0) {
          made = pattern;
        } else {
          unlink(fresh_link.c_str());
          rmdir(pattern.c_str());
        }
      }
    }
  }
  close(lock);
  return made;
}

}  // namespace

std::string UserRuntimeFolder() {
  if (std::string runtime = AbsoluteFrom("XDG_RUNTIME_DIR"); !runtime.empty()) return runtime;
  const std::string link_folder = LinkFolder();
  const std::string link = link_folder.empty() ? "" : link_folder + "/runtime-" + HostName();
  if (!link.empty() && IsPrivateFolder(link_folder))
    if (std::string stand_in = LinkedFolder(link); !stand_in.empty()) return stand_in;
  const std::string fixed = FixedPlace();
  if (EnsurePrivateFolder(fixed)) return fixed;
  return link.empty() ? "" : MakeStandIn(link_folder, link, fixed);
}

}  // namespace brev::paths
