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

// Reads the settings file, refusing one that anyone but its owner (the user
// running the program) could read or change: it holds passwords.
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
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid() ||
      (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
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
