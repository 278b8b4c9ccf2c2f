/*
 * Starts a program in a process group of its own and polls for its end until the deadline. The
 * outcome stays kNotStarted unless the child is seen to end or runs past the cap.
 */
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "htmlexport/html_export_server.h"

extern char** environ;

namespace brev::htmlexport {

Run_Outcome Run_With_Time_Cap(const std::vector<std::string>& argv, std::chrono::milliseconds cap) {
  Run_Outcome outcome;
  if (argv.empty()) return outcome;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 makes the child's pid its group id too, which is what lets kill(-pid) reach its
  // children.
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, args[0], nullptr, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (started != 0) return outcome;
  const auto deadline = std::chrono::steady_clock::now() + cap;
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0) return outcome;
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(-pid, SIGKILL);
      // SIGKILL cannot be caught, so this wait is short; it reaps the child, which would otherwise
      // stay a zombie.
      waitpid(pid, &status, 0);
      outcome.result = Run_Result::kTimedOut;
      return outcome;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A program the spawn could not execute ends with 127 before running.
  outcome.result = Run_Result::kExited;
  // A child ended by a signal gives kExited with -1, so callers must test the code as well.
  outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

}  // namespace brev::htmlexport
