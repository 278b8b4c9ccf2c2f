#include "paths/private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace brev::paths {

bool EnsurePrivateFolder(const std::string& folder) {
  if (folder.empty()) return false;
  mkdir(folder.c_str(), 0700);
  struct stat info {};
  return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
         (info.st_mode & 077) == 0;
}

std::string MakeFreshPrivateFolder(const std::string& parent, const std::string& prefix) {
  if (!EnsurePrivateFolder(parent)) return "";
  std::string pattern = parent + "/" + prefix + "XXXXXX";
  if (!mkdtemp(pattern.data())) return "";
  return pattern;
}

std::string UserTempFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string base = runtime && *runtime == '/' ? runtime : "/tmp";
  const std::string folder = base + "/brevwin-tmp-" + std::to_string(getuid());
  return EnsurePrivateFolder(folder) ? folder : "";
}

}  // namespace brev::paths
