// Helpers for tests of what another local user can do: a second account,
// made once with useradd (the tests run as root), and commands run as it.
#pragma once

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "testsupport/file_reach.h"
#include "testsupport/outside_needs.h"

namespace brev::testsupport {

class OtherUser {
 public:
  static constexpr const char* kName = "brevother";

  // True when the account exists or could be made; only root can make it
  // and run commands as it (BREV_NEED_OTHER_USER below for a test that
  // needs it). Root that could not make it fails the current test.
  static bool Available() {
    if (geteuid() != 0) return false;
    const std::string why_not = MadeOrWhyNot();
    if (!why_not.empty()) ADD_FAILURE() << "root could not make the account " << kName << ": " << why_not;
    return why_not.empty();
  }

  // Empty once the account exists, else what useradd said (as root).
  static std::string MadeOrWhyNot() {
    if (getpwnam(kName)) return {};
    std::string said;
    if (FILE* useradd = popen("useradd --system --no-create-home --shell /bin/sh brevother 2>&1", "r")) {
      char buffer[256];
      while (std::fgets(buffer, sizeof buffer, useradd)) said += buffer;
      pclose(useradd);
    }
    // Two test programs may try at once: the loser finds the account made.
    if (getpwnam(kName)) return {};
    return said.empty() ? "useradd failed" : said;
  }
  static uid_t Uid() { return getpwnam(kName)->pw_uid; }
  static gid_t Gid() { return getpwnam(kName)->pw_gid; }

  // Runs a shell command as the other user, with /tmp for its temporary
  // folder (the caller's may be private to it); its exit status (-1 when it
  // did not run to its end).
  static int Run(const std::string& command) {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
      execl("/usr/sbin/runuser", "runuser", "-u", kName, "--", "/usr/bin/env", "-u", "TMPDIR", "/bin/sh", "-c",
            command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

  // Whether the other user reads a file; nullopt where it does not reach it
  // (file_reach.h).
  static std::optional<bool> Reads(const std::string& path) { return ReadsAs(&Run, path); }
};

}  // namespace brev::testsupport

// The second account for the current test: skipped, or failed under the test
// command (outside_needs.h), where this process is not root; failed (by
// Available) where root could not make it.
#define BREV_NEED_OTHER_USER()                                                                            \
  do {                                                                                                     \
    BREV_SKIP_UNLESS_ROOT("to make a second user");                                                        \
    if (!::brev::testsupport::OtherUser::Available()) return;                                              \
  } while (false)
