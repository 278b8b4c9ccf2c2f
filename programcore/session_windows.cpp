/*
 * Places windows at the position kept in the ipc store and opens or closes the help file. When
 * FormPosX or FormPosY is missing, or the window is minimized or maximized, the window stays where
 * it is. DisplayHelp turns its text into a number and passes it to ShowHelpFile, which tells the
 * user of a failure.
 */
#include "core/session_windows.h"

#include <cmath>
#include <cstdlib>
#include <optional>

#include "core/session.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "forms/form.h"
#include "forms/screen.h"
#include "forms/ui_services.h"
#include "ipcstore/ipcstore.h"

namespace brev::core {

namespace {

// A 2-byte session value, little-endian, as an unsigned or a signed number.
std::optional<int32_t> Position(const char* name, bool is_signed) {
  unsigned char bytes[2] = {0, 0};
  short length = 0;
  if (ipc_read_cap(name, bytes, sizeof bytes, &length) != IPC_OK) return std::nullopt;
  // Bytes 38 FF form FF38, which is 65336 unsigned and -200 signed; the signed reading allows
  // positions left of or above the origin.
  const uint16_t raw = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
  return is_signed ? static_cast<int32_t>(static_cast<int16_t>(raw)) : static_cast<int32_t>(raw);
}

bool Normal(const forms::Form& form) { return form.WindowState() == forms::vbNormal; }

}  // namespace

void ReadFormPosition(forms::Form& main_window) {
  if (!Normal(main_window)) return;
  const auto x = Position("FormPosX", false), y = Position("FormPosY", false);
  if (!x || !y) return;
  int32_t top = 0, left = 0, width = 0, height = 0;
  if (ReadWorkspace(top, left, width, height)) {
    // The size runs from the position to the far edge: a workspace 1000 wide with x at 200 gives a
    // width of 800.
    width -= *x;
    height -= *y;
  } else {
    width = forms::Screen::Width() - *x;
    height = forms::Screen::Height() - *y;
  }
  main_window.KeepOuterRectOnScreen();
  main_window.Move(*x, *y, width, height);
}

void PlaceAtLauncherPosition(forms::Form& form) {
  const auto x = Position("FormPosX", true), y = Position("FormPosY", true);
  if (!x || !y || !Normal(form)) return;
  form.Move(*x, *y, form.Width(), form.Height());
}

void DisplayHelp(int32_t, int16_t command, const std::string& data, std::string& help_file) {
  if (help_file.empty()) help_file = HelpFile;
  const std::string trimmed = Trim(data);
  char* end = nullptr;
  const double value = std::strtod(trimmed.c_str(), &end);
  const bool numeric = !trimmed.empty() && *end == '\0';
  // Text that is not a number as a whole gives 0: 12.0 becomes 12, 12a becomes 0.
  const long number = numeric ? static_cast<long>(std::nearbyint(value)) : 0L;
  // The index takes a key word, for which the 0 of a text stands for none:
  // the index opens on its whole list.
  ShowHelpFile(help_file, command,
               command == forms::HELP_PARTIALKEY && number == 0 ? std::string() : std::to_string(number));
}

bool ShowHelpFile(const std::string& help_file, int command, const std::string& data) {
  if (forms::Ui().ShowHelp(help_file, command, data)) return true;
  ShowMessage("Can't load Help File - insufficient memory", forms::vbOKOnly, "");
  return false;
}

// Calls the service directly, so a failure to quit shows no message.
void CloseHelp(int32_t) { forms::Ui().ShowHelp(HelpFile, forms::HELP_QUIT, "0"); }

}  // namespace brev::core
