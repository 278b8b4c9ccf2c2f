// The file layer's verbs that take a path, each called with one: a file
// removed, a file copied over another and a settings file written (its
// lock file made beside it), wherever the path leads by then.
#include <string>

#include "files/files.h"
#include "profile/profile.h"

bool RemovesByPath(const std::string& path) { return brev::files::Kill(path); }

bool CopiesByPath(const std::string& from, const std::string& to) { return brev::files::FileCopy(from, to); }

int WritesSettingsByPath(const std::string& path) {
  return WritePrivateProfileString("Index", "Backup", "1", path.c_str());
}
