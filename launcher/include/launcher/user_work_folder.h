// The launcher's working files (mail attachments, screen pictures) live in a
// fresh private folder inside the signed-on user's own folder under the
// program folder's "tmp" (created owner-only and checked: the user's, not a
// link). The folder is removed with everything in it when the work ends.
#pragma once

#include <string>

namespace brev::launcher {

struct UserWorkFolder {
  std::string windows;      // with a final "\"
  std::string posix;
  std::string user_folder;  // the user's folder under "tmp" (POSIX)
};

// Throws std::runtime_error (the fault's text) when "tmp" is missing or no
// private folder can be made.
UserWorkFolder MakeUserWorkFolder();
// Removes the work folder, and the user's folder when nothing is left in it.
// Never throws.
void RemoveUserWorkFolder(const UserWorkFolder& folder);

}  // namespace brev::launcher
