// An X server of a test's own (Xvfb on the first free display number it
// finds), stopped with the object, and shell commands run against it.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace brev::testsupport {

class PrivateXServer {
 public:
  // `screen` is Xvfb's WIDTHxHEIGHTxDEPTH.
  explicit PrivateXServer(const std::string& screen = "320x240x24") {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return;
    // The server writes its display number to the pipe once it accepts
    // connections, so nobody has to poll for it.
    const std::string fd = std::to_string(pipe_fds[1]);
    std::vector<std::string> argv{"/usr/bin/Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp"};
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    if (posix_spawn(&pid_, args[0], nullptr, nullptr, args.data(), environ) != 0) pid_ = 0;
    close(pipe_fds[1]);
    char number[16] = {};
    const ssize_t n = pid_ ? read(pipe_fds[0], number, sizeof number - 1) : 0;
    close(pipe_fds[0]);
    if (n > 0) display_ = ":" + std::string(number, static_cast<size_t>(n - (number[n - 1] == '\n')));
  }
  ~PrivateXServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  // ":N", or empty when the server did not start.
  const std::string& Name() const { return display_; }

  // A shell command with DISPLAY set to this server; its exit status.
  int Run(const std::string& command) const { return std::system(("DISPLAY=" + display_ + " " + command).c_str()); }

 private:
  pid_t pid_ = 0;
  std::string display_;
};

}  // namespace brev::testsupport
