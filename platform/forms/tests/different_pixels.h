// Pixel comparison for the tests that hold the forms' own drawing against Qt's.
#pragma once

#include <QImage>

namespace brev::forms {

// The number of pixels that differ; -1 when the images differ in size.
inline int DifferentPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return -1;
  int different = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) different += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
  return different;
}

}  // namespace brev::forms
