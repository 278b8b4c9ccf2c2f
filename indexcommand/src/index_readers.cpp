#include "indexcommand/index_readers.h"

#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "paths/paths.h"

namespace brev::indexcommand {

namespace {

bool IsFile(const std::string& path) {
  struct stat entry {};
  return !path.empty() && ::stat(path.c_str(), &entry) == 0 && S_ISREG(entry.st_mode);
}

std::string TrimmedRight(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

std::optional<IndexReaders> IndexReaders::OfIndexFolder(int folder_fd) {
  struct stat folder {};
  if (::fstat(folder_fd, &folder) != 0) return IndexReaders(false, 0);  // unknown: the strictest
  if ((folder.st_mode & S_IWOTH) != 0) return IndexReaders(false, 0);
  if ((folder.st_mode & S_IWGRP) != 0) return IndexReaders(true, folder.st_gid);
  if (folder.st_uid != ::geteuid()) return IndexReaders(false, 0);
  return std::nullopt;
}

bool IndexReaders::Allowed(const struct stat& entry, mode_t group_bit, mode_t others_bit) const {
  return (entry.st_mode & others_bit) != 0 ||
         (group_only_ && entry.st_gid == group_ && (entry.st_mode & group_bit) != 0);
}

std::string IndexReaders::Who() const {
  if (!group_only_) return "everyone";
  const group* entry = ::getgrgid(group_);
  return "the group " + (entry != nullptr ? std::string(entry->gr_name) : std::to_string(group_));
}

std::string IndexReaders::WhyNotReadable(const std::string& path) const {
  const std::unique_ptr<char, decltype(&::free)> real(::realpath(path.c_str(), nullptr), &::free);
  struct stat entry {};
  if (!real || ::stat(real.get(), &entry) != 0) return "it cannot be looked at: " + std::string(std::strerror(errno));
  if (!S_ISREG(entry.st_mode)) return "it is not a file";
  if (!Allowed(entry, S_IRGRP, S_IROTH)) return "the file is not readable by " + Who();
  for (std::string folder = real.get(); folder != "/";) {
    folder = folder.substr(0, std::max<std::size_t>(folder.rfind('/'), 1));
    if (::stat(folder.c_str(), &entry) != 0 || !Allowed(entry, S_IXGRP, S_IXOTH))
      return "the folder " + folder + " is closed to " + Who();
  }
  return "";
}

std::string IndexReaders::DocumentFile(const std::string& name) {
  if (const std::string whole = paths::ToPosix(name); IsFile(whole)) return whole;
  // A member's name is its container's, then " (MEMBER)" for each level.
  for (std::size_t at = name.find(" ("); at != std::string::npos; at = name.find(" (", at + 1)) {
    if (const std::string container = paths::ToPosix(TrimmedRight(name.substr(0, at))); IsFile(container))
      return container;
  }
  return "";
}

}  // namespace brev::indexcommand
