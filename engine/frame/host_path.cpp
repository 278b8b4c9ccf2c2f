#include "engine/host_path.h"

namespace brev::engine {

// Separators only, until the platform's drive and share map is linked in.
std::string Host_Path(std::string_view windows_path) {
  std::string out(windows_path);
  for (char& c : out) {
    if (c == '\\') c = '/';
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
