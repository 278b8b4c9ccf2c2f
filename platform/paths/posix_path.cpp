// POSIX-side helpers: normalising by text, containment, the program and settings folders.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "paths/paths.h"

namespace brev::paths {

std::string NormalizePosix(std::string_view posix_path) {
  std::string full;
  if (posix_path.empty() || posix_path.front() != '/') {
    char cwd[PATH_MAX];
    // If getcwd fails, full is just "/" and the relative path is taken from the root.
    if (getcwd(cwd, sizeof cwd)) full = cwd;
    full += '/';
  }
  full += posix_path;

  std::vector<std::string_view> parts;
  // The parts are views into full, which must stay unchanged until out is built.
  std::string_view rest = full;
  while (!rest.empty()) {
    size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // With no part left, ".." is dropped: "/a/../../b" gives "/b".
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out;
  for (std::string_view p : parts) {
    out += '/';
    out += p;
  }
  return out.empty() ? "/" : out;
}

bool IsInside(std::string_view posix_path, std::string_view root) {
  std::string path = NormalizePosix(posix_path);
  std::string base = NormalizePosix(root);
  // The root needs its own case, since it is the one base that ends in "/" and the separator test
  // below would fail.
  if (base == "/") return true;
  // The separator test keeps siblings out: for base "/srv/data", the path "/srv/data2/x" has '2'
  // at index 9, not '/'.
  return path == base || (path.size() > base.size() && path.compare(0, base.size(), base) == 0 &&
                          path[base.size()] == '/');
}

std::string UserConfigFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg == '/') return std::string(xdg) + "/brevwin";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "") + "/.config/brevwin";
}

std::string ProgramFolder() {
  if (const char* dir = std::getenv("BREVWIN_PROGRAM_DIR"); dir && *dir) return NormalizePosix(dir);
  char exe[PATH_MAX];
  // readlink writes no terminating null, so the string below is built from the length n.
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return NormalizePosix(".");
  std::string path(exe, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  // An executable directly in the root has its only slash at 0, where substr would give an empty
  // string.
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace brev::paths
