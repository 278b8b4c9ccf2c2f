// The program's scanner over SANE: SANE's devices are the sources; an
// acquisition scans one page, or with the feeder every page it holds, and
// delivers them with SANE's status as the error code of a failure.
#include <sane/sane.h>

#include <QImage>

#include <algorithm>
#include <vector>

#include "profile/profile.h"
#include "sane_scan_process.h"
#include "scanner/scanner.h"

namespace brev::scanner {

namespace {

// BREVWIN.INI [SCANNER] DeviceWait: the seconds a device may keep silent
// before the scan gives up on it (at most an hour).
std::chrono::seconds DeviceWait() {
  constexpr int kLongest = 3600;
  const auto seconds = static_cast<int>(
      GetPrivateProfileInt("SCANNER", "DeviceWait", static_cast<int>(kDefaultDeviceWait.count()), "BREVWIN.INI"));
  if (seconds <= 0) return kDefaultDeviceWait;
  return std::chrono::seconds(std::min(seconds, kLongest));
}

// A frame as a picture: 8-bit grey or colour, or line art.
SANE_Status ToPicture(const RawPage& frame, imaging::Picture& page) {
  const SANE_Parameters& parameters = frame.parameters;
  const int width = parameters.pixels_per_line;
  const int line_bytes = parameters.bytes_per_line;
  const int lines = line_bytes > 0 ? static_cast<int>(frame.bytes.size() / static_cast<size_t>(line_bytes)) : 0;
  if (width <= 0 || lines <= 0) return SANE_STATUS_INVAL;
  const bool colour = parameters.format == SANE_FRAME_RGB;
  if (!colour && parameters.format != SANE_FRAME_GRAY) return SANE_STATUS_UNSUPPORTED;
  QImage image(width, lines, QImage::Format_RGB32);
  for (int y = 0; y < lines; ++y) {
    const unsigned char* line = frame.bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(line_bytes);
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
        return SANE_STATUS_UNSUPPORTED;
      }
      image.setPixel(x, y, pixel);
    }
  }
  page.image = image;
  return SANE_STATUS_GOOD;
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
  bool SourceAvailable() const override { return !Devices().empty(); }
  void SelectSource() override {
    const std::vector<std::string> devices = Devices();
    if (devices.empty()) return;
    const int chosen = devices.size() > 1 && choose_source ? choose_source(devices) : 0;
    if (chosen >= 0 && chosen < static_cast<int>(devices.size())) source_ = devices[static_cast<size_t>(chosen)];
  }
  std::string ErrorText() const override { return error_text_; }
  void Acquire(bool) override {
    std::vector<ScanEvent> events;
    error_text_.clear();
    if (source_.empty()) {
      error_text_ = "No scanner source is selected";
      events.push_back({kAcquisitionEnded, kNoSource, {}});
    } else {
      const ScanOutcome outcome = ScanInChildProcess(Request());
      if (outcome.opened != SANE_STATUS_GOOD) {
        error_text_ = sane_strstatus(outcome.opened);
        events.push_back({kAcquisitionEnded, kNoSource, {}});
      } else {
        events.push_back({kAcquisitionEnded, PagesToEvents(outcome.pages, events), {}});
      }
    }
    DeliverEvents(*this, std::move(events));
  }

 private:
  std::vector<std::string> Devices() const {
    std::vector<std::string> names;
    const SANE_Device** devices = nullptr;
    if (!ready_ || sane_get_devices(&devices, SANE_TRUE) != SANE_STATUS_GOOD || !devices) return names;
    for (int i = 0; devices[i]; ++i) names.emplace_back(devices[i]->name);
    return names;
  }

  ScanRequest Request() const {
    ScanRequest request;
    request.device = source_;
    request.resolution = Setting(kSettingResolution);
    request.threshold = Setting(kSettingThreshold);
    request.feeder = Setting(kSettingUseFeeder) != 0;
    request.all_pages = request.feeder && Setting(kSettingAllPages) != 0;
    request.device_wait = DeviceWait();
    return request;
  }

  // One event per page; a page that fails gets the status as its error. The
  // answer is the end's error code (0 also when the user cancelled).
  int PagesToEvents(const std::vector<RawPage>& frames, std::vector<ScanEvent>& events) {
    for (size_t pages = 0; pages < frames.size(); ++pages) {
      ScanEvent page{kPageReady, 0, {}};
      SANE_Status status = frames[pages].status;
      if (status == SANE_STATUS_GOOD) status = ToPicture(frames[pages], page.page);
      // The feeder running empty after a page ends the scan normally.
      if (status == SANE_STATUS_NO_DOCS && pages > 0) return 0;
      if (status == SANE_STATUS_CANCELLED) return 0;
      if (status != SANE_STATUS_GOOD) {
        error_text_ = sane_strstatus(status);
        page.error = status;
        events.push_back(std::move(page));
        return status;
      }
      events.push_back(std::move(page));
    }
    return 0;
  }

  bool ready_ = false;
  std::string source_;
  std::string error_text_;
};

}  // namespace

std::unique_ptr<Scanner> MakeSaneScanner() { return std::make_unique<SaneScanner>(); }

}  // namespace brev::scanner
