// One acquisition on a SANE device, in the calling process: the frames come
// back as SANE delivered them, each handed over before the scan is cancelled.
#pragma once

#include <sane/sane.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace brev::scanner {

// How long a device may keep silent (no call returning) before the scan
// gives up on it; lamps warm up and slow devices scan a page in well under this.
inline constexpr std::chrono::seconds kDefaultDeviceWait{120};

struct ScanRequest {
  std::string device;
  int resolution = 0;
  int threshold = 0;
  bool feeder = false;
  bool all_pages = false;  // with the feeder: until it runs empty
  std::chrono::seconds device_wait = kDefaultDeviceWait;
};

// A frame's status; with SANE_STATUS_GOOD its parameters and bytes.
struct RawPage {
  SANE_Status status = SANE_STATUS_GOOD;
  SANE_Parameters parameters{};
  std::vector<unsigned char> bytes;
};

// Opens the device, applies the request and scans one page, or every page
// the feeder holds, passing each to `deliver`; the scan ends after the first
// page whose status is not SANE_STATUS_GOOD. `alive` is called each time a
// start or read of the device has returned, `closing` once the last page is
// delivered, before the device is let go. Answers sane_open's status.
SANE_Status ScanDevice(const ScanRequest& request, const std::function<void(const RawPage&)>& deliver,
                       const std::function<void()>& alive, const std::function<void()>& closing);

}  // namespace brev::scanner
