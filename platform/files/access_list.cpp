#include "files/access_list.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstring>

namespace brev::files {

namespace {

constexpr char kAttribute[] = "system.posix_acl_access";
// The kernel's form: a version word, then tag, rights and id per entry.
constexpr std::size_t kHead = 4, kEntry = 8;
constexpr std::uint32_t kVersion = 2;
// Entries read at the first try; a longer list is asked for its length.
constexpr std::size_t kEntriesAtFirst = 32;
// A list that changes between the question of its length and the read is
// asked again, a few times.
constexpr int kAttempts = 4;

std::optional<std::vector<AccessEntry>> Parsed(const unsigned char* bytes, std::size_t got) {
  std::uint32_t version = 0;
  if (got < kHead || (got - kHead) % kEntry != 0) return std::nullopt;
  std::memcpy(&version, bytes, kHead);
  if (version != kVersion) return std::nullopt;
  std::vector<AccessEntry> entries;
  entries.reserve((got - kHead) / kEntry);
  for (std::size_t at = kHead; at + kEntry <= got; at += kEntry) {
    AccessEntry entry;
    std::memcpy(&entry.tag, bytes + at, 2);
    std::memcpy(&entry.rights, bytes + at + 2, 2);
    std::memcpy(&entry.id, bytes + at + 4, 4);
    entries.push_back(entry);
  }
  return entries;
}

// The list through `get` (the attribute into a buffer of a size, or its
// length with size 0).
template <typename Get>
std::optional<std::vector<AccessEntry>> ReadWhole(Get get) {
  unsigned char first[kHead + kEntry * kEntriesAtFirst];
  ssize_t got = get(first, sizeof first);
  if (got >= 0) return Parsed(first, static_cast<std::size_t>(got));
  // No list (or none kept by the file system) gives no one a right.
  if (errno == ENODATA || errno == ENOTSUP) return std::vector<AccessEntry>{};
  for (int attempt = 0; errno == ERANGE && attempt < kAttempts; ++attempt) {
    const ssize_t length = get(nullptr, 0);
    if (length < 0) break;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(length));
    got = get(bytes.data(), bytes.size());
    if (got >= 0) return Parsed(bytes.data(), static_cast<std::size_t>(got));
  }
  if (errno == ENODATA) return std::vector<AccessEntry>{};  // removed meanwhile
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<AccessEntry>> AccessListOf(int fd) {
  const std::string at = "/proc/self/fd/" + std::to_string(fd);
  return ReadWhole([&at](void* bytes, std::size_t size) { return ::getxattr(at.c_str(), kAttribute, bytes, size); });
}

std::optional<std::vector<AccessEntry>> AccessListAt(int folder, const std::string& name) {
  const std::string at = "/proc/self/fd/" + std::to_string(folder) + "/" + name;
  return ReadWhole([&at](void* bytes, std::size_t size) { return ::lgetxattr(at.c_str(), kAttribute, bytes, size); });
}

std::uint16_t AccessMask(const std::vector<AccessEntry>& list) {
  for (const AccessEntry& entry : list)
    if (entry.tag == AccessEntry::kMask) return entry.rights;
  return 7;
}

}  // namespace brev::files
