// A SANE back end for tests, "brevstall": one device, "brevstall:0", whose
// feeder holds one small grey page. After handing it over the device never
// returns from the call named in brevstall.conf of the SANE configuration
// folder, as a jammed device does: "stall read" the next page's sane_read,
// "stall close" sane_close. With no such line it behaves. It is loaded by SANE's dll back end from
// LD_LIBRARY_PATH under the name libsane-brevstall.so.1.
#include <sane/sane.h>
#include <sane/saneopts.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr SANE_Int kWidth = 16, kLines = 4;

enum class Stall { kNone, kRead, kClose };

struct Device {
  Stall stall = Stall::kNone;
  int pages_started = 0;
  SANE_Int bytes_left = 0;
};

Device the_device;

Stall ConfiguredStall() {
  const char* folder = std::getenv("SANE_CONFIG_DIR");
  std::ifstream in(std::string(folder ? folder : ".") + "/brevstall.conf");
  std::string line;
  Stall stall = Stall::kNone;
  while (std::getline(in, line)) {
    if (line == "stall read") stall = Stall::kRead;
    if (line == "stall close") stall = Stall::kClose;
  }
  return stall;
}

[[noreturn]] void NeverReturn() {
  for (;;) pause();
}

// SANE's dll back end names it "brevstall:0" to the program.
const SANE_Device kDevice{"0", "Brevwin", "stalling stand-in", "flatbed scanner"};
const SANE_Device* kDevices[] = {&kDevice, nullptr};

const SANE_Option_Descriptor kOptionCount{SANE_NAME_NUM_OPTIONS, SANE_TITLE_NUM_OPTIONS, SANE_DESC_NUM_OPTIONS,
                                          SANE_TYPE_INT, SANE_UNIT_NONE, sizeof(SANE_Word), SANE_CAP_SOFT_DETECT,
                                          SANE_CONSTRAINT_NONE, {nullptr}};

}  // namespace

extern "C" {

SANE_Status sane_brevstall_init(SANE_Int* version, SANE_Auth_Callback) {
  if (version) *version = SANE_VERSION_CODE(1, 0, 0);
  return SANE_STATUS_GOOD;
}

void sane_brevstall_exit() {}

SANE_Status sane_brevstall_get_devices(const SANE_Device*** list, SANE_Bool) {
  *list = kDevices;
  return SANE_STATUS_GOOD;
}

SANE_Status sane_brevstall_open(SANE_String_Const name, SANE_Handle* handle) {
  if (name[0] != '\0' && std::strcmp(name, kDevice.name) != 0) return SANE_STATUS_INVAL;
  the_device = Device{ConfiguredStall()};
  *handle = &the_device;
  return SANE_STATUS_GOOD;
}

void sane_brevstall_close(SANE_Handle) {
  if (the_device.stall == Stall::kClose) NeverReturn();
}

const SANE_Option_Descriptor* sane_brevstall_get_option_descriptor(SANE_Handle, SANE_Int option) {
  return option == 0 ? &kOptionCount : nullptr;
}

SANE_Status sane_brevstall_control_option(SANE_Handle, SANE_Int option, SANE_Action action, void* value,
                                          SANE_Int* info) {
  if (info) *info = 0;
  if (option != 0 || action != SANE_ACTION_GET_VALUE) return SANE_STATUS_INVAL;
  *static_cast<SANE_Word*>(value) = 1;
  return SANE_STATUS_GOOD;
}

SANE_Status sane_brevstall_get_parameters(SANE_Handle, SANE_Parameters* parameters) {
  *parameters = SANE_Parameters{SANE_FRAME_GRAY, SANE_TRUE, kWidth, kWidth, kLines, 8};
  return SANE_STATUS_GOOD;
}

SANE_Status sane_brevstall_start(SANE_Handle) {
  if (++the_device.pages_started > 1 && the_device.stall != Stall::kRead) return SANE_STATUS_NO_DOCS;
  the_device.bytes_left = kWidth * kLines;
  return SANE_STATUS_GOOD;
}

SANE_Status sane_brevstall_read(SANE_Handle, SANE_Byte* data, SANE_Int max_length, SANE_Int* length) {
  if (the_device.stall == Stall::kRead && the_device.pages_started > 1) NeverReturn();
  *length = 0;
  if (the_device.bytes_left == 0) return SANE_STATUS_EOF;
  *length = the_device.bytes_left < max_length ? the_device.bytes_left : max_length;
  std::memset(data, 0x80, static_cast<size_t>(*length));
  the_device.bytes_left -= *length;
  return SANE_STATUS_GOOD;
}

void sane_brevstall_cancel(SANE_Handle) {}

SANE_Status sane_brevstall_set_io_mode(SANE_Handle, SANE_Bool) { return SANE_STATUS_UNSUPPORTED; }

SANE_Status sane_brevstall_get_select_fd(SANE_Handle, SANE_Int*) { return SANE_STATUS_UNSUPPORTED; }

}  // extern "C"
