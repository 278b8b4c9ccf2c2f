// Processes of one user that start at the same moment (the launcher, a
// program and a scheduled run): the test's body in each of `count` child
// processes, all released together once every one is ready, and each one's
// answer (a line of text, as the body returns it).
//
//   const std::vector<std::string> answers =
//       testsupport::InProcessesAtOnce(8, [] { return Folder(); });
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace brev::testsupport {

// The answers in the order the processes ended; fewer than `count` when a
// process could not be made or ended without its answer.
template <typename Body>
std::vector<std::string> InProcessesAtOnce(int count, Body body) {
  int start[2], answers[2];
  if (pipe(start) != 0) return {};
  if (pipe(answers) != 0) {
    close(start[0]);
    close(start[1]);
    return {};
  }
  std::vector<pid_t> children;
  for (int n = 0; n < count; ++n) {
    const pid_t child = fork();
    if (child == 0) {
      close(start[1]);
      close(answers[0]);
      char go = 0;
      if (read(start[0], &go, 1) != 0) _exit(2);  // every child goes when the pipe closes
      const std::string answer = std::string(body()) + "\n";
      // One write of a short line reaches the pipe whole, never mixed with another's.
      _exit(write(answers[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size()) ? 0 : 1);
    }
    if (child < 0) break;
    children.push_back(child);
  }
  close(start[0]);
  close(answers[1]);
  close(start[1]);
  std::string said;
  char chunk[4096];
  for (ssize_t got; (got = read(answers[0], chunk, sizeof chunk)) > 0;) said.append(chunk, static_cast<size_t>(got));
  close(answers[0]);
  for (const pid_t child : children) waitpid(child, nullptr, 0);
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = said.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(said.substr(at, end - at));
  return lines;
}

}  // namespace brev::testsupport
