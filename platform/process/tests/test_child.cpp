// A started program for the tests: reports what it was given through the
// session values: its words ("CHILD_ARGS", joined by '|'), its session id
// ("CHILD_SESSION") and the value of USER_ID it found ("CHILD_SAW").
#include <cstdlib>
#include <string>

#include "ipcstore/ipcstore.h"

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
  return 0;
}
