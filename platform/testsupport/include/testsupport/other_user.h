// Helpers for tests of what another local user can do: a second account,
// made once with useradd (the tests run as root), and commands run as it.
#pragma once

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace brev::testsupport {

class OtherUser {
 public:
  static constexpr const char* kName = "brevother";

  // True when the account exists or could be made; only root can make it
  // and run commands as it, so the tests that need it skip otherwise.
  static bool Available() {
    if (geteuid() != 0) return false;
    if (getpwnam(kName)) return true;
    // Two test programs may try at once: the loser finds the account made.
    const int ignored = std::system("useradd --system --no-create-home --shell /bin/sh brevother >/dev/null 2>&1");
    (void)ignored;
    return getpwnam(kName) != nullptr;
  }
  static uid_t Uid() { return getpwnam(kName)->pw_uid; }
  static gid_t Gid() { return getpwnam(kName)->pw_gid; }

  // Runs a shell command as the other user; its exit status (-1 when it did
  // not run to its end).
  static int Run(const std::string& command) {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
      execl("/usr/sbin/runuser", "runuser", "-u", kName, "--", "/bin/sh", "-c", command.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }
};

}  // namespace brev::testsupport
