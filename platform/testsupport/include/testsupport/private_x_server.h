// An X server of a test's own (Xvfb on the first free display number it
// finds), stopped with the object, and shell commands run against it. It
// accepts only clients that show its cookie, kept in an authority file that
// only the test's user (or the account it is given to) may read: clients get
// it through XAUTHORITY, as Environment() and Run() pass it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace brev::testsupport {

class PrivateXServer {
 public:
  // `screen` is Xvfb's WIDTHxHEIGHTxDEPTH.
  explicit PrivateXServer(const std::string& screen = "320x240x24") {
    if (!MakeAuthorityFile()) return;
    // Two servers starting at one moment may pick the same number, and the
    // later one ends ("server already active"): it tries again, on the next
    // free number.
    for (int attempt = 0; attempt < 5 && display_.empty(); ++attempt) Start(screen);
  }
  ~PrivateXServer() {
    Stop();
    if (!authority_file_.empty()) unlink(authority_file_.c_str());
    if (!authority_dir_.empty()) rmdir(authority_dir_.c_str());
  }
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  // ":N", or empty when the server did not start.
  const std::string& Name() const { return display_; }
  // The file that holds the server's cookie: the value of XAUTHORITY.
  const std::string& AuthorityFile() const { return authority_file_; }
  // Shell words that set DISPLAY and XAUTHORITY for this server, and Qt's
  // platform to it: a Qt program shows its windows here whatever the
  // caller's QT_QPA_PLATFORM says (offscreen, say).
  std::string Environment() const {
    return "DISPLAY=" + display_ + " XAUTHORITY='" + authority_file_ + "' QT_QPA_PLATFORM=xcb";
  }

  // A shell command with DISPLAY and XAUTHORITY set to this server; its exit status.
  int Run(const std::string& command) const { return std::system((Environment() + " " + command).c_str()); }

  // Hands the cookie to another account (root only), whose programs then
  // use the display: the file and its folder become that account's alone.
  bool GiveTo(uid_t uid, gid_t gid) const {
    return chown(authority_dir_.c_str(), uid, gid) == 0 && chown(authority_file_.c_str(), uid, gid) == 0;
  }

 private:
  // Starts Xvfb on the first free display number; Name() is that number
  // once it accepts clients, and stays empty when it ended first.
  void Start(const std::string& screen) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return;
    // The server writes its display number to the pipe once it accepts
    // connections, so nobody has to poll for it.
    const std::string fd = std::to_string(pipe_fds[1]);
    std::vector<std::string> argv{"/usr/bin/Xvfb", "-displayfd", fd,     "-auth",     authority_file_,
                                  "-screen",       "0",          screen, "-nolisten", "tcp"};
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    // Its words go nowhere: it says "server already running" of each number
    // it passes over, which reads as a clash in the test's output.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&quiet, STDOUT_FILENO, STDERR_FILENO);
    if (posix_spawn(&pid_, args[0], &quiet, nullptr, args.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&quiet);
    close(pipe_fds[1]);
    char number[16] = {};
    const ssize_t n = pid_ ? read(pipe_fds[0], number, sizeof number - 1) : 0;
    close(pipe_fds[0]);
    if (n > 0) display_ = ":" + std::string(number, static_cast<size_t>(n - (number[n - 1] == '\n')));
    else Stop();
  }
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = 0;
  }

  // One MIT-MAGIC-COOKIE-1 entry of the "wild" family with no display
  // number, which serves whichever number the server takes, and a fresh
  // cookie.
  bool MakeAuthorityFile() {
    std::string folder = "/tmp/brev-xauth.XXXXXX";
    if (!mkdtemp(folder.data())) return false;
    authority_dir_ = folder;
    authority_file_ = folder + "/Xauthority";
    std::ifstream random("/dev/urandom", std::ios::binary);
    char cookie[16];
    if (!random.read(cookie, sizeof cookie)) return false;
    const std::string name = "MIT-MAGIC-COOKIE-1";
    std::string entry("\xff\xff\0\0\0\0\0", 7);
    entry += static_cast<char>(name.size());
    entry += name;
    entry += std::string("\0", 1) + static_cast<char>(sizeof cookie);
    entry.append(cookie, sizeof cookie);
    const int file = open(authority_file_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (file < 0) return false;
    const bool written = write(file, entry.data(), entry.size()) == static_cast<ssize_t>(entry.size());
    return close(file) == 0 && written;
  }

  pid_t pid_ = 0;
  std::string display_;
  std::string authority_dir_, authority_file_;
};

}  // namespace brev::testsupport
