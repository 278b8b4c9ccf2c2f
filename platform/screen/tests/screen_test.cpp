// The X11 display on a private Xvfb server: a window of a known colour is
// found in the foreground and captured with its pixels; the screen capture
// shows it at its place; the bitmap file is created new only.

#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "screen/display.h"
#include "testsupport/outside_needs.h"
#include "testsupport/private_x_server.h"
#include "testsupport/temp_dir.h"

// Last: the X11 headers define names (Status, None, ...) that others use.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace brev::screen {
namespace {

class X11Capture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (server_.Name().empty()) BREV_SKIP_MISSING("Xvfb did not start");
    env_.emplace("DISPLAY", server_.Name());
    authority_env_.emplace("XAUTHORITY", server_.AuthorityFile());
    connection_ = XOpenDisplay(server_.Name().c_str());
    ASSERT_NE(connection_, nullptr);
    const int screen = DefaultScreen(connection_);
    XColor red{};
    red.red = 0xFFFF;
    XAllocColor(connection_, DefaultColormap(connection_, screen), &red);
    window_ = XCreateSimpleWindow(connection_, DefaultRootWindow(connection_), 50, 40, 120, 80, 0, 0, red.pixel);
    XSelectInput(connection_, window_, ExposureMask);
    XMapWindow(connection_, window_);
    XEvent event;
    XWindowEvent(connection_, window_, ExposureMask, &event);  // mapped and drawn
    XSetInputFocus(connection_, window_, RevertToParent, CurrentTime);
    XSync(connection_, False);
  }
  void TearDown() override {
    if (connection_) XCloseDisplay(connection_);
  }

  testsupport::PrivateXServer server_;
  std::optional<testsupport::ScopedEnv> env_, authority_env_;
  ::Display* connection_ = nullptr;
  Window window_ = 0;
};

TEST_F(X11Capture, TheForegroundWindowAndTheScreenAreCapturedWithTheirPixels) {
  Display& display = CurrentDisplay();
  EXPECT_EQ(display.ScreenWidth(), 320);
  EXPECT_EQ(display.ScreenHeight(), 240);
  const WindowId foreground = display.ForegroundWindow();
  EXPECT_EQ(foreground, window_);
  const WindowRect rect = display.WindowRectangle(foreground);
  EXPECT_EQ(rect.left, 50);
  EXPECT_EQ(rect.top, 40);
  EXPECT_EQ(rect.right - rect.left, 120);
  EXPECT_EQ(rect.bottom - rect.top, 80);

  const Bitmap window = display.CaptureWindow(foreground, 0, 0, 120, 80);
  ASSERT_EQ(window.pixels.size(), QSize(120, 80));
  EXPECT_TRUE(window.palette.empty());  // a true-colour display
  for (QPoint at : {QPoint(0, 0), QPoint(119, 79), QPoint(60, 40)}) EXPECT_EQ(window.pixels.pixel(at), qRgb(255, 0, 0));

  const Bitmap screen = display.CaptureWindow(display.DesktopWindow(), 0, 0, 320, 240);
  ASSERT_EQ(screen.pixels.size(), QSize(320, 240));
  EXPECT_EQ(screen.pixels.pixel(50, 40), qRgb(255, 0, 0));
  EXPECT_EQ(screen.pixels.pixel(169, 119), qRgb(255, 0, 0));
  EXPECT_NE(screen.pixels.pixel(49, 40), qRgb(255, 0, 0));
  EXPECT_NE(screen.pixels.pixel(170, 119), qRgb(255, 0, 0));
  EXPECT_FALSE(display.KeyDown(Key::Escape));
  EXPECT_FALSE(display.KeyDown(Key::F12));

  testsupport::TempDir temp;
  const std::string file = (temp.path() / "dump.bmp").string();
  SaveBitmapFile(window.pixels, file);
  QImage back(QString::fromStdString(file), "BMP");
  EXPECT_EQ(back.size(), QSize(120, 80));
  EXPECT_EQ(back.pixel(10, 10), qRgb(255, 0, 0));
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // An existing file (or a link in its place) is never written through.
  EXPECT_THROW(SaveBitmapFile(window.pixels, file), ScreenError);
}

TEST(X11Display, NoDisplayIsAnError) {
  testsupport::ScopedEnv no_display("DISPLAY", std::string(":999"));
  EXPECT_THROW(CurrentDisplay().ForegroundWindow(), ScreenError);
  EXPECT_THROW(CurrentDisplay().KeyDown(Key::F12), ScreenError);
}

}  // namespace
}  // namespace brev::screen
