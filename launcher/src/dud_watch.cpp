/*
 * Watches a counter in the AIMC file and notifies the user when two checks in a row read the same
 * value. ReadDudUser arms the watch by setting DudSwitch, CheckDudModule compares the counter with
 * LastDudCounter, and the check box of the notice disarms it. OpenDudFile works in the standard
 * database and selects the earlier one again before it returns.
 */
#include "launcher/dud_watch.h"

#include <filesystem>

#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/texts.h"
#include "files/files.h"
#include "forms/forms_collection.h"
#include "forms/screen.h"
#include "launcher/launcher_files.h"
#include "launcher/launcher_state.h"
#include "paths/paths.h"

namespace brev::launcher {

// The watch runs only while this is exactly "Y"; cleared, it is off.
std::string DudSwitch;
// The counter from the last check that read a record; a check that fails to read one leaves it
// alone.
int32_t LastDudCounter = 0;

namespace {

constexpr int16_t kNotFound = 4;
constexpr int16_t kNoFile = 12;

// The counter as a number: zero-filled digits; anything else reads as 0.
int32_t CounterValue(const std::string& text) {
  const std::string digits = core::Trim(text);
  // Nine digits at most keep the value within 32 bits, as 999999999 is below 2147483647.
  // "00000042" gives 42 and "12A" gives 0.
  if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  return static_cast<int32_t>(std::stol(digits));
}

}  // namespace

bool IsDudInstalled() {
  std::string folder = ProgramPath;
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  if (!files::IsFile(folder + "OS.DUD")) return false;
  const std::string marker = paths::ToPosix(folder + "OS.DUD");
  return core::SameText(core::Trim(std::filesystem::path(marker).filename().string()), "OS.DUD");
}

// The switch is cleared first, so a failed read of the user record leaves the watch off.
bool ReadDudUser() {
  DudSwitch.clear();
  core::ClearRecordBuffer(kUid);
  core::SetField(core::UID_user_id, SignedOnUserId);
  core::db_io_read(kUid, 0, 0);
  if (core::db_io_erc != 0) return false;
  DudSwitch.assign(1, 'Y');  // (not = "Y": GCC 12 warns falsely about that copy here)
  return true;
}

bool OpenDudFile() {
  std::string directory, prefix;
  // The connection's present directory and prefix are remembered, because the caller goes on
  // working in that database after the check.
  core::db_io_getDirectory(ConnectionHandle, directory, prefix);
  SelectDatabase(kStandardDirectory, kStandardPrefix);
  core::db_io_suppress_on(kNoFile);
  bool opened = false;
  // A missing file is created once per check; when it still does not open, the check gives up.
  for (bool created = false;;) {
    core::db_io_open(kAimc, "");
    if (core::db_io_erc == 0) {
      opened = true;
      break;
    }
    // Only a missing file leads to a creation; any other error, or a second failure after
    // creating, ends the loop.
    if ((core::db_io_erc != kNotFound && core::db_io_erc != kNoFile) || created) break;
    core::db_io_create(kAimc, "");
    created = true;
  }
  core::db_io_suppress_off(kNoFile);
  SelectDatabase(directory, prefix);
  return opened;
}

void CheckDudModule() {
  if (DudSwitch != "Y") return;
  if (!OpenDudFile()) return;
  // Just the first record is read. db_io_endstart belongs to a start that succeeded, and so stands
  // inside this branch.
  core::db_io_start(kAimc, 0, 0, 1);
  if (core::db_io_erc == 0) {
    core::db_io_next(kAimc, 0);
    if (core::db_io_erc == 0) {
      const int32_t counter = CounterValue(FieldText(kAimc, 0, 8));
      // The notice is modal, so the new counter is stored only after the user has closed it.
      if (counter == LastDudCounter) forms::Load<frmDUDNotify>().Show(forms::vbModal);
      LastDudCounter = counter;
    }
    core::db_io_endstart(kAimc);
  }
  core::db_io_close(kAimc);
}

frmDUDNotify::frmDUDNotify() : Form("frmDUDNotify") {
  SetCaption("DUD Notification");
  SetBorderStyle(1);
  SetControlBox(false);
  Move(0, 0, 3750, 1950);
  lblMessage = Add<forms::Label>("lblMessage");
  lblMessage->SetCaption("The DUD module has terminated unexpectedly.");
  lblMessage->SetFontName("Arial");
  lblMessage->SetFontSize(12);
  lblMessage->SetWordWrap(true);
  lblMessage->Move(120, 120, 3495, 615);
  chkDUDNotify = Add<forms::CheckBox>("chkDUDNotify");
  chkDUDNotify->SetCaption("Do not show me this message again");
  chkDUDNotify->Move(120, 840, 3495, 255);
  cmdOK = Add<forms::CommandButton>("cmdOK");
  cmdOK->SetCaption("&OK");
  cmdOK->SetDefault(true);
  cmdOK->Move(1260, 1200, 1215, 375);
  cmdOK->Click.Connect([this] { cmdOK_Click(); });
}

void frmDUDNotify::Form_Load() {
  Move((forms::Screen::Width() - Width()) / 2, (forms::Screen::Height() - Height()) / 2, Width(), Height());
}

void frmDUDNotify::cmdOK_Click() {
  // With the switch cleared, CheckDudModule returns at once until ReadDudUser sets it again.
  if (chkDUDNotify->Value() == forms::vbChecked) DudSwitch.clear();
  Unload();
}

}  // namespace brev::launcher
