// Sessions of the record library in processes of their own: the parent never
// opens the library, so that no database connection crosses a fork.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace brev::bench {

// Runs `body` in a child process, which ends with its result as exit status.
template <typename Body>
pid_t Child(Body body) {
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    const int status = body();
    std::fflush(stdout);
    std::_Exit(status);
  }
  return pid;
}

// The child's exit status (128 + the signal that ended it).
inline int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace brev::bench
