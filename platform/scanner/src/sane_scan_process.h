// An acquisition run in a child process. SANE back ends end their reader
// threads by asynchronous cancellation, which can leave a lock of the C
// library held for ever (the process then hangs in its next malloc, dlclose
// or exit); a jammed or failing device is where that happens. The child scans
// and hands every frame over before cancelling, so whatever the back end
// leaves behind dies with the child.
#pragma once

#include <vector>

#include "sane_device_scan.h"

namespace brev::scanner {

struct ScanOutcome {
  SANE_Status opened = SANE_STATUS_GOOD;  // sane_open's status
  std::vector<RawPage> pages;             // the last one ends the scan
};

// Scans as ScanDevice does; a child that dies before the scan has ended, or
// whose device keeps silent longer than the request's device_wait (the child
// is then killed), leaves a last page of SANE_STATUS_IO_ERROR after the pages
// it handed over. Once the last page is in, letting the device go has a
// short wait of its own, after which the child is killed and the scan ends
// with its pages as they came.
ScanOutcome ScanInChildProcess(const ScanRequest& request);

}  // namespace brev::scanner
