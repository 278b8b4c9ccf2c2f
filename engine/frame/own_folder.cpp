#include "engine/frame/own_folder.h"

#include <limits.h>
#include <unistd.h>

#include "engine/frame/errors.h"
#include "engine/frame/held_index_folder.h"
#include "engine/frame/host_path.h"

namespace brev::engine {

namespace {

// The file's name as the engine's users know it: the Windows form of its
// full path, or the host path where no drive holds it.
std::string Reported_Name(const std::string& host_path) {
  std::string full = host_path;
  if (full.empty() || full.front() != '/') {
    char folder[PATH_MAX];
    if (::getcwd(folder, sizeof folder) != nullptr) full = std::string(folder) + "/" + host_path;
  }
  const std::string windows = Windows_Path(full);
  return windows.empty() ? full : windows;
}

}  // namespace

void Report_Link_Refused(const std::string& host_path) { Raise_Error(kErrorSecurityProblem, Reported_Name(host_path)); }

Own_Folder Own_Folder::Open(const std::string& host_path) {
  if (Is_Held_Index_Folder(host_path)) return Held_Index_Folder()->Again();
  return Own_Folder(files::HeldFolder::Open(host_path, Report_Link_Refused));
}

Own_Folder Own_Folder::Open_Named(const std::string& host_path) {
  if (Is_Held_Index_Folder(host_path)) return Held_Index_Folder()->Again();
  return Own_Folder(files::HeldFolder::OpenNamed(host_path, Report_Link_Refused));
}

Own_Folder Own_Folder::Of_File(const std::string& host_path, std::string& name) {
  if (const Own_Folder* index = Index_Folder_Holding(host_path, name)) return index->Again();
  return Own_Folder(files::HeldFolder::OfFile(host_path, name, Report_Link_Refused));
}

Own_Folder Own_Folder::Duplicate(int fd, const std::string& host_path) {
  return Own_Folder(files::HeldFolder::Duplicate(fd, host_path, Report_Link_Refused));
}

Own_Folder Own_Folder::Again() const { return Duplicate(fd(), held_.Path()); }

}  // namespace brev::engine
