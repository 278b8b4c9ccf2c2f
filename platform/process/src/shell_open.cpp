// Opening a file with the program the desktop associates with its type.
//
// The desktop's opener (xdg-open) ends with a non-zero status when nothing
// can open the file (3 or 4), and the callers fall back to a viewer of their
// own on that answer, so the opener is waited for. Under a desktop session it
// hands the file on and ends at once; without one it runs the program it
// chose until that program ends, so one still running once it has settled
// (below) has found its program.
//
// That program is then the child of the opener, a shell that waits for it
// and would report it ended by a signal ("Terminated") on the terminal. The
// opener leads a process group of its own, so that whoever ends the program
// ends the group: the shell goes with it and reports nothing.
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

#include "paths/paths.h"
#include "process/process.h"
#include "process_tree.h"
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

// The opener's search for a program runs helpers one after another and waits
// on the display server between them, the longer the busier the machine. It
// has found its program once it and everything it started have stayed quiet
// for far longer than any pause of its search so far, and for a while at the
// least: a program that has opened its file waits for its user.
constexpr auto kShortestSettle = std::chrono::milliseconds(1500);
constexpr int kSettleOverPauses = 3;
// A program that it started and that keeps working counts as started after this.
constexpr auto kLongestVerdictWait = std::chrono::seconds(30);
constexpr auto kVerdictPoll = std::chrono::milliseconds(20);

// kStarted when the opener ended well or still runs the program it chose.
uint32_t OpenerVerdict(int32_t pid) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point asked = Clock::now();
  std::optional<Clock::time_point> quiet_since;
  Clock::duration longest_pause{};
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? kStarted : kNoAssociation;
    if (done < 0 && errno != EINTR) return kStarted;  // reaped elsewhere: it did start
    const Clock::time_point now = Clock::now();
    if (ProcessTreeBusy(pid)) {
      if (quiet_since) longest_pause = std::max(longest_pause, now - *quiet_since);
      quiet_since.reset();
    } else if (!quiet_since) {
      quiet_since = now;
    } else if (now - *quiet_since >= std::max<Clock::duration>(kShortestSettle, kSettleOverPauses * longest_pause)) {
      break;
    }
    if (now - asked >= kLongestVerdictWait) break;
    std::this_thread::sleep_for(kVerdictPoll);
  }
  ReapWhenDone(pid);
  return kStarted;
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
  int32_t pid = 0;
  if (Spawn(opener, {opener, path}, &pid, {}, /*caller_waits=*/true, /*own_process_group=*/true) != kStarted)
    return kNoAssociation;
  return OpenerVerdict(pid);
}

}  // namespace brev::process
