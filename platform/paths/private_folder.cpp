#include "paths/private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace brev::paths {

bool IsPrivateFolder(const std::string& folder) {
  struct stat info {};
  return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
         (info.st_mode & 077) == 0;
}

namespace {

// Folders made in place of a refused one, by the refused folder's path. Each
// goes, with what it holds, when the process that made it ends (a child that
// leaves through _exit keeps its parent's).
class StandInFolders {
 public:
  ~StandInFolders() {
    std::error_code ignored;
    for (const auto& [refused, made] : made_)
      if (made.maker == getpid()) std::filesystem::remove_all(made.folder, ignored);
  }
  std::string For(const std::string& refused) {
    if (const auto it = made_.find(refused); it != made_.end() && IsPrivateFolder(it->second.folder))
      return it->second.folder;
    // Beside the refused folder: the user's runtime folder is theirs alone,
    // and in /tmp its sticky bit keeps others from replacing what mkdtemp made.
    std::string pattern = refused + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr || !IsPrivateFolder(pattern)) return "";
    made_[refused] = {pattern, getpid()};
    return pattern;
  }

 private:
  struct Made {
    std::string folder;
    pid_t maker;
  };
  std::map<std::string, Made> made_;
};

}  // namespace

bool EnsurePrivateFolder(const std::string& folder) {
  if (folder.empty()) return false;
  mkdir(folder.c_str(), 0700);
  return IsPrivateFolder(folder);
}

std::string MakeFreshPrivateFolder(const std::string& parent, const std::string& prefix) {
  if (!EnsurePrivateFolder(parent)) return "";
  std::string pattern = parent + "/" + prefix + "XXXXXX";
  if (!mkdtemp(pattern.data())) return "";
  return pattern;
}

std::string UserTempFolderPlace() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string base = runtime && *runtime == '/' ? runtime : "/tmp";
  return base + "/brevwin-tmp-" + std::to_string(getuid());
}

std::string UserTempFolder() {
  const std::string folder = UserTempFolderPlace();
  if (EnsurePrivateFolder(folder)) return folder;
  static StandInFolders stand_ins;
  return stand_ins.For(folder);
}

void RemoveUserTempFolderWhenEmpty() {
  // rmdir removes nothing but an empty folder, and never follows a link.
  rmdir(UserTempFolderPlace().c_str());
}

}  // namespace brev::paths
