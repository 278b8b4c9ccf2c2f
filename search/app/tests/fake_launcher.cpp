// A stand-in launcher for running tellurn for real: begins a session, writes
// the session values of a signed-on user, starts the program, waits for its
// main window, asks it to close as the launcher does (1131, 1124, WM_CLOSE)
// and reports what came back.
//
//   tellurn_fake_launcher TELLURN PROGRAM-DIR USER PASSWORD LEVEL AONO NAME PREFIX DIR IMAGEDIR [HOLD-SECONDS [ENGINE]]
//
// Output lines: "window <handle>", "1131 -> <result>", "1124 -> <result>",
// "launcher got 1124 wparam <w>" for each close notice, "exit <status>".
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ipcstore/ipcstore.h"
#include "ipcstore/session.h"
#include "testsupport/wait.h"
#include "winmsg/winmsg.h"

extern char** environ;

namespace {

using namespace brev::winmsg;

void Write(const char* name, const std::string& value) {
  ipc_write(name, value.data(), static_cast<short>(value.size()));
}

// Answers the program's sends for `milliseconds`, or until `done` holds.
template <class Done>
void Serve(int milliseconds, Done done) {
  brev::testsupport::WaitUntil([&] {
    ProcessPending();
    return done();
  }, std::chrono::milliseconds(milliseconds), std::chrono::milliseconds(20));
}

HWND ProgramWindow() {
  HWND window = 0;
  short length = 0;
  if (ipc_read_cap("hWndSRCH", &window, sizeof window, &length) != IPC_OK) return 0;
  return window;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 11) {
    std::fprintf(stderr, "usage: %s TELLURN PROGRAM-DIR USER PASSWORD LEVEL AONO NAME PREFIX DIR IMAGEDIR [HOLD]\n",
                 argv[0]);
    return 2;
  }
  const int hold_seconds = argc > 11 ? std::atoi(argv[11]) : 0;
  if (brev::ipcstore::BeginSession().empty()) return 1;
  int notices = 0;
  HWND launcher = RegisterWindow({"Dovrane", "Launcher", 0,
                                  [&](const Message& message) -> intptr_t {
                                    if (message.msg != USER_MSG_CLOSE) return DefWindowProc(message);
                                    std::printf("launcher got 1124 wparam %ld\n", static_cast<long>(message.wParam));
                                    std::fflush(stdout);
                                    ++notices;
                                    return 0;
                                  },
                                  {}});
  if (launcher == 0) return 1;
  ipc_write("hWndBREVWIN", &launcher, sizeof launcher);
  // The launcher's trace switch, as its own start option sets it.
  Write("BREVWIN_TRACE", std::getenv("FAKE_LAUNCHER_TRACE") != nullptr ? "Y" : "N");
  Write("USER_ID", argv[3]);
  Write("USER_PASSWORD", argv[4]);
  Write("USER_SLEVEL", argv[5]);
  Write("USER_AONO", argv[6]);
  Write("DATABASENAME", argv[7]);
  Write("DB_PREFIX", argv[8]);
  Write("DATABASEDIR", argv[9]);
  Write("IMAGEDIR", argv[10]);
  if (argc > 12) Write("DB_ENGINE", argv[12]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, argv[2]);
  char* child_argv[] = {argv[1], nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, argv[1], &actions, nullptr, child_argv, environ) != 0) return 1;

  int status = 0;
  bool exited = false;
  auto child_gone = [&] {
    if (!exited && waitpid(child, &status, WNOHANG) == child) exited = true;
    return exited;
  };
  Serve(30000, [&] { return ProgramWindow() != 0 || child_gone(); });
  const HWND program = ProgramWindow();
  std::printf("window %d\n", program);
  std::fflush(stdout);
  if (program != 0) {
    Serve(hold_seconds * 1000, [] { return false; });
    std::printf("1131 -> %ld\n", static_cast<long>(SendMessage(program, USER_MSG_PREPARE_TO_EXIT, 0, 0)));
    std::printf("1124 -> %ld\n", static_cast<long>(SendMessage(program, USER_MSG_CLOSE, 0, 0)));
    std::fflush(stdout);
    SendMessage(program, WM_CLOSE, 0, 0);
  }
  Serve(30000, child_gone);
  if (!exited) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  std::printf("exit %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  return 0;
}
