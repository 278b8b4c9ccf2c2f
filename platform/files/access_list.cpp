#include "files/access_list.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstring>

namespace brev::files {

namespace {

constexpr std::size_t kEntriesRead = 64;

std::vector<AccessEntry> Parsed(const unsigned char* bytes, ssize_t got) {
  std::vector<AccessEntry> entries;
  if (got < 0) {
    // Too long for the buffer: count it as closed to everyone it might name.
    if (errno == ERANGE) entries.push_back({AccessEntry::kMask, 0, 0});
    return entries;
  }
  // A version word, then tag, rights and id per entry.
  for (ssize_t at = 4; at + 8 <= got; at += 8) {
    AccessEntry entry;
    std::memcpy(&entry.tag, bytes + at, 2);
    std::memcpy(&entry.rights, bytes + at + 2, 2);
    std::memcpy(&entry.id, bytes + at + 4, 4);
    entries.push_back(entry);
  }
  return entries;
}

}  // namespace

std::vector<AccessEntry> AccessListOf(int fd) {
  unsigned char bytes[4 + 8 * kEntriesRead];
  const std::string at = "/proc/self/fd/" + std::to_string(fd);
  return Parsed(bytes, ::getxattr(at.c_str(), "system.posix_acl_access", bytes, sizeof bytes));
}

std::vector<AccessEntry> AccessListAt(int folder, const std::string& name) {
  unsigned char bytes[4 + 8 * kEntriesRead];
  const std::string at = "/proc/self/fd/" + std::to_string(folder) + "/" + name;
  return Parsed(bytes, ::lgetxattr(at.c_str(), "system.posix_acl_access", bytes, sizeof bytes));
}

std::uint16_t AccessMask(const std::vector<AccessEntry>& list) {
  for (const AccessEntry& entry : list)
    if (entry.tag == AccessEntry::kMask) return entry.rights;
  return 7;
}

}  // namespace brev::files
