// A module program as the launcher sees one: it shows a main window of the
// search program's class and caption, writes its handle to the session,
// answers the launcher's requests once started, and tells the launcher when
// it ends. What it was asked is left in the session value FAKE_MODULE.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/module_windows.h"
#include "ipcstore/ipcstore.h"
#include "testsupport/wait.h"
#include "winmsg/messages.h"
#include "winmsg/winmsg.h"

namespace {

using namespace brev::winmsg;

bool g_done = false;
std::string g_log;

void Note(const std::string& event) {
  g_log += event + ";";
  ipc_write("FAKE_MODULE", g_log.data(), static_cast<short>(g_log.size()));
}

HWND Launcher() {
  unsigned char bytes[4] = {};
  short length = 0;
  if (ipc_read_cap("hWndBREVWIN", bytes, 4, &length) != IPC_OK || length != 4) return 0;
  return static_cast<HWND>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

intptr_t Proc(const Message& m) {
  switch (m.msg) {
    case USER_MSG_PREPARE_TO_EXIT:
      Note("prepare");
      return -1;
    case USER_MSG_CLOSE:
      Note("close");
      // The search program's shutdown tells the launcher while the
      // launcher's own request is still waiting for its answer.
      SendMessage(Launcher(), USER_MSG_CLOSE, 0, 0);
      return -1;
    case USER_MSG_HIDE:
      Note("hide");
      return -1;
    case USER_MSG_SHOW:
      Note("show");
      return -1;
    case WM_CLOSE:
      Note("wm_close");
      g_done = true;
      return 0;
    default:
      return DefWindowProc(m);
  }
}

}  // namespace

int main() {
  const HWND window = RegisterWindow({brev::core::kSearchMainWindowClass, brev::core::kSearchMainWindowCaption, 0, Proc, {}});
  if (window == 0) {
    std::fprintf(stderr, "fake module: no window in session %s\n", std::getenv("BREVWIN_SESSION"));
    return 1;
  }
  // Told to fail at its start (FAKE_MODULE_REFUSED in the session), it ends
  // before its window is known, telling the launcher, as the search program
  // does when its records cannot be reached.
  char refused[1];
  short refused_length = 0;
  if (ipc_read_cap("FAKE_MODULE_REFUSED", refused, sizeof refused, &refused_length) == IPC_OK) {
    Note("refused");
    SendMessage(Launcher(), USER_MSG_CLOSE, 0, 0);
    DestroyWindow(window);
    return 1;
  }
  unsigned char bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>((static_cast<uint32_t>(window) >> (8 * i)) & 0xFF);
  ipc_write("hWndSRCH", bytes, 4);
  Note("started");
  const int fd = EventFd();
  while (!g_done) {
    brev::testsupport::WaitReadable(fd, std::chrono::milliseconds(100));
    ProcessPending();
  }
  char none[1];
  short length = 0;
  ipc_extract_cap("hWndSRCH", none, 0, &length);
  DestroyWindow(window);
  Note("ended");
  return 0;
}
