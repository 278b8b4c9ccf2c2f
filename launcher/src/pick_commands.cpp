/*
 * Adds the box, loose document or file last selected in a module to the user's picking list. Each
 * command takes the handed-over number from the session store, refuses if it is missing, asks the
 * user to confirm, reads the record and writes the entry. The read and the write run inside a
 * callback, so that one shared ending can report db_io_erc or flash "OK" on the menu. That ending
 * relies on db_io_erc still holding the result of the last database call.
 */
#include "launcher/pick_commands.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <exception>
#include <optional>
#include <thread>

#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "forms/component_controls.h"
#include "forms/form.h"
#include "forms/ui_services.h"
#include "launcher/launcher_files.h"
#include "launcher/module_table.h"
#include "launcher/picking_list.h"

namespace brev::launcher {

namespace {

constexpr char kPickCaption[] = "&Pick";

// Empty until SetPickClock fills it; the acknowledgement then uses that clock instead of the
// system time.
SecondsClock& PickClock() {
  static SecondsClock clock;
  return clock;
}

double SystemSecondsSinceMidnight() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  // The broken-down local time holds whole seconds only, so the part of a second is worked out
  // separately and added; without it the one-second wait would be measured in whole steps.
  const double fraction =
      std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(seconds)).count();
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

// Works both ways: short text is filled with blanks and longer text is cut, so the result has
// exactly the given length.
std::string PadTo(std::string text, size_t length) {
  text.resize(length, ' ');
  return text;
}

// The handed-over value, or nothing when the store does not hold it.
std::optional<std::string> HandedOver(const char* name) {
  std::string value;
  if (!core::ipcReadString(name, value)) return std::nullopt;
  return value;
}

bool Confirmed(const std::string& question) {
  const int answer = core::ShowMessageAnswer(question, forms::vbOKCancel, "");
  RefreshRunningModules();
  // Anything other than Cancel counts as consent.
  return answer != forms::vbCancel;
}

void Refuse(const std::string& message) {
  core::ShowMessage(message, forms::vbOKOnly, "");
  RefreshRunningModules();
}

void ShowWriteError() {
  core::ShowMessage("Error writing to Picking List file - " + std::to_string(core::db_io_erc), forms::vbOKOnly, "");
}

// The database read and the writer, then the common ending: the error, or
// the caption "OK" for one second. A fault on the way is reported as the
// writer's failure.
void StoreAndAcknowledge(forms::Form& window, forms::Menu& pick_menu, const std::function<bool()>& store) {
  try {
    // False ends the command with neither the error message nor "OK" from here, as when the user
    // cancels the document question.
    if (!store()) return;
  } catch (const std::exception&) {
    // An error number already set by the database is kept. Otherwise -1 is put in, because a zero
    // would lead the check below to acknowledge a write that failed.
    if (core::db_io_erc == 0) core::db_io_erc = -1;
  }
  if (core::db_io_erc != 0) {
    ShowWriteError();
    return;
  }
  pick_menu.SetCaption("OK");
  window.repaint();
  // The caller is held here for the whole second, which is why the window is repainted before the
  // wait: the new caption would otherwise not be drawn in time.
  WaitOneSecond(PickClock() ? PickClock() : SecondsClock(SystemSecondsSinceMidnight));
  pick_menu.SetCaption(kPickCaption);
  window.repaint();
}

}  // namespace

void SetPickClock(SecondsClock clock) { PickClock() = std::move(clock); }

void WaitOneSecond(const SecondsClock& clock) {
  const double start = clock();
  for (;;) {
    const double now = clock();
    // The clock starts again at zero at midnight. With a start of 86399.5 and a reading of 0.2 the
    // difference would stay negative for nearly a day, so a reading below the start ends the wait
    // early.
    if (now < start || now - start >= 1.0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Brings a part number to the four characters used for the file key. A number of up to four digits
// gets leading zeros, so "7   " becomes "0007"; other text keeps its characters and is padded or
// cut, so "A1" becomes "A1  " and "12345" becomes "1234". Blank text gives four blanks.
std::string FormatPartNumber(const std::string& part) {
  const std::string trimmed = core::Trim(part);
  const bool number = !trimmed.empty() && std::all_of(trimmed.begin(), trimmed.end(), [](unsigned char c) {
    return std::isdigit(c) != 0;
  });
  if (!number || trimmed.size() > 4) return PadTo(part, 4);
  return std::string(4 - trimmed.size(), '0') + trimmed;
}

void PickBoxCommand(forms::Form& window, forms::Menu& pick_menu) {
  const auto box = HandedOver("DFAULT-BOX-NO");
  // A value that is present but blank is treated like a missing one.
  if (!box || core::Trim(*box).empty()) {
    Refuse("Please select a box within one of the modules. This function allows the last selected box to be "
           "added to your picking list.");
    return;
  }
  if (!Confirmed("Click OK to record Box: " + core::TrimRight(*box) + " in Picking List")) return;
  StoreAndAcknowledge(window, pick_menu, [&] {
    core::SetField(core::BOX_no, *box);
    core::db_io_read(kBox, 0, 0);
    if (core::db_io_erc != 0) return false;
    AddBoxToPickingList(PadTo(*box, 20));
    return true;
  });
}

void PickDocumentCommand(forms::Form& window, forms::Menu& pick_menu) {
  const auto number = HandedOver("DFAULT-REGNO");
  if (!number) {
    Refuse("Please select a loose document within one of the modules. This function allows the last selected "
           "loose document to be added to your picking list.");
    return;
  }
  StoreAndAcknowledge(window, pick_menu, [&] {
    core::SetField(core::DOCS_registration, *number);
    core::db_io_read(kDocs, 2, 0);
    if (core::db_io_erc != 0) return false;
    // This needs the record just read, so the document command asks for confirmation inside the
    // callback, after the check, whereas the box and file commands ask before reading.
    if (core::FieldText(core::DOCS_on_file) == "Y") {
      Refuse("Document " + core::TrimRight(*number) + " is on file. Please select a loose document.");
      return false;
    }
    if (!Confirmed("Click OK to record Document in Picking List\rDocument " + core::TrimRight(*number))) return false;
    AddDocumentToPickingList(PadTo(*number, 20));
    return true;
  });
}

void PickFileCommand(forms::Form& window, forms::Menu& pick_menu) {
  auto file = HandedOver("DFAULT-FILE-NO");
  std::optional<std::string> part;
  // The part is looked up only when there is a file number, and the command goes on only with
  // both.
  if (file) part = HandedOver("DFAULT-PART-NO");
  if (!file || !part) {
    Refuse("Please select a file within one of the modules. This function allows the last selected file to be "
           "added to your picking list.");
    return;
  }
  const std::string file_number = PadTo(*file, 20), part_number = PadTo(*part, 4);
  if (!Confirmed("Click OK to record File Number in Picking List\rFile " + core::TrimRight(file_number) +
                 "  Part " + part_number))
    return;
  StoreAndAcknowledge(window, pick_menu, [&] {
    // The same formatted part serves the record read and the list entry, so the entry carries the
    // key under which the file was found.
    const std::string formatted = FormatPartNumber(part_number);
    core::SetField(core::FILE_no, file_number);
    core::SetField(core::FILE_part_no, formatted);
    core::db_io_read(kFile, 0, 0);
    if (core::db_io_erc != 0) return false;
    std::string first_field;
    core::GetField(core::FILE_location, first_field);
    AddFileToPickingList(file_number, formatted, PadTo(first_field, 4));
    return true;
  });
}

}  // namespace brev::launcher
