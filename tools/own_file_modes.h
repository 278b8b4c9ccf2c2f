// The modes and group of what one user made in an installation's data folder,
// changed without following a link: a group member may swap any name in a
// shared folder (it has no sticky bit) for a link or a hard link to another
// file, and a change made through the name would land on that file.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace brev::layout {

struct OwnModesRun {
  // What was left as it is and why, one line each (a file with other names).
  std::vector<std::string> passed_over;
  // What could not be changed, with the system's reason.
  std::vector<std::string> errors;
};

// Everything under `folder` (the folder itself included, reached through a
// link where its name is one) that this user owns: private (folders 0700,
// files 0600), or, with `group`, the group's (that group, folders 2770, files
// 0660, "install.ini" 0640). Every name below `folder` is opened without
// following a link; each change is made on the file opened, after checking
// on it that this user owns it and, for a file, that it has no other name.
// With `folder_only`, the folder alone.
OwnModesRun SetOwnModes(const std::string& folder, std::optional<gid_t> group, bool folder_only);

}  // namespace brev::layout
