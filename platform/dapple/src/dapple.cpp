#include "dapple/dapple.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "inifile/ini_document.h"
#include "paths/paths.h"

namespace brev::dapple {
namespace {

constexpr const char* kSection = "Installation";
constexpr const char* kFolderFile = "install.ini";

enum class ReadStatus { Ok, Missing, Refused };

bool InGroup(gid_t group) {
  if (getegid() == group) return true;
  gid_t groups[256];
  const int count = getgroups(256, groups);
  return std::find(groups, groups + std::max(count, 0), group) != groups + std::max(count, 0);
}

// Whether the settings are the user's own: theirs, and nobody else may read
// or change them. In an installation its users share through their group
// (its folder passes its group on, as the layout's --group-shared makes it),
// the group may read them too, for it reads and writes every record anyway;
// still the group may not write the file and nobody outside it reads it.
bool OwnSettings(const struct stat& file, const std::string& path) {
  if (!S_ISREG(file.st_mode) || (file.st_mode & (S_IRWXO | S_IWGRP | S_IXGRP)) != 0) return false;
  if ((file.st_mode & S_IRGRP) == 0) return file.st_uid == geteuid();
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
  struct stat shared {};
  return !folder.empty() && stat(folder.c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) &&
         (shared.st_mode & S_ISGID) != 0 && shared.st_gid == file.st_gid &&
         (file.st_uid == geteuid() || InGroup(file.st_gid));
}

// Reads the settings file, refusing one that is not the user's own
// (OwnSettings): it holds passwords.
ReadStatus ReadSettings(std::string_view windows_path, inifile::IniDocument* document) {
  std::string path = paths::ToPosix(windows_path);
  if (path.empty()) return ReadStatus::Missing;
  // The installation's "data" is usually its standard database folder; the
  // settings then lie in a file of their own inside it.
  struct stat target {};
  if (stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) path += "/" + std::string(kFolderFile);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing : ReadStatus::Refused;
  struct stat info {};
  std::string text;
  ReadStatus status = ReadStatus::Ok;
  if (fstat(fd, &info) != 0 || !OwnSettings(info, path)) {
    status = ReadStatus::Refused;
  } else {
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
    if (got < 0) status = ReadStatus::Refused;
  }
  close(fd);
  if (status == ReadStatus::Ok) *document = inifile::IniDocument::Parse(text);
  return status;
}

}  // namespace

std::optional<std::string> FallbackPassword(std::string_view path) {
  inifile::IniDocument settings;
  if (ReadSettings(path, &settings) != ReadStatus::Ok) return std::nullopt;
  return settings.Get(kSection, "FallbackPassword");
}

}  // namespace brev::dapple

extern "C" int16_t copyp(int16_t handle, const char* path, char* record, int16_t mode) {
  using namespace brev::dapple;
  if (handle != 0 || path == nullptr || record == nullptr || mode != kModeReadSettings) return -1;
  brev::inifile::IniDocument settings;
  switch (ReadSettings(path, &settings)) {
    case ReadStatus::Missing:
      return 0;
    case ReadStatus::Refused:
      return -2;
    case ReadStatus::Ok:
      break;
  }
  const std::optional<std::string> password = settings.Get(kSection, "DatabasePassword");
  if (!password) return 0;
  std::memset(record, ' ', kRecordSize);
  std::memcpy(record + kPasswordOffset, password->data(), std::min<size_t>(password->size(), kPasswordLength));
  return 1;
}
