/*
 * Reads and writes picture files. The first four bytes, not the extension, decide whether libtiff
 * or Qt's readers take a file. Both ways give an RGB32 image with its resolution in dots per inch,
 * and fill the caller's Picture only after decoding succeeded, so a failed read leaves it as it
 * was. Writing makes TIFF pages only.
 */
#include "imaging/image_files.h"

#include <fcntl.h>
#include <tiffio.h>
#include <unistd.h>

#include <QImageReader>

#include <memory>
#include <vector>

namespace brev::imaging {

namespace {

// Closes the file on every return path; TIFFClose also closes the descriptor that TIFFFdOpen was
// given.
struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffFile = std::unique_ptr<TIFF, TiffCloser>;

// libtiff reports through handlers; a bad file is answered by the return
// values, never on stderr.
void Silence() {
  // The static runs this once. The handlers are process-wide, so other users of libtiff in the
  // process fall silent too.
  static const bool silenced = [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    return true;
  }();
  (void)silenced;
}

bool IsTiff(const std::string& file) {
  const int in = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  unsigned char head[4] = {};
  const ssize_t got = read(in, head, sizeof head);
  close(in);
  // Both byte orders are accepted: II stores 42 low byte first, MM high byte first. A file shorter
  // than four bytes fails on the count.
  return got == 4 && ((head[0] == 'I' && head[1] == 'I' && head[2] == 42 && head[3] == 0) ||
                      (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && head[3] == 42));
}

bool ReadTiffPage(const std::string& file, Picture& picture, int page) {
  Silence();
  TiffFile tiff(TIFFOpen(file.c_str(), "r"));
  if (!tiff || !TIFFSetDirectory(tiff.get(), static_cast<tdir_t>(page))) return false;
  uint32_t width = 0, height = 0;
  TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
  // Missing tags leave a side at 0. The upper limit comes before the buffer is sized, which at
  // 30000 by 30000 already takes 3.6 billion bytes.
  if (width == 0 || height == 0 || width > 30000 || height > 30000) return false;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  // libtiff turns the page's own colour layout into 8-bit RGBA words. The top-left orientation
  // makes row 0 the top one, as in QImage; the plain call would start at the bottom.
  if (!TIFFReadRGBAImageOriented(tiff.get(), width, height, pixels.data(), ORIENTATION_TOPLEFT, 0)) return false;
  QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
  for (uint32_t y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
      // libtiff packs red in the lowest byte and QRgb has blue there, so copying whole words would
      // swap the two.
      line[x] = qRgba(TIFFGetR(p), TIFFGetG(p), TIFFGetB(p), TIFFGetA(p));
    }
  }
  float x_res = 0, y_res = 0;
  uint16_t unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_RESOLUTIONUNIT, &unit);
  TIFFGetField(tiff.get(), TIFFTAG_XRESOLUTION, &x_res);
  TIFFGetField(tiff.get(), TIFFTAG_YRESOLUTION, &y_res);
  // 118.11 dots per centimetre times 2.54 are about 300 per inch. Without a unit the factor 0
  // makes the resolution unknown.
  const double per_inch = unit == RESUNIT_CENTIMETER ? 2.54 : unit == RESUNIT_NONE ? 0 : 1;
  picture.image = image.convertToFormat(QImage::Format_RGB32);
  picture.x_dpi = x_res * per_inch;
  picture.y_dpi = y_res * per_inch;
  return true;
}

}  // namespace

bool IsPictureFile(const std::string& file) {
  return IsTiff(file) || !QImageReader::imageFormat(QString::fromStdString(file)).isEmpty();
}

bool ReadPicture(const std::string& file, Picture& picture, int page) {
  if (file.empty()) return false;
  if (IsTiff(file)) return ReadTiffPage(file, picture, page);
  // Only page 0 exists for formats read through Qt.
  if (page != 0) return false;
  QImageReader reader(QString::fromStdString(file));
  QImage image = reader.read();
  if (image.isNull()) return false;
  picture.image = image.convertToFormat(QImage::Format_RGB32);
  // QImage counts dots per metre: 11811 times 0.0254 is about 300 per inch.
  picture.x_dpi = image.dotsPerMeterX() * 0.0254;
  picture.y_dpi = image.dotsPerMeterY() * 0.0254;
  return true;
}

int PageCount(const std::string& file) {
  if (IsTiff(file)) {
    Silence();
    TiffFile tiff(TIFFOpen(file.c_str(), "r"));
    return tiff ? static_cast<int>(TIFFNumberOfDirectories(tiff.get())) : 0;
  }
  // The picture is decoded in full, so a damaged one counts 0 pages even where IsPictureFile knows
  // its format.
  Picture ignored;
  return ReadPicture(file, ignored) ? 1 : 0;
}

bool WriteTiffPage(const std::string& file, const Picture& picture, bool append) {
  if (picture.image.isNull()) return false;
  Silence();
  // Image folders may be shared by a group of users: the page goes into the
  // file named, never through a link that stands in its place.
  const int fd = open(file.c_str(), O_RDWR | O_CREAT | (append ? 0 : O_TRUNC) | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  TiffFile tiff(TIFFFdOpen(fd, file.c_str(), append ? "a" : "w"));
  // libtiff takes over the descriptor only when its open succeeds; otherwise it must be closed
  // here.
  if (!tiff) {
    close(fd);
    return false;
  }
  // RGB888 holds three bytes per pixel in the order red, green, blue, which is the layout the tags
  // below declare.
  const QImage rgb = picture.image.convertToFormat(QImage::Format_RGB888);
  const auto width = static_cast<uint32_t>(rgb.width()), height = static_cast<uint32_t>(rgb.height());
  TIFF* t = tiff.get();
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
  // The strip size is worked out from the width, samples and planar layout, so those tags must be
  // set first.
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
  TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
  // An unknown resolution is left out, and reads back as 0.
  if (picture.x_dpi > 0 && picture.y_dpi > 0) {
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(picture.x_dpi));
    TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(picture.y_dpi));
  }
  for (uint32_t y = 0; y < height; ++y) {
    if (TIFFWriteScanline(t, const_cast<uchar*>(rgb.constScanLine(static_cast<int>(y))), y, 0) < 0) return false;
  }
  // This writes the page's directory, without which its rows belong to no page. The result is
  // checked here because TIFFClose returns none.
  return TIFFWriteDirectory(t) != 0;
}

}  // namespace brev::imaging
