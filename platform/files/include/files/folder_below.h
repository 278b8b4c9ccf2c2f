// Folders reached by descriptor, one name at a time, never through a link.
// In a folder that others may write (a shared group folder has no sticky
// bit), a name checked and then used again could by then be a link another
// user put there; a folder opened by its name in the folder held before it,
// without following a link, is the very folder found.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brev::files {

struct FolderBelow {
  enum class Found { kFolder, kMissing, kLink, kNotFolder, kFailed };
  Found found = Found::kFailed;
  int fd = -1;    // the folder, the caller's to close, when found is kFolder
  int error = 0;  // the system's reason, when found is kFailed or kNotFolder
};

// The folder `name` inside the folder held by `parent`, opened as the name
// itself: held with O_PATH when `path_only` (to pass through, or to act on
// through its /proc name), else opened for reading.
FolderBelow OpenFolderBelow(int parent, const std::string& name, bool path_only);

// The names in `relative` (separated by "/"), with empty ones and "." left
// out; false when one of them is "..".
bool FolderNames(std::string_view relative, std::vector<std::string>* names);

}  // namespace brev::files
