// The display as the screen and window dumps see it: the whole screen, the
// window in the foreground with its frame, a rectangle of a window copied as
// a bitmap (with the display's palette when it uses one), and whether Esc or
// F12 is down anywhere. The X11 display of $DISPLAY stands behind it; tests
// put in a scripted one.
#pragma once

#include <QImage>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace brev::screen {

using WindowId = unsigned long;  // 0: none

struct WindowRect {
  int left = 0, top = 0, right = 0, bottom = 0;  // on the screen, in pixels
};

// The pixels of a capture and, on a display with a palette, its colours.
struct Bitmap {
  QImage pixels;
  std::vector<QRgb> palette;  // empty on a true-colour display
};

enum class Key { Escape, F12 };

// A display that cannot be reached or a capture that failed.
class ScreenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Display {
 public:
  virtual ~Display() = default;
  virtual WindowId DesktopWindow() = 0;
  virtual int ScreenWidth() = 0;  // pixels
  virtual int ScreenHeight() = 0;
  // The top-level window in the foreground (its frame); the desktop when none.
  virtual WindowId ForegroundWindow() = 0;
  // The window's rectangle on the screen, frame included.
  virtual WindowRect WindowRectangle(WindowId window) = 0;
  // The rectangle (relative to the window's top-left corner) as it shows on
  // the screen now.
  virtual Bitmap CaptureWindow(WindowId window, int left, int top, int width, int height) = 0;
  virtual bool KeyDown(Key key) = 0;
};

// The display in use: the X11 display unless a test set another.
Display& CurrentDisplay();
// nullptr goes back to the X11 display.
void SetDisplay(std::unique_ptr<Display> display);

// Saves the picture as a Windows bitmap file, created new (an existing file or
// a link in its place is an error), readable by the owner only.
void SaveBitmapFile(const QImage& picture, const std::string& posix_path);

}  // namespace brev::screen
