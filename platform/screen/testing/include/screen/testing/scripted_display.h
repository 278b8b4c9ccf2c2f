// A display for tests: a screen image, a foreground window given as a
// rectangle of it, and the key states the polls see in turn (the last one
// stays). Every call is counted.
#pragma once

#include <deque>
#include <set>

#include "screen/display.h"

namespace brev::screen::testing {

class ScriptedDisplay : public Display {
 public:
  static constexpr WindowId kDesktop = 1, kForeground = 2;

  QImage screen;
  WindowRect foreground;
  std::vector<QRgb> palette;
  std::deque<std::set<Key>> key_polls;  // one entry per poll
  bool fail_capture = false;
  int captures = 0, polls = 0;

  // Installs a new scripted display and returns it.
  static ScriptedDisplay& Install() {
    auto display = std::make_unique<ScriptedDisplay>();
    ScriptedDisplay& installed = *display;
    SetDisplay(std::move(display));
    return installed;
  }

  WindowId DesktopWindow() override { return kDesktop; }
  int ScreenWidth() override { return screen.width(); }
  int ScreenHeight() override { return screen.height(); }
  WindowId ForegroundWindow() override { return kForeground; }
  WindowRect WindowRectangle(WindowId window) override {
    return window == kForeground ? foreground : WindowRect{0, 0, screen.width(), screen.height()};
  }
  Bitmap CaptureWindow(WindowId window, int left, int top, int width, int height) override {
    ++captures;
    if (fail_capture) throw ScreenError("The screen could not be read.");
    const WindowRect origin = WindowRectangle(window);
    return {screen.copy(origin.left + left, origin.top + top, width, height), palette};
  }
  bool KeyDown(Key key) override {
    ++polls;
    if (key_polls.empty()) return false;
    const bool down = key_polls.front().contains(key);
    // Esc is asked first; the poll is over once F12 was asked.
    if (key == Key::F12 && key_polls.size() > 1) key_polls.pop_front();
    return down;
  }
};

}  // namespace brev::screen::testing
