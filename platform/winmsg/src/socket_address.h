// The address of a window socket, whatever the length of its path.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <string>

#include "ipcstore/unique_fd.h"

namespace brev::winmsg {

// A Unix socket's address holds a path of 107 bytes at most, and a session
// folder deep in a long temporary folder ($TMPDIR, where no runtime folder
// is set) passes that. Such a path is reached through this process's own
// descriptor of the socket's folder (/proc/self/fd/N/<name>), which the
// address keeps open for as long as it is used to bind or connect.
class SocketAddress {
 public:
  explicit SocketAddress(const std::string& path);

  // False when the path can be reached neither way (its folder is gone).
  bool usable() const { return usable_; }
  const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&address_); }
  socklen_t size() const { return sizeof address_; }

 private:
  sockaddr_un address_{};
  ipcstore::UniqueFd folder_;
  bool usable_ = false;
};

}  // namespace brev::winmsg
