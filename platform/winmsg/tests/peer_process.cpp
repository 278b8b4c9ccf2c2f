/*
 * Launches the peer program from the folder of the running test binary, then polls a session value
 * every 5 ms until the peer's window handle can be read. The process belongs to the caller, who
 * has to collect it with WaitForExit.
 */
#include "peer_process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "ipcstore/ipcstore.h"
#include "testsupport/wait.h"

extern char** environ;

namespace brev::winmsg::testing {

Peer StartPeer(const std::string& caption, const std::string& handle_value) {
  Peer peer;
  ipc_init(handle_value.c_str());
  std::string program =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "winmsg_test_peer").string();
  char* argv[] = {program.data(), const_cast<char*>(caption.c_str()), const_cast<char*>(handle_value.c_str()),
                  nullptr};
  if (posix_spawn(&peer.pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return peer;
  testsupport::WaitUntil([&] {
    HWND hwnd = 0;
    short length = 0;
    if (ipc_read_cap(handle_value.c_str(), &hwnd, sizeof hwnd, &length) != IPC_OK) return false;
    peer.hwnd = hwnd;
    return true;
  }, std::chrono::seconds(5), std::chrono::milliseconds(5));
  return peer;
}

int WaitForExit(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  // An exit code of 3 returns 3, while a peer ended by a signal returns -1, the same as a failed
  // wait.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace brev::winmsg::testing
