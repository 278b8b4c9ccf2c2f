#include "kept_renders.h"

#include <QPaintEngine>
#include <QPainter>
#include <QWidget>
#include <cmath>
#include <cstring>

namespace brev::forms {

std::optional<PaintedPixels> PaintedPixels::Of(QPainter& painter, const QWidget& widget) {
  QPaintEngine* engine = painter.paintEngine();
  if (engine == nullptr || engine->type() != QPaintEngine::Raster) return std::nullopt;
  QPaintDevice* target = engine->paintDevice();
  if (target == nullptr || target->devType() != QInternal::Image) return std::nullopt;
  const QImage& device = *static_cast<const QImage*>(target);
  if (device.devicePixelRatio() != 1.0) return std::nullopt;
  if (device.format() != QImage::Format_RGB32 && device.format() != QImage::Format_ARGB32_Premultiplied)
    return std::nullopt;
  // The painter is fresh: nothing but the widget's offset on the device.
  const QTransform& to_device = painter.deviceTransform();
  if (to_device.type() > QTransform::TxTranslate || painter.hasClipping() || painter.opacity() != 1.0 ||
      painter.compositionMode() != QPainter::CompositionMode_SourceOver)
    return std::nullopt;
  const qreal dx = to_device.dx(), dy = to_device.dy();
  if (dx != std::floor(dx) || dy != std::floor(dy)) return std::nullopt;
  const QPoint origin(static_cast<int>(dx), static_cast<int>(dy));
  const QRect area = widget.rect().translated(origin) & device.rect();
  if (area.isEmpty()) return std::nullopt;
  // The paint reaches every pixel of the area: a paint of a part leaves the
  // rest as it was, which the kept render does not.
  const QRegion reached = engine->systemClip();
  if (!reached.isEmpty() && !QRegion(area).subtracted(reached).isEmpty()) return std::nullopt;
  return PaintedPixels(device, area, origin);
}

bool PaintedPixels::Hold(const QImage& pixels) const {
  if (pixels.size() != area_.size() || pixels.format() != device_->format()) return false;
  const size_t row_bytes = static_cast<size_t>(area_.width()) * 4;
  for (int y = 0; y < area_.height(); ++y) {
    const uchar* now = device_->constScanLine(area_.top() + y) + static_cast<size_t>(area_.left()) * 4;
    if (std::memcmp(now, pixels.constScanLine(y), row_bytes) != 0) return false;
  }
  return true;
}

void PaintedPixels::Put(QPainter& painter, const QImage& pixels) const {
  // Copied, not blended: the kept pixels replace those there.
  painter.save();
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(area_.topLeft() - widget_origin_, pixels);
  painter.restore();
}

}  // namespace brev::forms
