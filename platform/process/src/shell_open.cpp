// Opening a file with the program the desktop associates with its type.
#include <sys/stat.h>

#include <mutex>

#include "paths/paths.h"
#include "process/process.h"
#include "start_program.h"

namespace brev::process {
namespace {

std::mutex g_recorder_mutex;
std::function<void(const std::string&)> g_recorder;

// The desktop's opener, found on PATH like any other program of the desktop.
std::string DesktopOpener() {
  for (const std::string& folder : SearchPathFolders()) {
    std::string path = folder + "/xdg-open";
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return path;
  }
  return {};
}

}  // namespace

void SetShellOpenRecorder(std::function<void(const std::string&)> recorder) {
  std::lock_guard lock(g_recorder_mutex);
  g_recorder = std::move(recorder);
}

uint32_t ShellOpen(std::string_view windows_path) {
  std::string path = paths::ToPosix(windows_path);
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0) return kFileNotFound;
  // The opener takes its one argument as a file, never as an option.
  if (path[0] != '/') path = "./" + path;
  {
    std::lock_guard lock(g_recorder_mutex);
    if (g_recorder) {
      g_recorder(path);
      return kStarted;
    }
  }
  std::string opener = DesktopOpener();
  if (opener.empty()) return kNoAssociation;
  uint32_t result = Spawn(opener, {opener, path});
  return result == kStarted ? kStarted : kNoAssociation;
}

}  // namespace brev::process
