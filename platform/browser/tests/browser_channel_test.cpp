/*
 * Exercises the messages between a browser window and the viewer's channel, first the encoding of
 * OPEN data alone, then a full exchange between two processes. The child process registers the
 * viewer channel and answers from its callback; the parent registers a window whose procedure
 * collects what comes back in `seen`. Both meet through the private session, which must exist
 * before the fork so that the child shares it.
 */
#include "browser/browser_channel.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "ipcstore/testing/private_session.h"
#include "testsupport/wait.h"

namespace brev::browser {
namespace {

using winmsg::HWND;

TEST(BrowserChannelTest, OpenDataCarriesUrlAndFile) {
  std::string url, file;
  ASSERT_TRUE(DecodeOpen(EncodeOpen("pdf://localhost/C:/a.pdf", "/tmp/a.pdf"), &url, &file));
  EXPECT_EQ(url, "pdf://localhost/C:/a.pdf");
  EXPECT_EQ(file, "/tmp/a.pdf");
  // The lengths are given because a literal would otherwise end at its first NUL. In turn: no
  // separator, an empty URL, an empty file, and a second separator.
  for (std::string_view bad : {std::string_view("no separator"), std::string_view("\0/tmp/a.pdf", 11),
                               std::string_view("url\0", 4), std::string_view("u\0f\0g", 5)}) {
    EXPECT_FALSE(DecodeOpen(bad, &url, &file));
  }
}

// The viewer's side in a process of its own: it answers every OPEN with a
// COMPLETE, and reports a followed link first when the file says so.
[[noreturn]] void RunViewer() {
  bool opened = false;
  HWND channel = RegisterViewerChannel([&](HWND browser, const std::string& url, const std::string& file) {
    if (file == "/follow") SendNavigate(browser, "pdf://localhost/C:/Other.pdf");
    SendComplete(browser, url, file == "/missing" ? 2 : 0);
    opened = true;
  });
  if (channel == 0) _exit(1);
  // Serves the channel until the test ends it (at most 10 s).
  testsupport::WaitUntil([] {
    winmsg::ProcessPending();
    return false;
  }, std::chrono::seconds(10));
  _exit(opened ? 0 : 3);
}

TEST(BrowserChannelTest, TheViewerAnswersOpenWithCompleteAcrossProcesses) {
  ipcstore::testing::PrivateSession session;
  ASSERT_FALSE(session.id().empty());
  EXPECT_EQ(FindViewerChannel(), 0);
  pid_t viewer_pid = fork();
  // RunViewer leaves only through _exit, so the child never runs the rest of the test or the
  // parent's exit handlers.
  if (viewer_pid == 0) RunViewer();
  ASSERT_GT(viewer_pid, 0);

  std::vector<std::string> seen;
  winmsg::WindowOptions options;
  options.class_name = "TestBrowser";
  options.proc = [&](const winmsg::Message& m) -> intptr_t {
    if (m.msg == kChannelComplete) seen.push_back("COMPLETE " + std::to_string(m.wParam) + " " + std::string(m.data));
    if (m.msg == kChannelNavigate) seen.push_back("NAVIGATE " + std::string(m.data));
    return 1;
  };
  HWND browser = winmsg::RegisterWindow(options);
  ASSERT_NE(browser, 0);
  HWND viewer = 0;
  // The child registers its channel at its own pace, so the handle is polled for; the condition
  // also stores it in `viewer`.
  ASSERT_TRUE(testsupport::WaitUntil([&] { return (viewer = FindViewerChannel()) != 0; }, std::chrono::seconds(10)));

  EXPECT_TRUE(SendOpen(viewer, browser, "pdf://localhost/C:/a.pdf?from_tarq", "/tmp/a.pdf"));
  EXPECT_TRUE(SendOpen(viewer, browser, "pdf://localhost/C:/b.pdf", "/follow"));
  EXPECT_TRUE(SendOpen(viewer, browser, "pdf://localhost/C:/c.pdf", "/missing"));
  EXPECT_FALSE(SendOpen(viewer, browser, "", "/tmp/a.pdf"));
  EXPECT_FALSE(winmsg::SendMessageData(viewer, kChannelOpen, 0x7FFF0001, 0, EncodeOpen("u", "f")));  // no browser
  // No messages are processed here after the sends, so the answers must have arrived by the time
  // SendOpen returned. The two refused sends add no entry.
  EXPECT_EQ(seen, (std::vector<std::string>{"COMPLETE 0 pdf://localhost/C:/a.pdf?from_tarq",
                                            "NAVIGATE pdf://localhost/C:/Other.pdf",
                                            "COMPLETE 0 pdf://localhost/C:/b.pdf", "COMPLETE 2 pdf://localhost/C:/c.pdf"}));
  kill(viewer_pid, SIGTERM);
  waitpid(viewer_pid, nullptr, 0);
  winmsg::DestroyWindow(browser);
}

}  // namespace
}  // namespace brev::browser
