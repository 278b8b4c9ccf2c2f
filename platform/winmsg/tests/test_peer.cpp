// A module program for the tests: one top-level window with one child,
// serving messages until its window is closed.
//
//   winmsg_test_peer <caption> <session value for the window handle>
//
// It answers USER_MSG_PREPARE_TO_EXIT with wParam + 100; on USER_MSG_CLOSE it
// sends USER_MSG_CLOSE (wParam 5) to the window named by hWndBREVWIN and
// answers that answer + 1; message 2000 stores wParam as "POSTED"; WM_COPYDATA
// stores its bytes as "COPIED" and answers their count; message 2002 ends the
// process in the middle of the send; message 2003 posts 1801 and then sends
// 1802 to the window named by hWndBREVWIN; message 2004 takes a second and a
// half to answer 1.
#include <unistd.h>

#include <chrono>
#include <string>

#include "ipcstore/ipcstore.h"
#include "testsupport/wait.h"
#include "winmsg/message_hook.h"
#include "winmsg/winmsg.h"

using namespace brev::winmsg;

namespace {

constexpr uint32_t kStorePosted = 2000;
constexpr uint32_t kDieWhileHandling = 2002;
constexpr uint32_t kPostThenSendBack = 2003;
constexpr uint32_t kAnswerSlowly = 2004;

HWND Launcher() {
  HWND launcher = 0;
  short length = 0;
  ipc_read_cap("hWndBREVWIN", &launcher, sizeof launcher, &length);
  return launcher;
}

intptr_t PeerProc(const Message& m) {
  switch (m.msg) {
    case kStorePosted: {
      std::string text = std::to_string(m.wParam);
      ipc_write("POSTED", text.data(), static_cast<short>(text.size()));
      return 0;
    }
    case WM_COPYDATA:
      ipc_write("COPIED", m.data.data(), static_cast<short>(m.data.size()));
      return static_cast<intptr_t>(m.data.size());
    case kDieWhileHandling: _exit(3);
    case kPostThenSendBack: PostMessage(Launcher(), 1801, 0, 0); return SendMessage(Launcher(), 1802, 0, 0);
    case kAnswerSlowly: brev::testsupport::PaceOnPurpose(std::chrono::milliseconds(1500)); return 1;
    default: return DefWindowProc(m);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  HWND main_window = RegisterWindow({"PeerClass", argv[1], 0, PeerProc, {}});
  if (main_window == 0) return 1;
  RegisterWindow({"PeerChild", "Child of " + std::string(argv[1]), main_window, {}, {}});

  MessageHook hook;
  hook.WatchMessages({USER_MSG_PREPARE_TO_EXIT, USER_MSG_CLOSE});
  hook.OnUserMsg([](MessageHook::Event& e) {
    e.handled = -1;
    if (e.msg == USER_MSG_PREPARE_TO_EXIT) {
      e.result = static_cast<int32_t>(e.wParam + 100);
      return;
    }
    e.result = static_cast<int32_t>(SendMessage(Launcher(), USER_MSG_CLOSE, 5, 0) + 1);
  });
  if (hook.AttachToWindow(main_window) != -1) return 1;

  if (ipc_write(argv[2], &main_window, sizeof main_window) != IPC_OK) return 1;
  while (IsWindow(main_window)) {
    brev::testsupport::WaitReadable(EventFd(), std::chrono::milliseconds(200));
    ProcessPending();
  }
  return 0;
}
