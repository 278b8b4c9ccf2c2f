// Image numbers. The counter is read, raised, the next block's folder made
// and the counter written while "ids" is held exclusively, so two drawers
// never hand out one number nor both make one folder.
#include "attachments/image_numbers.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <thread>

#include "attachments/component_files.h"
#include "attachments/viewer_files.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "forms/run_time_error.h"
#include "forms/ui_services.h"
#include "recordio/recordio.h"

namespace brev::attachments {

namespace {

std::string ZeroPadded(long value, int width) {
  char text[24];
  std::snprintf(text, sizeof text, "%0*ld", width, value);
  return text;
}

void SelectImageFolder() { core::db_io_setDirectory(core::MainConnection, core::ImageDir, core::DbPrefix); }
void SelectDataFolder() { core::db_io_setDirectory(core::MainConnection, core::DatabaseDir, core::DbPrefix); }

// Opens "ids" exclusively, waiting with a growing pause while another
// drawer holds it; the last status is left in db_io_erc.
bool OpenCounter(DamControlBlock& block, std::chrono::milliseconds wait) {
  // The image folder in the record layer's own (store-relative) form.
  std::string folder = core::ImageDir;
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  const auto give_up = std::chrono::steady_clock::now() + wait;
  std::chrono::milliseconds pause{10};
  for (;;) {
    core::db_io_dam_open_excl(block, folder, "ids");
    if (core::db_io_erc == 0) return true;
    if (core::db_io_erc == IO_NO_DIRECTORY) {
      core::ShowMessage(" Image directory does not exist ", forms::vbCritical, "");
      return false;
    }
    if (core::db_io_erc != IO_HELD_ELSEWHERE && core::db_io_erc != core::kHeldElsewhere) return false;
    // The last pause is cut to the limit so the counter is tried once more
    // at the limit itself rather than given up a whole pause early.
    const auto now = std::chrono::steady_clock::now();
    if (now >= give_up) return false;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, give_up - now));
    pause = std::min(pause * 2, std::chrono::milliseconds{250});
  }
}

}  // namespace

bool NextImageNumber(int32_t& number, int16_t& error_code, std::chrono::milliseconds wait) {
  bool result = false;
  error_code = 0;
  DamControlBlock block{};
  block.handle = core::MainConnection;
  bool opened = false;
  SelectImageFolder();
  if (core::db_io_erc == 0) {
    opened = OpenCounter(block, wait);
    if (opened) [&] {
      std::string read;
      int16_t length = 8;
      core::db_io_dam_read(block, read, 0, length);
      if (core::db_io_erc != 0) return;
      int32_t next = 0;
      std::string text;
      if (length == 0) {
        text = std::string("00000000") + '\r';
      } else {
        // Anything but 8 digits is refused: restarting at 1 would hand out
        // numbers whose files are in the store already.
        if (length != 8 || !std::all_of(read.begin(), read.end(), [](unsigned char c) { return std::isdigit(c); })) {
          core::db_io_erc = forms::kErrTypeMismatch;
          return;
        }
        next = std::stoi(read) + 1;
        text = ZeroPadded(next, 8);
      }
      if (next % kNumbersPerFolder == 0) {
        SelectImageFolder();
        if (core::db_io_erc == 0) core::db_io_mkdir(core::MainConnection, ZeroPadded(next / kNumbersPerFolder + 1, 8));
        if (core::db_io_erc != 0) return;
      }
      core::db_io_dam_write(block, text, 0, static_cast<int16_t>(text.size()));
      if (core::db_io_erc != 0) return;
      number = next;
      result = true;
    }();
  }
  error_code = core::db_io_erc;
  core::db_io_erc = 0;
  if (opened) {
    core::db_io_dam_close(block);
    if (core::db_io_erc != 0) {
      result = false;
      if (error_code == 0) error_code = core::db_io_erc;
    }
  }
  SelectDataFolder();
  core::db_io_erc = 0;
  return result;
}

void FormatImageFileName(int32_t number, int16_t sequence, const std::string& path, std::string& name) {
  std::string extension;
  GetFileExtension(path, extension);
  name = ZeroPadded(number / kNumbersPerFolder + 1, 8) + "\\" + ZeroPadded(number % kNumbersPerFolder + 1, 4) +
         ZeroPadded(sequence, 4) + "." + extension;
}

bool GenerateImageFileName(int16_t sequence, const std::string& local_copy, std::string& name) {
  int32_t number = 0;
  int16_t code = 0;
  if (!NextImageNumber(number, code, kImageNumberWait)) {
    core::ShowMessage("Can't generate image number (PIDS) - access denied(" + std::to_string(code) + ")",
                      forms::vbCritical, "");
    return false;
  }
  FormatImageFileName(number, sequence, local_copy, name);
  return true;
}

}  // namespace brev::attachments
