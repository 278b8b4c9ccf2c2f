/*
 * Runs one acquisition on a SANE device, from opening it to closing it. ScanDevice sets
 * resolution, threshold and, on request, the feeder, then starts and reads page after page,
 * handing each to the caller with its status. The option helpers pass over what a device does not
 * offer, so a missing option does not stop the scan. SANE must have been initialised before
 * ScanDevice is called.
 */
#include "sane_device_scan.h"

#include <sane/saneopts.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace brev::scanner {

namespace {

constexpr int kMostPages = 1000;  // a feeder that never runs empty stops here

// Reads the started frame to its end into `page`.
SANE_Status ReadFrame(SANE_Handle device, RawPage& page, const std::function<void()>& alive) {
  // Asked only after sane_start, because SANE guarantees the parameters as exact only from then
  // on.
  if (sane_get_parameters(device, &page.parameters) != SANE_STATUS_GOOD || page.parameters.pixels_per_line <= 0)
    return SANE_STATUS_INVAL;
  // The image grows by what each read returns, up to 65536 bytes at a time, so the line count,
  // which SANE may report as unknown, is not needed.
  std::vector<unsigned char> chunk(64 * 1024);
  for (;;) {
    SANE_Int got = 0;
    const SANE_Status status = sane_read(device, chunk.data(), static_cast<SANE_Int>(chunk.size()), &got);
    alive();
    // End of file is how a complete frame ends, so it becomes success. After another status the
    // bytes read so far stay in the page.
    if (status == SANE_STATUS_EOF) return SANE_STATUS_GOOD;
    if (status != SANE_STATUS_GOOD) return status;
    page.bytes.insert(page.bytes.end(), chunk.begin(), chunk.begin() + got);
  }
}

std::string Lower(std::string text) {
  // tolower is undefined for negative values, which a plain char above 127 can be; hence the cast
  // to unsigned char.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The device's option of that name that can be set, or -1.
SANE_Int FindOption(SANE_Handle device, const char* name, const SANE_Option_Descriptor** found) {
  // Option 0 holds the number of options, so the search begins at 1 and ends at the first number
  // without a descriptor.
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
  // When nothing was found, option is still null, so the number is tested first. The size test
  // rejects options that hold an array of words, as only a single word is passed.
  if (number < 0 || option->size != static_cast<SANE_Int>(sizeof(SANE_Word))) return;
  SANE_Word word = option->type == SANE_TYPE_FIXED ? SANE_FIX(value) : value;
  if (option->type != SANE_TYPE_FIXED && option->type != SANE_TYPE_INT) return;
  // A fixed-point option states its range in fixed-point too, so the value is converted first: 300
  // becomes 300 * 65536 = 19660800. A request for 1200 on a device that ends at 600 is set to 600.
  if (option->constraint_type == SANE_CONSTRAINT_RANGE)
    word = std::clamp(word, option->constraint.range->min, option->constraint.range->max);
  // The result is ignored: a device that refuses the value scans with its own setting.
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
    // The first matching entry wins, and letter case does not matter: "ADF Duplex" matches through
    // "adf".
    if (name.find("feeder") != std::string::npos || name.find("adf") != std::string::npos) {
      // The buffer has the option's full declared size, since a backend may use that much, and is
      // never shorter than the entry with its terminating zero.
      std::vector<char> value(std::max<size_t>(static_cast<size_t>(option->size), std::strlen(*entry) + 1));
      std::strcpy(value.data(), *entry);
      sane_control_option(device, number, SANE_ACTION_SET_VALUE, value.data(), nullptr);
      return;
    }
  }
}

}  // namespace

SANE_Status ScanDevice(const ScanRequest& request, const std::function<void(const RawPage&)>& deliver,
                       const std::function<void()>& alive, const std::function<void()>& closing) {
  SANE_Handle device = nullptr;
  const SANE_Status opened = sane_open(request.device.c_str(), &device);
  // On this path none of the callbacks has run and there is no device to close.
  if (opened != SANE_STATUS_GOOD) return opened;
  SetNumberOption(device, SANE_NAME_SCAN_RESOLUTION, request.resolution);
  SetNumberOption(device, SANE_NAME_THRESHOLD, request.threshold);
  if (request.feeder) ChooseFeeder(device);
  for (int pages = 0; pages < kMostPages; ++pages) {
    RawPage page;
    page.status = sane_start(device);
    alive();
    if (page.status == SANE_STATUS_GOOD) page.status = ReadFrame(device, page, alive);
    // A failed page is delivered too, with its status; an empty feeder shows up this way as a last
    // page without image data. The function itself returns good once the device was opened.
    deliver(page);
    if (page.status != SANE_STATUS_GOOD || !request.all_pages || pages + 1 == kMostPages) break;
    sane_cancel(device);
  }
  // Called while the device is still open; alive is not called again during the cancel and close
  // that follow.
  closing();
  sane_cancel(device);
  sane_close(device);
  return SANE_STATUS_GOOD;
}

}  // namespace brev::scanner
