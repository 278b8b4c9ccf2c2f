/*
 * Tests window messages within one thread, between threads and between processes. The
 * cross-process tests start a peer program, drive it through its window handle and read back the
 * session values it stores. Work that arrives for this program's own windows is served when the
 * test thread pumps, or while it waits in a send, so tests that expect such work poll with
 * PumpUntil or call ProcessPending. Peers still running at the end of a test are closed through
 * their window, and their exit code is checked.
 */
#include "winmsg/winmsg.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "endpoint.h"
#include "ipcstore/ipcstore.h"
#include "ipcstore/session.h"
#include "ipcstore/testing/private_session.h"
#include "peer_process.h"
#include "socket_address.h"
#include "testsupport/outside_needs.h"
#include "testsupport/wait.h"
#include "winmsg/message_hook.h"
#include "wire.h"

namespace brev::winmsg {
namespace {

using testing::Peer;
using testing::StartPeer;
using testing::WaitForExit;

// The initializer registers the environment before main runs any test. GoogleTest takes ownership
// of the object, so it is not deleted here.
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new ipcstore::testing::ProgramSessionEnvironment);

using Clock = std::chrono::steady_clock;

// Serves this process's windows until `done` holds or 5 s have passed.
template <typename Done>
bool PumpUntil(Done done) {
  // Pending messages are served before each check, so the condition sees their effects. Without
  // the pumping, a worker blocked in SendMessage to a window of this thread would never get its
  // answer.
  return testsupport::WaitUntil([&] {
    ProcessPending();
    return done();
  }, std::chrono::seconds(5));
}

std::string ReadValue(const char* name) {
  char buffer[256];
  short length = 0;
  // This marker tells a missing value from one that is stored but empty.
  if (ipc_read_cap(name, buffer, sizeof buffer, &length) != IPC_OK) return "<absent>";
  // The length is capped at the buffer size so that a longer value cannot be read past its end.
  // Building the string by count keeps zero bytes, which the COPIED check relies on.
  return std::string(buffer, static_cast<std::size_t>(std::min<short>(length, 256)));
}

// Closes a peer's window and waits for the peer to end.
void ClosePeer(const Peer& peer) {
  if (peer.pid <= 0) return;
  // The peer's loop ends once its window is gone, and its main then returns 0, the exit code
  // expected below.
  SendMessage(peer.hwnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForExit(peer.pid), 0);
}

TEST(LocalWindows, SendToOwnWindowRunsThroughHooksThenProcedure) {
  std::thread::id handled_on;
  HWND hwnd = RegisterWindow({"LocalClass",
                              "Local",
                              0,
                              [&](const Message& m) -> intptr_t {
                                handled_on = std::this_thread::get_id();
                                return m.msg == 1500 ? m.wParam * 2 : DefWindowProc(m);
                              },
                              {}});
  ASSERT_NE(hwnd, 0);
  EXPECT_EQ(SendMessage(hwnd, 1500, 21, 0), 42);
  // A send to a window of the calling thread runs the procedure on that same thread, without any
  // pumping.
  EXPECT_EQ(handled_on, std::this_thread::get_id());

  std::vector<uint32_t> seen;
  // The hook is held by pointer so that its own callback can release it.
  auto hook = std::make_unique<MessageHook>();
  hook->WatchMessages({USER_MSG_PREPARE_TO_EXIT, USER_MSG_FORM_POSITION, 1500});
  hook->OnUserMsg([&](MessageHook::Event& e) {
    seen.push_back(e.msg);
    if (e.msg == USER_MSG_PREPARE_TO_EXIT) {
      e.handled = -1;
      e.result = -1;
    } else if (e.msg == 1500) {
      // Nothing may follow this in the callback that uses the event or the captures, because the
      // hook that raised the event is gone.
      hook.reset();  // released from inside its own event
    }
  });
  ASSERT_EQ(hook->AttachToWindow(hwnd), -1);

  // The order matters: the 1500 case releases the hook and so has to come last. Each message is
  // sent with wParam 5, which the procedure doubles to 10 for 1500.
  struct Case {
    uint32_t msg;
    intptr_t expected;
  } cases[] = {
      {USER_MSG_PREPARE_TO_EXIT, -1},  // handled by the hook
      {USER_MSG_FORM_POSITION, 0},     // seen, left unhandled: the default answers
      {USER_MSG_SHOW, 0},              // not watched: never raised
      {1500, 10},                      // unhandled, and the hook is gone: the procedure answers
  };
  for (const Case& c : cases) EXPECT_EQ(SendMessage(hwnd, c.msg, 5, 0), c.expected) << c.msg;
  EXPECT_EQ(seen, (std::vector<uint32_t>{USER_MSG_PREPARE_TO_EXIT, USER_MSG_FORM_POSITION, 1500}));
  EXPECT_EQ(SendMessage(hwnd, USER_MSG_PREPARE_TO_EXIT, 0, 0), 0);  // unhooked by its release

  EXPECT_TRUE(DestroyWindow(hwnd));
  EXPECT_FALSE(IsWindow(hwnd));
  // A living window would answer 2 here, so the 0 shows that the procedure is no longer reached.
  EXPECT_EQ(SendMessage(hwnd, 1500, 1, 0), 0);
}

TEST(LocalWindows, OtherThreadsAreServedOnTheUserInterfaceThread) {
  std::thread::id handled_on;
  std::vector<intptr_t> posted;
  HWND hwnd = RegisterWindow({"LocalClass",
                              "Threads",
                              0,
                              [&](const Message& m) -> intptr_t {
                                handled_on = std::this_thread::get_id();
                                if (m.msg == 1601) posted.push_back(m.wParam);
                                return m.msg == 1600 ? 99 : 0;
                              },
                              {}});
  ASSERT_NE(hwnd, 0);
  // These two are written by the worker and read here, hence atomic. The vector and the thread id
  // can be plain because the procedure runs on this thread.
  std::atomic<intptr_t> answer = 0;
  std::atomic<bool> finished = false;
  std::thread worker([&] {
    EXPECT_TRUE(PostMessage(hwnd, 1601, 7, 0));
    answer = SendMessage(hwnd, 1600, 0, 0);
    finished = true;
  });
  // Both conditions are awaited, so the test does not depend on whether the post or the send is
  // served first.
  ASSERT_TRUE(PumpUntil([&] { return finished.load() && !posted.empty(); }));
  worker.join();
  EXPECT_EQ(answer.load(), 99);
  EXPECT_EQ(handled_on, std::this_thread::get_id());
  EXPECT_EQ(posted, std::vector<intptr_t>{7});
  DestroyWindow(hwnd);
}

TEST(LocalWindows, HandlesThatNameNoWindowAnswerZero) {
  // The upper sixteen bits of a handle select the owning process's socket, as the SocketPath call
  // further down shows. The list mixes zero, a negative value and handles whose upper half is
  // 0x7FFF or 1.
  for (HWND hwnd : {0, -5, 0x7FFF0001, static_cast<HWND>(0x00010000)}) {
    EXPECT_EQ(SendMessage(hwnd, USER_MSG_PREPARE_TO_EXIT, 0, 0), 0) << hwnd;
    EXPECT_FALSE(IsWindow(hwnd)) << hwnd;
    EXPECT_FALSE(PostMessage(hwnd, 1, 0, 0)) << hwnd;
    EXPECT_EQ(GetClassName(hwnd), std::nullopt) << hwnd;
  }
}

TEST(OtherProcesses, NestedSendsComeBackWithoutDeadlock) {
  // The launcher's side: the module answers its close by sending a close back.
  std::vector<intptr_t> closes_from_modules;
  std::vector<uint32_t> order;
  HWND launcher = RegisterWindow({"LauncherClass",
                                  "Launcher",
                                  0,
                                  [&](const Message& m) -> intptr_t {
                                    order.push_back(m.msg);
                                    return m.msg == 1802 ? 18 : 0;
                                  },
                                  {}});
  MessageHook hook;
  hook.WatchMessage(USER_MSG_CLOSE);
  hook.OnUserMsg([&](MessageHook::Event& e) {
    closes_from_modules.push_back(e.wParam);
    e.handled = -1;
    e.result = 41;
  });
  ASSERT_EQ(hook.AttachToWindow(launcher), -1);
  // The peer looks up this name each time it sends back, so the handle must be stored before the
  // peer is asked to close.
  ASSERT_EQ(ipc_write("hWndBREVWIN", &launcher, 4), IPC_OK);

  Peer peer = StartPeer("Nested Module", "hWndNESTED");
  ASSERT_NE(peer.hwnd, 0);
  EXPECT_EQ(SendMessage(peer.hwnd, USER_MSG_PREPARE_TO_EXIT, 7, 0), 107);
  // While this send waits, the peer sends its own close with wParam 5 back to the launcher. The
  // hook answers 41 and the peer adds 1, giving 42. Both sides would block if a waiting sender did
  // not serve incoming sends.
  EXPECT_EQ(SendMessage(peer.hwnd, USER_MSG_CLOSE, 0, 0), 42);
  EXPECT_EQ(closes_from_modules, std::vector<intptr_t>{5});

  // While the sender waits only sends come through; the post waits its turn.
  EXPECT_EQ(SendMessage(peer.hwnd, 2003, 0, 0), 18);
  // The earlier close is not in the list because the hook handled it before the procedure. The
  // peer posted 1801 before sending 1802, yet only the send has come through.
  EXPECT_EQ(order, std::vector<uint32_t>{1802});
  ASSERT_TRUE(PumpUntil([&] { return order.size() == 2; }));
  EXPECT_EQ(order[1], 1801u);
  ClosePeer(peer);
  DestroyWindow(launcher);
}

TEST(OtherProcesses, PostsAndPayloadsArrive) {
  Peer peer = StartPeer("Payload Module", "hWndPAYLOAD");
  ASSERT_NE(peer.hwnd, 0);
  EXPECT_TRUE(PostMessage(peer.hwnd, 2000, 9, 0));
  // A post returns without waiting for the peer to handle it, so the stored value has to be polled
  // for.
  ASSERT_TRUE(PumpUntil([] { return ReadValue("POSTED") == "9"; }));

  EXPECT_EQ(WindowProcessId(peer.hwnd), peer.pid);
  EXPECT_EQ(WindowProcessId(peer.hwnd + 500), 0);  // no such window in that process

  // The byte 0xE9 followed by a plain letter is not valid UTF-8, so the caption comes back equal
  // only if its bytes travel unchanged.
  const std::string caption = "Renamed \xE9t\xE9";
  EXPECT_TRUE(SetWindowText(peer.hwnd, caption));
  EXPECT_EQ(GetWindowText(peer.hwnd), caption);
  // What an lParam points to is read by the sender and travels as bytes.
  const char* pointed = "Pointed Caption";
  EXPECT_EQ(SendMessage(peer.hwnd, WM_SETTEXT, 0, reinterpret_cast<intptr_t>(pointed)), 1);
  EXPECT_EQ(GetWindowText(peer.hwnd), "Pointed Caption");

  // The explicit length of 6 keeps the zero byte and what follows it; without it the string would
  // end after "ab".
  const std::string block("ab\0cd\xFF", 6);
  COPYDATASTRUCT copy{7, 6, block.data()};
  EXPECT_EQ(SendMessage(peer.hwnd, WM_COPYDATA, 0, reinterpret_cast<intptr_t>(&copy)), 6);
  EXPECT_EQ(ReadValue("COPIED"), block);
  ClosePeer(peer);
}

TEST(OtherProcesses, WindowsAreFoundPlacedShownAndRaised) {
  Peer one = StartPeer("Peer One", "hWndONE");
  Peer two = StartPeer("Peer Two", "hWndTWO");
  ASSERT_NE(one.hwnd, 0);
  ASSERT_NE(two.hwnd, 0);

  EXPECT_EQ(GetClassName(one.hwnd), "PeerClass");
  EXPECT_EQ(GetWindowText(two.hwnd), "Peer Two");

  auto position = [](HWND hwnd) {
    // The list runs from front to back, so a smaller index means nearer the front.
    std::vector<HWND> top = ChildWindows(0);
    return std::find(top.begin(), top.end(), hwnd) - top.begin();
  };
  EXPECT_TRUE(SetForegroundWindow(one.hwnd));
  EXPECT_LT(position(one.hwnd), position(two.hwnd));
  EXPECT_TRUE(SetForegroundWindow(two.hwnd));
  EXPECT_LT(position(two.hwnd), position(one.hwnd));

  EXPECT_EQ(FindWindow("peerclass", "PEER ONE"), one.hwnd);  // without regard to case
  EXPECT_EQ(FindWindow("PeerClass", "Peer"), 0);             // whole captions only
  EXPECT_EQ(FindWindow("PeerChild", ""), 0);                 // children are not top-level
  std::vector<HWND> children = ChildWindows(one.hwnd);
  ASSERT_EQ(children.size(), 1u);
  EXPECT_EQ(GetWindowText(children[0]), "Child of Peer One");

  WindowPlacement placement;
  placement.normal_position = Rect{10, 20, 410, 320};
  placement.show_cmd = SW_SHOWMAXIMIZED;
  EXPECT_TRUE(SetWindowPlacement(one.hwnd, placement));
  EXPECT_EQ(GetWindowPlacement(one.hwnd), placement);

  // The cases build on each other. Hiding leaves the maximized state set above in place, and
  // restoring acts on the minimized window left by the second case, giving the normal state.
  struct Case {
    int command;
    bool visible;
    int show_cmd;
  } cases[] = {
      {SW_HIDE, false, SW_SHOWMAXIMIZED},
      {SW_SHOWMINIMIZED, true, SW_SHOWMINIMIZED},
      {SW_RESTORE, true, SW_SHOWNORMAL},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(ShowWindow(one.hwnd, c.command));
    EXPECT_EQ(IsWindowVisible(one.hwnd), c.visible) << c.command;
    EXPECT_EQ(GetWindowPlacement(one.hwnd)->show_cmd, c.show_cmd) << c.command;
  }
  ClosePeer(one);
  ClosePeer(two);
  EXPECT_FALSE(IsWindow(one.hwnd));
}

TEST(OtherProcesses, TimedSendsGiveUp) {
  Peer peer = StartPeer("Slow Module", "hWndSLOW");
  ASSERT_NE(peer.hwnd, 0);
  // The start value differs from 0, so the check below proves that a timed-out send sets the
  // result.
  intptr_t result = -9;
  auto started = Clock::now();
  EXPECT_FALSE(SendMessageTimeout(peer.hwnd, 2004, 0, 0, {}, SMTO_BLOCK, 200, &result));
  EXPECT_EQ(result, 0);
  // The peer needs 1500 ms for its answer, so returning within 1000 ms shows that the 200 ms limit
  // ended the wait.
  EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(1000));
  // The peer answers the next send once it is free again.
  EXPECT_TRUE(SendMessageTimeout(peer.hwnd, USER_MSG_PREPARE_TO_EXIT, 1, 0, {}, SMTO_NORMAL, 5000, &result));
  // The answer is 1 + 100. The late answer 1 to message 2004 must not be taken for it.
  EXPECT_EQ(result, 101);
  ClosePeer(peer);
}

TEST(OtherProcesses, AGoneProcessAnswersZeroAtOnce) {
  Peer idle = StartPeer("Killed Module", "hWndKILLED");
  Peer busy = StartPeer("Dying Module", "hWndDYING");
  ASSERT_NE(idle.hwnd, 0);
  ASSERT_NE(busy.hwnd, 0);
  kill(idle.pid, SIGKILL);
  // Waiting here makes sure the process has ended before the timed part starts. Its exit status is
  // not checked because a signal ended it.
  WaitForExit(idle.pid);

  auto started = Clock::now();
  EXPECT_EQ(SendMessage(idle.hwnd, USER_MSG_PREPARE_TO_EXIT, 0, 0), 0);
  EXPECT_FALSE(IsWindow(idle.hwnd));
  EXPECT_EQ(GetWindowText(idle.hwnd), std::nullopt);
  EXPECT_EQ(FindWindow("PeerClass", "Killed Module"), 0);
  // A process that ends in the middle of a send answers 0 as it ends.
  EXPECT_EQ(SendMessage(busy.hwnd, 2002, 0, 0), 0);
  EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(1000));
  // 3 is the code the peer passes to _exit while handling 2002, so it did end inside the send.
  EXPECT_EQ(WaitForExit(busy.pid), 3);
}

TEST(OtherProcesses, OnlyTheSameUserIsHeard) {
  BREV_SKIP_UNLESS_ROOT("to act as another user");
  int heard = 0;
  HWND hwnd = RegisterWindow({"GuardedClass",
                              "Guarded",
                              0,
                              [&](const Message& m) -> intptr_t {
                                if (m.msg == 3000) ++heard;
                                return 0;
                              },
                              {}});
  ASSERT_NE(hwnd, 0);
  std::string folder = ipcstore::SessionFolder();
  // The handle is made unsigned before the shift, so its top bit cannot spread into the number
  // that selects the socket.
  std::string socket_path = SocketPath(folder, static_cast<int>(static_cast<uint32_t>(hwnd) >> 16));
  // Let another user reach the socket file, so that only the peer check stands.
  std::string runtime_dir = std::filesystem::path(folder).parent_path().string();
  // Connecting needs search permission on the folders, which 0711 grants, and write permission on
  // the socket file.
  ASSERT_EQ(chmod(runtime_dir.c_str(), 0711), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0711), 0);
  ASSERT_EQ(chmod(socket_path.c_str(), 0777), 0);

  struct Case {
    uid_t uid;
    // The test runs as root, so uid 0 is the same user and its post counts once; the other uid
    // must not be heard.
    int heard;
  } cases[] = {{0, 1}, {65534, 0}};
  for (const Case& c : cases) {
    heard = 0;
    pid_t pid = fork();
    if (pid == 0) {
      // The child leaves through _exit so that it does not run the exit handlers copied from the
      // test program. The codes 10, 11 and 12 tell which step failed.
      if (c.uid != 0 && setuid(c.uid) != 0) _exit(10);
      int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      const SocketAddress address(socket_path);
      if (!address.usable() || connect(fd, address.get(), address.size()) != 0) _exit(11);
      wire::RequestHeader header{
          wire::kMagic, static_cast<uint8_t>(wire::Kind::kPost), {}, hwnd, 3000, 0, 0, 0};
      // Writing the request is expected to succeed for both users; a refusal shows only in the
      // count of messages heard.
      _exit(wire::SendRequest(fd, header, {}) ? 0 : 12);
    }
    // Once the child has ended, its request has been written in full, so one round of
    // ProcessPending is enough to serve it.
    ASSERT_EQ(WaitForExit(pid), 0) << c.uid;
    ProcessPending();
    EXPECT_EQ(heard, c.heard) << c.uid;
  }
  // The session folder is shared by the tests of this program, so access is narrowed to the owner
  // again.
  chmod(folder.c_str(), 0700);
  chmod(runtime_dir.c_str(), 0700);
  DestroyWindow(hwnd);
}

}  // namespace
}  // namespace brev::winmsg
