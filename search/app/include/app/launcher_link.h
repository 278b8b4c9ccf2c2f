// The launcher's side of the search program: the launcher's window messages,
// the message that tells the launcher the program has ended, and the record
// the user is on handed to the launcher through session values.
#pragma once

#include <cstdint>
#include <string>

#include "winmsg/winmsg.h"

namespace brev::app {

void HandleLauncherMessage(uint32_t message, intptr_t wParam, intptr_t lParam, int16_t& answered, int32_t& result);
void NotifyLauncherClosed(int32_t launcher_window, int16_t module_index);
// Closes every loaded form but the window whose handle the session value holds.
void CloseFormsExcept(const std::string& value_name);

void HandFileToLauncher(const std::string& number, const std::string& part);
void HandDocumentToLauncher(const std::string& number);
void HandBoxToLauncher(const std::string& number);
void HandSpaceToLauncher(const std::string& number);

}  // namespace brev::app
