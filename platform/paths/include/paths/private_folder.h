// Folders that only the running user may enter: made with mode 0700 and
// checked on every use to be a real folder (not a link), owned by the user
// and closed to group and others. A folder that fails the check is never used.
#pragma once

#include <string>

namespace brev::paths {

// Whether the POSIX folder is the user's private folder (itself, not a link).
bool IsPrivateFolder(const std::string& folder);

// Makes the POSIX folder when missing (its parent must exist); true when it
// is the user's private folder.
bool EnsurePrivateFolder(const std::string& folder);

// A new, empty private folder inside `parent` (which must pass the check),
// named `prefix` + six random characters; "" when none could be made.
std::string MakeFreshPrivateFolder(const std::string& parent, const std::string& prefix);

// Where the user's own folder for the programs' temporary files belongs:
// $XDG_RUNTIME_DIR (or /tmp) + "/brevwin-tmp-<uid>".
std::string UserTempFolderPlace();

// The user's own folder for the programs' temporary files: the folder at
// UserTempFolderPlace, made private when missing. When that place fails the
// check (another user made it, or a link stands there), a fresh private
// folder beside it stands in for it, the same one for the rest of the
// process, removed when the process ends. "" when neither can be had: a
// caller then makes no copy at all rather than one in a shared folder.
std::string UserTempFolder();

// Removes the folder at UserTempFolderPlace when it is empty, as a program
// that made it leaves: another of the user's programs that still keeps a
// file there keeps the folder too.
void RemoveUserTempFolderWhenEmpty();

}  // namespace brev::paths
