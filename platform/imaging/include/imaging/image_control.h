// The image control of the forms: shows one picture (a page of a file, or an
// image handed over by a scanner) at a zoom in a scrolled area, turns and
// inverts it, and saves it as a TIFF page. Every operation leaves ErrCode:
// 0 on success, otherwise one of the codes below.
#pragma once

#include <QColor>

#include <optional>
#include <string>

#include "forms/control.h"
#include "imaging/image_files.h"

class QLabel;
class QScrollArea;

namespace brev::imaging {

inline constexpr int kImageOk = 0;
inline constexpr int kImageUnreadable = 1;  // the file is no picture this control reads
inline constexpr int kImageNoImage = 2;     // nothing is loaded
inline constexpr int kImageUnwritable = 3;  // the target could not be written

class ImageControl : public forms::Control {
 public:
  ImageControl(forms::Container& in, std::string name, std::optional<int> index = std::nullopt);

  // The file shown (a POSIX path); the empty text clears the control.
  void SetFileName(const std::string& file);
  const std::string& FileName() const { return file_; }
  int ErrCode() const { return error_; }

  // Zoom in percent of the picture's pixels; the scroll position in pixels.
  // A zoom the picture cannot be drawn at is RunTimeError 7 (the zoom stays).
  double Zoom() const { return zoom_; }
  void SetZoom(double percent);
  void SetScroll(int x, int y);

  // Turns the picture clockwise by hundredths of a degree; corners a turn
  // uncovers take the fill colour.
  void Rotate(QColor fill, int hundredths);
  void Invert();
  // Saves the picture into a TIFF: the whole file, or with AppendMode its next page.
  void SaveImage(const std::string& file);
  bool AppendMode = false;
  // Takes a picture handed over by a scanner.
  void TakeImage(const Picture& picture);

  bool HasImage() const { return !picture_.image.isNull(); }
  const Picture& CurrentPicture() const { return picture_; }
  int ImageWidth() const { return picture_.image.width(); }
  int ImageHeight() const { return picture_.image.height(); }
  double ImageXRes() const { return picture_.x_dpi; }
  double ImageYRes() const { return picture_.y_dpi; }
  // The horizontal resolution, 0 when unknown.
  double Resolution() const { return picture_.x_dpi; }

 private:
  // False when the picture cannot be drawn at the zoom.
  bool ShowPicture();
  QScrollArea* area_;
  QLabel* view_;
  std::string file_;
  Picture picture_;
  double zoom_ = 100;
  int error_ = kImageOk;
};

}  // namespace brev::imaging
