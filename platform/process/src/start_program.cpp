/*
 * Starts a child process with posix_spawn and reports failures as the module's own error codes.
 * Spawn builds the child's environment and argument list, applies the optional folder and process
 * group, and translates a failed start through ErrorCodeOf. Each started child must be reaped
 * once: Spawn hands it to ReapWhenDone unless the caller has taken that on. SearchPathFolders
 * stands apart and supplies the folders in which callers look for programs.
 */
#include "start_program.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

#include "ipcstore/session.h"
#include "process/process.h"

extern char** environ;

namespace brev::process {

uint32_t ErrorCodeOf(int error_number) {
  switch (error_number) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case EACCES:
    case EPERM: return kAccessDenied;
    case ENOMEM: return kOutOfMemory;
    case ENOEXEC:
    case ELIBBAD: return kBadFormat;
    default: return kOutOfResources;
  }
}

// Empty and relative entries are dropped: "/usr/bin::bin:/opt" gives "/usr/bin" and "/opt". An
// unset PATH gives no folders.
std::vector<std::string> SearchPathFolders() {
  std::vector<std::string> folders;
  const char* search_path = std::getenv("PATH");
  std::string_view rest = search_path != nullptr ? search_path : "";
  while (!rest.empty()) {
    std::size_t colon = rest.find(':');
    std::string_view folder = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (!folder.empty() && folder[0] == '/') folders.emplace_back(folder);
  }
  return folders;
}

uint32_t Spawn(const std::string& path, const std::vector<std::string>& arguments, int32_t* pid_out,
               const std::string& working_folder, bool caller_waits, bool own_process_group) {
  // The session id goes to the child even when this process only joined the
  // default session, so that both always meet in the same folder.
  const std::string session_entry =
      std::string(ipcstore::kSessionEnvironmentVariable) + "=" + ipcstore::SessionId();
  // The extra character takes in the "=", so only the variable of exactly this name is replaced,
  // not one whose longer name starts the same.
  const std::size_t prefix_length = std::strlen(ipcstore::kSessionEnvironmentVariable) + 1;
  std::vector<char*> environment;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, session_entry.c_str(), prefix_length) != 0) environment.push_back(*entry);
  }
  // The list holds pointers, not copies: session_entry must outlive the posix_spawn call.
  environment.push_back(const_cast<char*>(session_entry.c_str()));
  environment.push_back(nullptr);

  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!working_folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, working_folder.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (own_process_group) {
    // Group 0 means a new group numbered after the child's own pid; the attribute takes effect
    // only with the flag set below.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  }
  pid_t pid = 0;
  int error = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environment.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself instead of setting errno.
  if (error != 0) return ErrorCodeOf(error);
  if (pid_out != nullptr) *pid_out = pid;
  if (!caller_waits) ReapWhenDone(pid);
  return kStarted;
}

void ReapWhenDone(int32_t pid) {
  // Nobody waits for a module; a waiter of its own keeps it from lingering as
  // a zombie once it ends.
  std::thread([pid] {
    int status;
    // Only an interrupted wait is repeated; any other failure ends the thread.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace brev::process
