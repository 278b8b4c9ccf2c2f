// Paints kept for widgets that draw the same thing again and again (a list's
// "Scanning ..." caption at every page it fills, a button pressed and
// released at every click).
//
// A paint's result depends on the drawing settings and on the pixels it
// draws over. A kept render holds both ends: the device's pixels under the
// widget before the paint and after it. When the widget paints again with
// equal settings over pixels equal to the kept "before", the kept "after"
// is copied in place of the drawing: the same pixels the drawing would give,
// since nothing else goes into it.
//
// Only a paint that covers the whole widget, on a 32-bit image (a backing
// store, a grab) at scale 1 reached by a whole-pixel offset, is kept; every
// other paint is drawn.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <cstdint>
#include <optional>
#include <vector>

class QPainter;
class QWidget;

namespace brev::forms {

// The pixels a widget's paint can change on the painter's device.
class PaintedPixels {
 public:
  // None when the paint cannot be kept (see above).
  static std::optional<PaintedPixels> Of(QPainter& painter, const QWidget& widget);

  QImage Copy() const { return device_->copy(area_); }
  bool Hold(const QImage& pixels) const;
  // Puts `pixels` (a Copy) back in place.
  void Put(QPainter& painter, const QImage& pixels) const;

 private:
  PaintedPixels(const QImage& device, QRect area, QPoint widget_origin)
      : device_(&device), area_(area), widget_origin_(widget_origin) {}

  const QImage* device_;
  QRect area_;           // on the device
  QPoint widget_origin_;  // the widget's (0, 0) on the device
};

// `Settings`: all that the widget's drawing reads besides the pixels under
// it, compared with ==.
template <typename Settings>
class KeptRenders {
 public:
  // Paints by `draw`, or copies a kept render of it.
  template <typename Draw>
  void Paint(QPainter& painter, const QWidget& widget, const Settings& settings, Draw&& draw) {
    const std::optional<PaintedPixels> pixels = PaintedPixels::Of(painter, widget);
    if (!pixels) {
      draw();
      return;
    }
    for (Entry& entry : entries_)
      if (entry.settings == settings && pixels->Hold(entry.before)) {
        pixels->Put(painter, entry.after);
        entry.last_used = ++uses_;
        ++kept_;
        return;
      }
    QImage before = pixels->Copy();
    draw();
    Keep({settings, std::move(before), pixels->Copy(), ++uses_});
    ++made_;
  }

  // Paints copied from kept renders, and paints drawn and kept.
  long long Kept() const { return kept_; }
  long long Made() const { return made_; }

 private:
  struct Entry {
    Settings settings;
    QImage before, after;
    uint64_t last_used;
  };
  static constexpr size_t kRendersKept = 4;

  // The render used least recently gives way: a caption shown between
  // others stays while the others come and go.
  void Keep(Entry entry) {
    if (entries_.size() < kRendersKept) {
      entries_.push_back(std::move(entry));
      return;
    }
    Entry* oldest = &entries_.front();
    for (Entry& e : entries_)
      if (e.last_used < oldest->last_used) oldest = &e;
    *oldest = std::move(entry);
  }

  std::vector<Entry> entries_;
  uint64_t uses_ = 0;
  long long kept_ = 0;
  long long made_ = 0;
};

}  // namespace brev::forms
