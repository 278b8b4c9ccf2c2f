/*
 * Keeps one picture in its own pixels and shows a scaled copy in a label inside a scroll area.
 * Loading, turning, inverting and taking a picture change picture_ and then call ShowPicture,
 * which builds the label's content from picture_ and zoom_. Zooming thus loses no detail, and
 * SaveImage writes the picture unscaled.
 */
#include "imaging/image_control.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTransform>

#include <cmath>

#include "forms/run_time_error.h"

namespace brev::imaging {

ImageControl::ImageControl(forms::Container& in, std::string name, std::optional<int> index)
    : Control(in, std::move(name), forms::ControlKind::PictureBox, index, new QScrollArea, true),
      area_(static_cast<QScrollArea*>(Widget())),
      view_(new QLabel) {
  view_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The area takes ownership of the label here. As it is not resizable by the area, the label
  // keeps the size ShowPicture gives it, and the scroll bars follow from that.
  area_->setWidget(view_);
  area_->setWidgetResizable(false);
}

void ImageControl::SetFileName(const std::string& file) {
  file_ = file;
  // Cleared before the read, so an unreadable file leaves the control empty and not showing the
  // previous picture; file_ keeps the new name even then.
  picture_ = Picture{};
  error_ = kImageOk;
  if (!file.empty() && !ReadPicture(file, picture_)) error_ = kImageUnreadable;
  ShowPicture();
}

void ImageControl::SetZoom(double percent) {
  if (percent <= 0) return;
  const double kept = zoom_;
  zoom_ = percent;
  if (ShowPicture()) return;
  // A picture too large to draw at this zoom: the control keeps the last.
  zoom_ = kept;
  ShowPicture();
  // Thrown only after the old zoom is back, so a caller that catches it finds Zoom() unchanged.
  throw forms::RunTimeError(7, "Out of memory");
}

void ImageControl::SetScroll(int x, int y) {
  area_->horizontalScrollBar()->setValue(x);
  area_->verticalScrollBar()->setValue(y);
}

void ImageControl::Rotate(QColor fill, int hundredths) {
  if (!HasImage()) {
    error_ = kImageNoImage;
    return;
  }
  const double degrees = hundredths / 100.0;
  QImage turned;
  // Multiples of 90 degrees uncover no corners and need no fill: 9000 hundredths are 90.0 degrees,
  // remainder 0. For -9000 the remainder is -0.0, which also equals 0.
  if (std::fmod(degrees, 90.0) == 0) {
    turned = picture_.image.transformed(QTransform().rotate(degrees));
  } else {
    // The new image is large enough for the turned corners: 100 by 100 pixels at 45 degrees need
    // about 141 by 141.
    const QRect bounds = QTransform().rotate(degrees).mapRect(picture_.image.rect());
    turned = QImage(bounds.size(), QImage::Format_RGB32);
    turned.fill(fill);
    QPainter painter(&turned);
    // The origin moves to the new centre before the turn, and the picture is drawn around it, so
    // both centres meet; turning first would move the origin along the turned axes.
    painter.translate(turned.width() / 2.0, turned.height() / 2.0);
    painter.rotate(degrees);
    painter.drawImage(QPointF(-picture_.image.width() / 2.0, -picture_.image.height() / 2.0), picture_.image);
  }
  // A quarter turn swaps the resolutions with the sides.
  if (std::fmod(std::abs(degrees), 180.0) == 90.0) std::swap(picture_.x_dpi, picture_.y_dpi);
  picture_.image = turned.convertToFormat(QImage::Format_RGB32);
  error_ = kImageOk;
  ShowPicture();
}

void ImageControl::Invert() {
  if (!HasImage()) {
    error_ = kImageNoImage;
    return;
  }
  picture_.image.invertPixels();
  error_ = kImageOk;
  ShowPicture();
}

void ImageControl::SaveImage(const std::string& file) {
  if (!HasImage()) {
    error_ = kImageNoImage;
    return;
  }
  error_ = WriteTiffPage(file, picture_, AppendMode) ? kImageOk : kImageUnwritable;
}

void ImageControl::TakeImage(const Picture& picture) {
  picture_ = picture;
  file_.clear();
  error_ = picture.image.isNull() ? kImageNoImage : kImageOk;
  ShowPicture();
}

bool ImageControl::ShowPicture() {
  if (!HasImage()) {
    view_->clear();
    view_->resize(0, 0);
    return true;
  }
  // Sides beyond what a picture can have fail as an empty scaling would.
  constexpr double kLargestSide = 32767;
  // A side of 2000 at 25 percent gives 500; a side of 10 at 1 percent rounds to 0 and is raised to
  // 1, since an empty size scales to a null image.
  const double width = std::max(1.0, std::round(picture_.image.width() * zoom_ / 100));
  const double height = std::max(1.0, std::round(picture_.image.height() * zoom_ / 100));
  // Tested while still doubles, before the casts to int and before memory is taken: 10000 pixels
  // at 400 percent are 40000 and fail here.
  if (width > kLargestSide || height > kLargestSide) return false;
  const QSize size(static_cast<int>(width), static_cast<int>(height));
  const QImage scaled = picture_.image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (scaled.isNull()) return false;
  view_->setPixmap(QPixmap::fromImage(scaled));
  view_->resize(size);
  return true;
}

}  // namespace brev::imaging
