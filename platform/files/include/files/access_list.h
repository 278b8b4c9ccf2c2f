// The access control list of a file or folder as the kernel keeps it (the
// extended attribute system.posix_acl_access), read through a descriptor, so
// that what is judged is the very file held.
//
// A list is read whole, whatever its length, or not at all: a list that could
// not be read (a failure of the system's, a list that kept changing while it
// was read, bytes the kernel's form does not allow) is no list, and whoever
// judges by it counts that against the one it would let in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brev::files {

struct AccessEntry {
  // The entry kinds; the rights are rwx as 4, 2, 1.
  static constexpr std::uint16_t kOwner = 0x01, kUser = 0x02, kOwningGroup = 0x04, kGroup = 0x08, kMask = 0x10,
                                 kOthers = 0x20;
  std::uint16_t tag = 0;
  std::uint16_t rights = 0;
  std::uint32_t id = 0;  // the user or group of a kUser or kGroup entry
};

// The entries of the list of the file or folder open as `fd` (O_PATH too):
// empty when it has none (or its file system keeps none); nullopt when it
// could not be read whole.
std::optional<std::vector<AccessEntry>> AccessListOf(int fd);

// The same for `name` in the folder open as `folder`, the name itself (a
// link's own list, which links have not).
std::optional<std::vector<AccessEntry>> AccessListAt(int folder, const std::string& name);

// The mask of the list (rwx when it has none).
std::uint16_t AccessMask(const std::vector<AccessEntry>& list);

}  // namespace brev::files
