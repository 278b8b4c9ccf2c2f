// The program's scanner over SANE: SANE's devices are the sources; an
// acquisition scans one page, or with the feeder every page it holds, and
// delivers them with SANE's status as the error code of a failure.
#include <sane/sane.h>
#include <sane/saneopts.h>

#include <QImage>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "scanner/scanner.h"

namespace brev::scanner {

namespace {

constexpr int kMostPages = 1000;  // a feeder that never runs empty stops here

// One frame of the device as a picture: 8-bit grey or colour, or line art.
// The scan has been started; SANE_STATUS_GOOD or the failure's status.
SANE_Status ReadPage(SANE_Handle device, imaging::Picture& page) {
  SANE_Parameters parameters;
  if (sane_get_parameters(device, &parameters) != SANE_STATUS_GOOD || parameters.pixels_per_line <= 0)
    return SANE_STATUS_INVAL;
  std::vector<unsigned char> bytes;
  std::vector<unsigned char> chunk(64 * 1024);
  for (;;) {
    SANE_Int got = 0;
    const SANE_Status status = sane_read(device, chunk.data(), static_cast<SANE_Int>(chunk.size()), &got);
    if (status == SANE_STATUS_EOF) break;
    if (status != SANE_STATUS_GOOD) return status;
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
  }
  const int width = parameters.pixels_per_line;
  const int line_bytes = parameters.bytes_per_line;
  const int lines = line_bytes > 0 ? static_cast<int>(bytes.size() / static_cast<size_t>(line_bytes)) : 0;
  if (lines <= 0) return SANE_STATUS_INVAL;
  const bool colour = parameters.format == SANE_FRAME_RGB;
  if (!colour && parameters.format != SANE_FRAME_GRAY) return SANE_STATUS_UNSUPPORTED;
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
        return SANE_STATUS_UNSUPPORTED;
      }
      image.setPixel(x, y, pixel);
    }
  }
  page.image = image;
  return SANE_STATUS_GOOD;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The device's option of that name that can be set, or -1.
SANE_Int FindOption(SANE_Handle device, const char* name, const SANE_Option_Descriptor** found) {
  for (SANE_Int number = 1;; ++number) {
    const SANE_Option_Descriptor* option = sane_get_option_descriptor(device, number);
    if (!option) return -1;
    if (option->name && std::strcmp(option->name, name) == 0 && SANE_OPTION_IS_SETTABLE(option->cap) &&
        SANE_OPTION_IS_ACTIVE(option->cap)) {
      *found = option;
      return number;
    }
  }
}

// Sets a number option (whole or fixed-point), kept inside its range.
void SetNumberOption(SANE_Handle device, const char* name, int value) {
  const SANE_Option_Descriptor* option = nullptr;
  const SANE_Int number = FindOption(device, name, &option);
  if (number < 0 || option->size != static_cast<SANE_Int>(sizeof(SANE_Word))) return;
  SANE_Word word = option->type == SANE_TYPE_FIXED ? SANE_FIX(value) : value;
  if (option->type != SANE_TYPE_FIXED && option->type != SANE_TYPE_INT) return;
  if (option->constraint_type == SANE_CONSTRAINT_RANGE)
    word = std::clamp(word, option->constraint.range->min, option->constraint.range->max);
  sane_control_option(device, number, SANE_ACTION_SET_VALUE, &word, nullptr);
}

// Chooses the device's document feeder as its source, where it lists one.
void ChooseFeeder(SANE_Handle device) {
  const SANE_Option_Descriptor* option = nullptr;
  const SANE_Int number = FindOption(device, SANE_NAME_SCAN_SOURCE, &option);
  if (number < 0 || option->type != SANE_TYPE_STRING || option->constraint_type != SANE_CONSTRAINT_STRING_LIST)
    return;
  for (const SANE_String_Const* entry = option->constraint.string_list; *entry; ++entry) {
    const std::string name = Lower(*entry);
    if (name.find("feeder") != std::string::npos || name.find("adf") != std::string::npos) {
      std::vector<char> value(std::max<size_t>(static_cast<size_t>(option->size), std::strlen(*entry) + 1));
      std::strcpy(value.data(), *entry);
      sane_control_option(device, number, SANE_ACTION_SET_VALUE, value.data(), nullptr);
      return;
    }
  }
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
    SANE_Handle device = nullptr;
    const SANE_Status opened = source_.empty() ? SANE_STATUS_INVAL : sane_open(source_.c_str(), &device);
    if (opened != SANE_STATUS_GOOD) {
      error_text_ = source_.empty() ? "No scanner source is selected" : sane_strstatus(opened);
      events.push_back({kAcquisitionEnded, kNoSource, {}});
    } else {
      events.push_back({kAcquisitionEnded, ScanPages(device, events), {}});
      sane_close(device);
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

  // Applies the settings, then scans: one page, or with the feeder every page
  // until it is empty. A page that fails gets the status as its error; the
  // answer is the end's error code (0 also when the user cancelled).
  int ScanPages(SANE_Handle device, std::vector<ScanEvent>& events) {
    SetNumberOption(device, SANE_NAME_SCAN_RESOLUTION, Setting(kSettingResolution));
    SetNumberOption(device, SANE_NAME_THRESHOLD, Setting(kSettingThreshold));
    const bool feeder = Setting(kSettingUseFeeder) != 0;
    if (feeder) ChooseFeeder(device);
    const bool all_pages = feeder && Setting(kSettingAllPages) != 0;
    for (int pages = 0; pages < kMostPages; ++pages) {
      SANE_Status status = sane_start(device);
      ScanEvent page{kPageReady, 0, {}};
      if (status == SANE_STATUS_GOOD) status = ReadPage(device, page.page);
      sane_cancel(device);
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
      if (!all_pages) return 0;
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
