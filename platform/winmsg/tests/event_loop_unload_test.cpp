// A module connected the event loop and has been unloaded: messages that
// arrive afterwards must not reach the module's code. This program connects
// no event loop of its own.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QThread>

#include "ipcstore/testing/private_session.h"
#include "testsupport/wait.h"
#include "winmsg/winmsg.h"

namespace brev::winmsg {
namespace {

class EventLoopUnload : public ipcstore::testing::SessionFixture {};

TEST_F(EventLoopUnload, AnUnloadedModuleLeavesNoNotifierAndLaterMessagesDoNoHarm) {
  int argc = 1;
  char name[] = "winmsg_event_loop_unload_test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  const HWND hwnd = RegisterWindow({"UnloadClass", "", 0, [](const Message& m) { return DefWindowProc(m); }, {}});
  ASSERT_NE(hwnd, 0);

  void* module = dlopen(EVENT_LOOP_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto connect = reinterpret_cast<bool (*)()>(dlsym(module, "Connect_Event_Loop"));
  ASSERT_NE(connect, nullptr);
  ASSERT_TRUE(connect());
  EXPECT_EQ(app.findChildren<QSocketNotifier*>().size(), 1);
  ASSERT_EQ(dlclose(module), 0);
  EXPECT_TRUE(app.findChildren<QSocketNotifier*>().empty());

  // A message from another thread makes the window socket readable.
  QThread* sender = QThread::create([hwnd] { PostMessage(hwnd, 1702, 0, 0); });
  sender->start();
  ASSERT_TRUE(sender->wait(5000));
  delete sender;
  // It has come once the window socket is readable; the event loop then runs
  // over it, with no notifier left to call the module's code.
  ASSERT_TRUE(testsupport::WaitReadable(EventFd(), std::chrono::seconds(5)));
  QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
  DestroyWindow(hwnd);
}

}  // namespace
}  // namespace brev::winmsg
