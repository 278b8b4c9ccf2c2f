// What the screen of a desktop shows inside a control, read from a picture
// of the whole screen that the program takes itself.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <algorithm>
#include <optional>
#include <string>

#include "desktop_steps.h"

namespace brev::road {

// The luminance (0 black - 255 white) of the darkest pixel inside the
// control, a few pixels in from its edge: its text, for a button or a box;
// nullopt when the control or the picture is missing.
inline std::optional<int> DarkestInside(const Desktop& desktop, const std::string& form, const std::string& control,
                                        const std::string& index = "") {
  const std::optional<ControlInfo> shown = desktop.Control(kSearch, form, control, index);
  const fs::path picture = desktop.work("screen.png");
  if (!shown || desktop.Ask(kSearch, "SCREENSHOT|" + picture.string()) != "1") return std::nullopt;
  const QImage screen(QString::fromStdString(picture.string()));
  constexpr int kInset = 4;
  const Rect& place = shown->rect;
  if (screen.isNull() || place.width <= 2 * kInset || place.height <= 2 * kInset) return std::nullopt;
  int darkest = 255;
  for (int y = place.top + kInset; y < std::min(place.bottom() - kInset, screen.height()); ++y)
    for (int x = place.left + kInset; x < std::min(place.right() - kInset, screen.width()); ++x)
      darkest = std::min(darkest, qGray(screen.pixel(x, y)));
  return darkest;
}

// A disabled button's caption is drawn in the desktop's grey, well lighter
// than an enabled one's beside it.
inline void ExpectDrawnDisabledBeside(const Desktop& desktop, const std::string& form,
                                      const std::pair<std::string, std::string>& disabled,
                                      const std::pair<std::string, std::string>& enabled) {
  const auto off = desktop.Control(kSearch, form, disabled.first, disabled.second);
  const auto on = desktop.Control(kSearch, form, enabled.first, enabled.second);
  ASSERT_TRUE(off && on) << Dump(desktop, kSearch);
  ASSERT_FALSE(off->enabled) << off->text;
  ASSERT_TRUE(on->enabled) << on->text;
  const std::optional<int> grey = DarkestInside(desktop, form, disabled.first, disabled.second);
  const std::optional<int> black = DarkestInside(desktop, form, enabled.first, enabled.second);
  ASSERT_TRUE(grey && black) << "the screen's picture";
  EXPECT_GE(*grey - *black, 80) << off->text << " (disabled) is drawn as dark as " << on->text << ": " << *grey
                                << " against " << *black;
}

}  // namespace brev::road
