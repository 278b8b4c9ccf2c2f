// File routines that the internal viewer and the version control share.
#pragma once

#include <string>

namespace brev::attachments {

// Sets `extension` to the text after the path's last "." (in the path's
// case), or to "" when that text holds a backslash (the dot belongs to a
// folder); leaves it as the caller set it when the path has no ".".
void GetExtension(const std::string& path, std::string& extension);

// The part of a path after its last folder separator (a backslash or a
// slash); the whole path when it has none.
std::string NamePart(const std::string& path);

// The system folder of this platform in the programs' path form, ending in
// one "\": BREVWIN.INI [Paths] WindowsDir, else the folder of the user's
// settings files (where win.ini lives); at most 144 characters, as the
// system call's buffer allowed.
std::string GetWindowsDir();

// Whether an outside viewer is configured for the extension: never here,
// every file is shown by the internal viewer.
bool HasOutsideViewer(const std::string& extension);

// The version control's names for the same routines.
inline void GetFileExtension(const std::string& path, std::string& extension) { GetExtension(path, extension); }
inline std::string GetWindowsFolder() { return GetWindowsDir(); }

}  // namespace brev::attachments
