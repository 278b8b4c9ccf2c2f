#include "engine/host_path.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace brev::engine {

namespace {

// The name of an entry of the folder that equals `name` without case; the
// name itself when the folder holds none.
std::string Match_Entry(const std::string& folder, const std::string& name) {
  struct stat info {};
  if (::stat((folder + name).c_str(), &info) == 0) return name;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return name;
  std::string match = name;
  while (const dirent* entry = ::readdir(dir)) {
    if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
      match = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return match;
}

}  // namespace

// Backslashes become slashes and each existing component is matched without
// case, as stored names were written on a file system that ignores case.
std::string Host_Path(std::string_view windows_path) {
  std::string out;
  std::size_t start = 0;
  while (start <= windows_path.size()) {
    std::size_t end = windows_path.find('\\', start);
    if (end == std::string_view::npos) end = windows_path.size();
    const std::string part(windows_path.substr(start, end - start));
    if (!part.empty() && part != "." && part != "..") {
      out += Match_Entry(out, part);
    } else {
      out += part;
    }
    if (end < windows_path.size()) out += '/';
    start = end + 1;
  }
  return out;
}

std::string Windows_Path(std::string_view host_path) {
  std::string out(host_path);
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
  return out;
}

}  // namespace brev::engine
