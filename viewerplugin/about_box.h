// The about item's alert: the plug-in file's version, description and legal
// notice from its own version block.
#pragma once

#include <string>

namespace brev::fennick {

// The about menu item's procedure.
void ShowAboutBox(void* client);
// The loaded plug-in file's full path, found by its name ignoring case; "" when none.
std::string GetPluginFilePath();
// The alert's text for the file at `path`.
std::string AboutBoxMessage(const std::string& path);

}  // namespace brev::fennick
