// Starts the test peer program and waits until its window is up.
#pragma once

#include "winmsg/winmsg.h"

#include <sys/types.h>

#include <string>

namespace brev::winmsg::testing {

struct Peer {
  pid_t pid = 0;
  HWND hwnd = 0;
};

// Starts the peer with the caption; its handle comes back through the
// session value `handle_value`. hwnd 0 when it did not come up in 5 s.
Peer StartPeer(const std::string& caption, const std::string& handle_value);
// Waits for the peer to end; its exit status, or -1.
int WaitForExit(pid_t pid);

}  // namespace brev::winmsg::testing
