// The main window's place as the launcher left it, and the program's help.
#pragma once

#include <cstdint>
#include <string>

namespace brev::forms {
class Form;
}

namespace brev::core {

// Places the main window at FormPosX/FormPosY, sized to the launcher's
// workspace (or the screen) on the right and below; a maximised or
// minimised window stays as it is.
void ReadFormPosition(forms::Form& main_window);
// Moves a normal form to the launcher's position (FormPosX/FormPosY).
void PlaceAtLauncherPosition(forms::Form& form);
// Opens the help at a command; an empty help file means the program's own,
// which is given back. `data` counts only when it reads as a number.
void DisplayHelp(int32_t window, int16_t command, const std::string& data, std::string& help_file);
// Opens the help file as the help engine is asked to; a file it cannot open
// is reported ("Can't load Help File - insufficient memory"). False then.
bool ShowHelpFile(const std::string& help_file, int command, const std::string& data);
void CloseHelp(int32_t window);

}  // namespace brev::core
