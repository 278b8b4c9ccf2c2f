// Helpers for tests: work on damaged or hostile input run in a child process
// that is killed when it outlasts its time, so that a stall fails the test
// instead of hanging the run.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

#include "testsupport/wait.h"

namespace brev::testsupport {

// What became of the work: "ok", "failed" (it returned false), or
// "killed after N s" / "crashed" / "exited with status N" (an exit the work
// did not choose: a sanitizer's report or a library's exit(), for instance).
inline std::string RunWithin(std::chrono::seconds cap, const std::function<bool()>& work) {
  // Not 1, which sanitizers and many libraries exit with.
  constexpr int kReturnedFalse = 75;
  const pid_t child = fork();
  if (child < 0) return "no child process";
  if (child == 0) _exit(work() ? 0 : kReturnedFalse);
  int status = 0;
  if (!WaitUntil([&] { return waitpid(child, &status, WNOHANG) != 0; }, cap)) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return "killed after " + std::to_string(cap.count()) + " s";
  }
  if (!WIFEXITED(status)) return "crashed";
  if (WEXITSTATUS(status) == 0) return "ok";
  if (WEXITSTATUS(status) == kReturnedFalse) return "failed";
  return "exited with status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace brev::testsupport
