// Looking up files and folders by their Windows-form names, as the launcher's
// sound sets need: whether a file or a folder is there, and the folders of a
// folder for a list.
#pragma once

#include <string>

namespace brev::forms {
class ComboBox;
}

namespace brev::launcher {

// True when the path names an existing file (a path ending in "\" or "/"
// never does) whose found name matches the end of the path without regard to
// case. Traces the path and the found name.
bool DirFilename(const std::string& path);
// The list gets the names of the folders inside `folder` (a path ending in
// "\"), in name order; empty when the folder is not there.
void FillDirectoryList(forms::ComboBox& list, const std::string& folder);

}  // namespace brev::launcher
