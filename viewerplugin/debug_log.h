// The debug switch and log. Both files live in the user's private settings
// folder (paths::UserConfigFolder(), kept 0700): the marker
// file's presence at plug-in start switches the log on; each entry is
// appended to the log (0600, never through a link) with CR LF line ends.
#pragma once

#include <string>

namespace brev::fennick {

extern bool DebugEnabled;

// The folder of the two files; "" when it can't be made private.
std::string DebugFolder();
bool InitDebugSwitch();
void WriteDebugLog(const std::string& line);

}  // namespace brev::fennick
