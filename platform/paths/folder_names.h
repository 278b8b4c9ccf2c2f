// Names of a folder matched without case, for the names that are not there
// as given. Each such look-up would read the whole folder; a folder of many
// documents (a corpus of tens of thousands of files) read once per look-up
// makes every missing name cost the folder. A folder's listing is kept and
// read again only when the answer may have changed: a name found in it is
// the answer while an entry of that name is still there (one lstat, or none
// while the folder's stamps are as they were); a name missing from it is
// missing while the folder's own stamps (inode, modification and change
// time) stay as they were and lay far enough in the past when it was read,
// since any entry added, removed or renamed gives the folder a change time of
// that moment. So a folder other processes keep changing costs a look-up no
// more than a quiet one, unless the name is missing.
#pragma once

#include <optional>
#include <string>

namespace brev::paths {

// The entry of `folder` (a POSIX folder) that matches `name` without case
// (Windows-1252 upper case; a name without a 1252 form matches only as
// given), the first in the folder's listing order when it was last read, if
// that entry is still there; nothing when none does.
std::optional<std::string> Find_Name_No_Case(const std::string& folder, const std::string& name);

}  // namespace brev::paths
