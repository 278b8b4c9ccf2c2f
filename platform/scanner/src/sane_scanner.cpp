// The program's scanner over SANE: the first device SANE lists is the
// source; an acquisition scans one page (a flatbed's) and delivers it.
#include <sane/sane.h>

#include <QImage>

#include <cstring>
#include <vector>

#include "scanner/scanner.h"

namespace brev::scanner {

namespace {

constexpr int kScanFailed = 2;  // error code: the device failed the scan

// One frame of the device as a picture: 8-bit grey or colour, or line art.
bool ReadPage(SANE_Handle device, imaging::Picture& page) {
  if (sane_start(device) != SANE_STATUS_GOOD) return false;
  SANE_Parameters parameters;
  if (sane_get_parameters(device, &parameters) != SANE_STATUS_GOOD || parameters.pixels_per_line <= 0) {
    sane_cancel(device);
    return false;
  }
  std::vector<unsigned char> bytes;
  std::vector<unsigned char> chunk(64 * 1024);
  for (;;) {
    SANE_Int got = 0;
    const SANE_Status status = sane_read(device, chunk.data(), static_cast<SANE_Int>(chunk.size()), &got);
    if (status == SANE_STATUS_EOF) break;
    if (status != SANE_STATUS_GOOD) {
      sane_cancel(device);
      return false;
    }
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
  }
  sane_cancel(device);
  const int width = parameters.pixels_per_line;
  const int line_bytes = parameters.bytes_per_line;
  const int lines = line_bytes > 0 ? static_cast<int>(bytes.size() / static_cast<size_t>(line_bytes)) : 0;
  if (lines <= 0) return false;
  const bool colour = parameters.format == SANE_FRAME_RGB;
  if (!colour && parameters.format != SANE_FRAME_GRAY) return false;
  QImage image(width, lines, QImage::Format_RGB32);
  for (int y = 0; y < lines; ++y) {
    const unsigned char* line = bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(line_bytes);
    for (int x = 0; x < width; ++x) {
      QRgb pixel;
      if (parameters.depth == 1) {
        const bool black = (line[x / 8] >> (7 - x % 8)) & 1;  // SANE line art: 1 is black
        pixel = black ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
      } else if (parameters.depth == 8 && colour) {
        pixel = qRgb(line[3 * x], line[3 * x + 1], line[3 * x + 2]);
      } else if (parameters.depth == 8) {
        pixel = qRgb(line[x], line[x], line[x]);
      } else {
        return false;
      }
      image.setPixel(x, y, pixel);
    }
  }
  page.image = image;
  return true;
}

class SaneScanner : public Scanner {
 public:
  SaneScanner() {
    SANE_Int version = 0;
    ready_ = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
  }
  ~SaneScanner() override {
    if (ready_) sane_exit();
  }
  std::string SourceName(int index) const override { return index == 0 ? source_ : ""; }
  void SelectSource() override {
    const SANE_Device** devices = nullptr;
    source_.clear();
    if (ready_ && sane_get_devices(&devices, SANE_TRUE) == SANE_STATUS_GOOD && devices && devices[0]) {
      source_ = devices[0]->name;
    }
  }
  void Acquire(bool) override {
    std::vector<ScanEvent> events;
    SANE_Handle device = nullptr;
    if (source_.empty() || sane_open(source_.c_str(), &device) != SANE_STATUS_GOOD) {
      events.push_back({kAcquisitionEnded, kNoSource, {}});
    } else {
      ScanEvent page{kPageReady, 0, {}};
      if (!ReadPage(device, page.page)) page.error = kScanFailed;
      events.push_back(std::move(page));
      events.push_back({kAcquisitionEnded, 0, {}});
      sane_close(device);
    }
    DeliverEvents(*this, std::move(events));
  }

 private:
  bool ready_ = false;
  std::string source_;
};

}  // namespace

std::unique_ptr<Scanner> MakeSaneScanner() { return std::make_unique<SaneScanner>(); }

}  // namespace brev::scanner
