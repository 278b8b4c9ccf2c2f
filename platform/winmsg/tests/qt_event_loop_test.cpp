/*
 * Checks that a Qt event loop serves window messages, that waiting for a named event keeps the
 * loop running, and that window placement is carried to and from a widget. The tests share one
 * application and one private session, set up once for the suite. Messages are sent from worker
 * threads, because a send from the thread that owns the windows would call the handler directly
 * and bypass the loop.
 */
#include "winmsg/qt_event_loop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <thread>

#include "ipcstore/testing/private_session.h"
#include "testsupport/wait.h"

namespace brev::winmsg {
namespace {

class QtEventLoop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The session comes first, so that the window endpoint and its socket belong to the private
    // session and not to the user's own.
    session_ = new ipcstore::testing::PrivateSession;
    testsupport::RemoveAtExit(session_->runtime_dir());
    ASSERT_FALSE(session_->id().empty());
    // QApplication keeps references to argc and argv for as long as it lives, so they are static
    // and outlast this function.
    static int argc = 1;
    static char name[] = "winmsg_qt_test";
    static char* argv[] = {name, nullptr};
    app_ = new QApplication(argc, argv);
    ASSERT_TRUE(qt::ConnectEventLoop());
  }
  static void TearDownTestSuite() { delete session_; }

  static inline ipcstore::testing::PrivateSession* session_ = nullptr;
  static inline QApplication* app_ = nullptr;
};

TEST_F(QtEventLoop, MessagesFromAnotherThreadArriveThroughTheEventLoop) {
  QWidget widget;
  widget.setGeometry(40, 50, 300, 200);
  widget.show();
  std::thread::id handled_on;
  WindowOptions options{"QtClass", "Qt Window", 0,
                        [&](const Message& m) -> intptr_t {
                          handled_on = std::this_thread::get_id();
                          return m.msg == 1700 ? 17 : DefWindowProc(m);
                        },
                        qt::WidgetActions(&widget)};
  HWND hwnd = RegisterWindow(options);
  ASSERT_NE(hwnd, 0);

  std::atomic<intptr_t> answer = 0;
  // Starts as true so that the check for false passes only if the worker really asked and got that
  // answer.
  std::atomic<bool> hidden_seen = true;
  std::atomic<bool> worker_done = false;
  std::thread worker([&] {
    // Blocks the worker until the main thread serves the message, so the steps here run strictly
    // in order: the hide is done before visibility is asked.
    answer = SendMessage(hwnd, 1700, 0, 0);
    ShowWindow(hwnd, SW_HIDE);
    hidden_seen = IsWindowVisible(hwnd);
    SendMessage(hwnd, WM_CLOSE, 0, 0);
    worker_done = true;
  });
  // This thread's event loop serves the worker's messages meanwhile.
  EXPECT_TRUE(testsupport::WaitUntil([&] {
    // Each round lets the loop deliver what has come in; a plain join here would leave the worker
    // waiting for replies that nobody gives.
    QCoreApplication::processEvents();
    return worker_done.load();
  }, std::chrono::seconds(5)));
  worker.join();
  EXPECT_EQ(answer.load(), 17);
  EXPECT_EQ(handled_on, std::this_thread::get_id());
  EXPECT_FALSE(hidden_seen.load());
  EXPECT_FALSE(widget.isVisible());
  DestroyWindow(hwnd);
}

// The wait keeps the thread's timers and window messages going: here the
// pulse comes from a message the wait itself delivers.
TEST_F(QtEventLoop, AWaitForAnEventServesTimersAndMessages) {
  auto event = NamedEvent::Create("QT.WAIT.EVENT", false);
  ASSERT_NE(event, nullptr);
  bool timer_ran = false;
  HWND hwnd = RegisterWindow({"WaitClass", "", 0, [&](const Message& m) -> intptr_t {
                                if (m.msg != 1701) return DefWindowProc(m);
                                NamedEvent::Open("QT.WAIT.EVENT")->Pulse();
                                return 1;
                              },
                              {}});
  ASSERT_NE(hwnd, 0);
  // The timer can fire only while the wait below runs the event loop. It starts the thread whose
  // message makes the handler pulse the event, so the wait ends only if both timers and messages
  // are served.
  QTimer::singleShot(20, [&] {
    timer_ran = true;
    std::thread([hwnd] { SendMessage(hwnd, 1701, 0, 0); }).detach();
  });
  EXPECT_TRUE(qt::WaitServingEvents(*event, 5000));
  EXPECT_TRUE(timer_ran);
  DestroyWindow(hwnd);
}

TEST_F(QtEventLoop, PlacementFollowsTheWidget) {
  QWidget widget;
  widget.setGeometry(40, 50, 300, 200);
  widget.show();
  HWND hwnd = RegisterWindow({"QtClass", "Placed", 0, {}, qt::WidgetActions(&widget)});
  std::optional<WindowPlacement> placement = GetWindowPlacement(hwnd);
  ASSERT_TRUE(placement.has_value());
  EXPECT_EQ(placement->show_cmd, SW_SHOWNORMAL);
  EXPECT_EQ(placement->normal_position.right - placement->normal_position.left, 300);
  // Right and bottom are edges, not sizes: 105 - 5 gives a width of 100 and 86 - 6 a height of 80,
  // as the geometry check below expects.
  placement->normal_position = Rect{5, 6, 105, 86};
  ASSERT_TRUE(SetWindowPlacement(hwnd, *placement));
  EXPECT_EQ(widget.geometry(), QRect(5, 6, 100, 80));
  DestroyWindow(hwnd);
}

}  // namespace
}  // namespace brev::winmsg
