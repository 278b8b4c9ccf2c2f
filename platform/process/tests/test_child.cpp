// A started program for the tests: reports what it was given through the
// session values: its words ("CHILD_ARGS", joined by '|'), its session id
// ("CHILD_SESSION"), the value of USER_ID it found ("CHILD_SAW") and its
// working folder ("CHILD_CWD"). Started under a name ending in "windowed" it
// then registers a window and serves it until it is ended (at most 5 seconds).
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "ipcstore/ipcstore.h"
#include "testsupport/wait.h"
#include "winmsg/winmsg.h"

namespace {
void Write(const char* name, const std::string& value) {
  ipc_write(name, value.data(), static_cast<short>(value.size()));
}
}  // namespace

int main(int argc, char** argv) {
  std::string words;
  for (int i = 0; i < argc; ++i) words += (i > 0 ? "|" : "") + std::string(argv[i]);
  Write("CHILD_ARGS", words);
  const char* session = std::getenv("BREVWIN_SESSION");
  Write("CHILD_SESSION", session != nullptr ? session : "<none>");
  char user[64];
  short length = 0;
  Write("CHILD_SAW", ipc_read_cap("USER_ID", user, sizeof user, &length) == IPC_OK
                         ? std::string(user, static_cast<std::size_t>(length))
                         : "<absent>");
  char cwd[4096];
  Write("CHILD_CWD", getcwd(cwd, sizeof cwd) != nullptr ? cwd : "<none>");
  if (std::string(argv[0]).ends_with("windowed")) {
    brev::testsupport::PaceOnPurpose(std::chrono::milliseconds(300));  // not idle at once
    brev::winmsg::WindowOptions options;
    options.class_name = "ChildWindow";
    if (brev::winmsg::RegisterWindow(options) == 0) return 1;
    // Serves its window as a program's event loop does, until the test ends
    // it (at most 5 s).
    brev::testsupport::WaitUntil([] {
      brev::winmsg::ProcessPending();
      return false;
    }, std::chrono::seconds(5));
  }
  return 0;
}
