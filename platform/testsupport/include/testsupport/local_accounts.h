// Real local accounts for tests of several people at one site: a staff group
// and accounts in it, made with groupadd and useradd (root only) under names
// of this process's own, each with a home of its own, and removed with the
// group when the test ends. Each account also has a group of its own (its
// primary group, as useradd makes it), so that only the staff group joins
// them.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/file_reach.h"
#include "testsupport/outside_needs.h"

namespace brev::testsupport {

class LocalAccounts {
 public:
  // Only root makes accounts and runs commands as them (BREV_NEED_LOCAL_ACCOUNTS
  // below for a test that needs them).
  static bool Possible() { return geteuid() == 0 && access("/usr/sbin/useradd", X_OK) == 0; }

  LocalAccounts() : group_(UniqueName("g")) {
    made_group_ = Quiet("groupadd " + group_) == 0;
  }
  ~LocalAccounts() {
    // userdel takes the account's own group with it.
    for (const std::string& name : names_) Quiet("userdel " + name);
    if (made_group_) Quiet("groupdel " + group_);
  }
  LocalAccounts(const LocalAccounts&) = delete;
  LocalAccounts& operator=(const LocalAccounts&) = delete;

  bool made_group() const { return made_group_; }
  const std::string& group() const { return group_; }
  gid_t group_id() const { return getgrnam(group_.c_str())->gr_gid; }

  // A new account, in the staff group when `in_group`, whose home `home` is
  // made and given to it; its name, or empty when it could not be made.
  std::string Add(const std::filesystem::path& home, bool in_group = true) {
    const std::string name = UniqueName("u");
    const std::string groups = in_group ? " --groups " + group_ : "";
    if (Quiet("useradd --no-create-home --home-dir '" + home.string() + "' --shell /bin/sh" + groups + " " + name) != 0)
      return {};
    names_.push_back(name);
    std::filesystem::create_directories(home);
    std::filesystem::permissions(home, std::filesystem::perms::owner_all);
    const passwd* account = getpwnam(name.c_str());
    if (account == nullptr || chown(home.c_str(), account->pw_uid, account->pw_gid) != 0) return {};
    return name;
  }

  // Makes `folder` the staff group's as an administrator does (folders below
  // it pass the group on); the commands' exit status.
  int MakeGroupFolder(const std::filesystem::path& folder) const {
    const std::string quoted = "'" + folder.string() + "'";
    return Quiet("mkdir -p " + quoted + " && chgrp " + group_ + " " + quoted + " && chmod 2770 " + quoted);
  }

  // Runs a shell command as the account at a terminal of its own: with its
  // groups, its home and its own default folders (not this process's XDG
  // folders, nor its temporary folder, which may be private to the caller:
  // the account's programs use /tmp); its exit status (-1 when it did not run
  // to its end).
  static int Run(const std::string& name, const std::string& command) {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
      execl("/usr/sbin/runuser", "runuser", "-u", name.c_str(), "--", "/usr/bin/env", "-u", "XDG_DATA_HOME", "-u",
            "XDG_CONFIG_HOME", "-u", "XDG_RUNTIME_DIR", "-u", "XDG_CACHE_HOME", "-u", "TMPDIR", "/bin/sh", "-c",
            command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

  // Whether the account reads a file; nullopt where it does not reach it
  // (file_reach.h).
  static std::optional<bool> Reads(const std::string& name, const std::string& path) {
    return ReadsAs([&name](const std::string& command) { return Run(name, command); }, path);
  }

 private:
  // Names no other test program uses at the same time.
  static std::string UniqueName(const char* kind) {
    static int made = 0;
    return "brev" + std::to_string(getpid()) + kind + std::to_string(made++);
  }
  static int Quiet(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

  std::string group_;
  bool made_group_ = false;
  std::vector<std::string> names_;
};

}  // namespace brev::testsupport

// Only root makes accounts and runs commands as them: a test that needs them
// skips, or fails under the test command (outside_needs.h), where this
// process is not root, and fails where root has no useradd.
#define BREV_NEED_LOCAL_ACCOUNTS(purpose)                                                              \
  do {                                                                                                  \
    BREV_SKIP_UNLESS_ROOT(purpose);                                                                     \
    ASSERT_TRUE(::brev::testsupport::LocalAccounts::Possible()) << "root has no /usr/sbin/useradd";     \
  } while (false)
