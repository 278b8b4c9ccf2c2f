// The search program's folder for copies of stored files (core::TempDir).
//
// Copies of stored files land there under their stored names, so it is the
// user's private temporary folder (paths::UserTempFolder, which makes a
// fresh private folder when the usual one is refused) and never a folder
// others write to: a file another user left under the same name would block
// a copy, and a link planted there would redirect it. When no private
// folder can be had, the user is told once and TempDir stays empty, so that
// no copy is made anywhere shared.
#pragma once

#include <string>

namespace brev::app {

// Sets core::TempDir from the POSIX folder given ("" when none could be had).
void SetTempDir(const std::string& private_folder);

}  // namespace brev::app
