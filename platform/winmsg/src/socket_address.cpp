/*
 * Fills in a Unix socket address, going through an open descriptor of the folder when the path is
 * too long for it.
 */
#include "socket_address.h"

#include <fcntl.h>

#include <cstring>

namespace brev::winmsg {

SocketAddress::SocketAddress(const std::string& path) {
  address_.sun_family = AF_UNIX;
  std::string reached = path;
  // Equality counts as too long because the ending zero needs a byte: 107 bytes fit, 108 don't.
  if (path.size() >= sizeof address_.sun_path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return;
    folder_ = ipcstore::UniqueFd(open(path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder_) return;
    reached = "/proc/self/fd/" + std::to_string(folder_.get()) + path.substr(slash);
    if (reached.size() >= sizeof address_.sun_path) return;
  }
  std::memcpy(address_.sun_path, reached.c_str(), reached.size() + 1);
  usable_ = true;
}

}  // namespace brev::winmsg
