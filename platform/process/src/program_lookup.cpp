// The program that opens a type of file, and whether and when a started
// program runs: the processes of this user, and their windows in the session.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <thread>

#include "paths/paths.h"
#include "process/process.h"
#include "registry/registry.h"
#include "winmsg/winmsg.h"

namespace brev::process {
namespace {

constexpr const char* kClasses = "Software\\Classes\\";

// The user's entry wins over the machine's. An empty value counts as missing, so an empty user
// entry falls through to the machine's.
std::optional<std::string> ReadClassValue(const std::string& key) {
  for (registry::Root root : {registry::Root::User, registry::Root::Machine}) {
    if (auto value = registry::ReadValue(root, key, ""); value && !value->empty()) return value;
  }
  return std::nullopt;
}

// Resolves symbolic links, so that the result can be compared with the target of a /proc exe link.
// Empty when the path can't be resolved, for instance because the file is missing.
std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// Signal 0 delivers nothing and only tests that the process exists; EPERM means that it exists but
// may not be signalled. The check on pid comes first because kill takes 0 and negative numbers as
// process groups.
bool IsAlive(int32_t pid) { return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM); }

}  // namespace

uint32_t FindExecutable(std::string_view file, std::string_view /*directory*/, std::string* result) {
  if (result != nullptr) result->clear();
  std::string posix = paths::ToPosix(file);
  struct stat st;
  if (posix.empty() || stat(posix.c_str(), &st) != 0) {
    // The folder keeps its final slash: "/data/docs/a.pdf" gives "/data/docs/". Without a slash,
    // find_last_of gives npos, npos + 1 wraps to 0 and the folder is empty, which counts as a
    // missing file.
    std::string folder = posix.substr(0, posix.find_last_of('/') + 1);
    return !folder.empty() && stat(folder.c_str(), &st) != 0 ? kPathNotFound : kFileNotFound;
  }
  // Searching for separators along with the dot keeps a folder's dot from passing as an extension:
  // in "C:\my.dir\readme" the last match is the backslash, so there is no association.
  std::size_t dot = file.find_last_of(".\\/:");
  if (dot == std::string_view::npos || file[dot] != '.') return kNoAssociation;
  std::optional<std::string> type = ReadClassValue(kClasses + std::string(file.substr(dot)));
  if (!type) return kNoAssociation;
  std::optional<std::string> command = ReadClassValue(kClasses + *type + "\\shell\\open\\command");
  if (!command) return kNoAssociation;
  std::vector<std::string> words = SplitCommandLine(*command);
  if (words.empty() || words[0].empty()) return kNoAssociation;
  if (result != nullptr) *result = words[0];
  return kFoundExecutable;
}

bool RegisterFileType(std::string_view extension, std::string_view type, std::string_view program,
                      bool for_machine) {
  registry::Root root = for_machine ? registry::Root::Machine : registry::Root::User;
  // The quotes keep a program path with blanks one word when FindExecutable splits the command and
  // takes its first word.
  std::string command = "\"" + std::string(program) + "\" \"%1\"";
  return registry::WriteValue(root, kClasses + std::string(extension), "", type) &&
         registry::WriteValue(root, kClasses + std::string(type) + "\\shell\\open\\command", "", command);
}

bool IsProgramRunning(std::string_view program) {
  std::string wanted = RealPath(paths::ToPosix(program));
  if (wanted.empty()) return false;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return false;
  bool found = false;
  while (dirent* entry = readdir(proc)) {
    char* end = nullptr;
    long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    std::string folder = std::string("/proc/") + entry->d_name;
    struct stat st;
    // A process may end between the listing and this call; the failed stat then just skips it.
    if (stat(folder.c_str(), &st) != 0 || st.st_uid != geteuid()) continue;  // this user's only
    char target[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length.
    ssize_t n = readlink((folder + "/exe").c_str(), target, sizeof target - 1);
    if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == wanted) {
      found = true;
      break;
    }
  }
  closedir(proc);
  return found;
}

bool WaitForInputIdle(int32_t pid, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // The windows are looked at before the deadline, so even a timeout of 0 gets one look.
    for (winmsg::HWND hwnd : winmsg::ChildWindows(0)) {
      if (winmsg::WindowProcessId(hwnd) == pid) return true;
    }
    if (!IsAlive(pid) || std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace brev::process
