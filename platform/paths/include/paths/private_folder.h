// Folders that only the running user may enter: made with mode 0700 and
// checked on every use to be a real folder (not a link), owned by the user
// and closed to group and others. A folder that fails the check is never used.
#pragma once

#include <string>

namespace brev::paths {

// Makes the POSIX folder when missing (its parent must exist); true when it
// is the user's private folder.
bool EnsurePrivateFolder(const std::string& folder);

// A new, empty private folder inside `parent` (which must pass the check),
// named `prefix` + six random characters; "" when none could be made.
std::string MakeFreshPrivateFolder(const std::string& parent, const std::string& prefix);

// The user's own folder for the programs' temporary files:
// $XDG_RUNTIME_DIR (or /tmp) + "/brevwin-tmp-<uid>", made private when
// missing; "" when it fails the check (another's, or a link in its place).
std::string UserTempFolder();

}  // namespace brev::paths
