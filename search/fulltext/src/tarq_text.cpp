/*
 * Trims, terminates and tests path strings for the engine's calls. SetLocation only records a
 * folder in CurrentLocation and leaves the process's working directory alone.
 */
#include "fulltext/tarq_text.h"

#include "core/texts.h"
#include "files/files.h"

namespace brev::fulltext {

namespace {
bool EndsWithBackslash(const std::string& text) {
  const std::string trimmed = core::Trim(text);
  return !trimmed.empty() && trimmed.back() == '\\';
}
void DropTrailingBackslash(std::string& path) {
  if (EndsWithBackslash(path)) path = core::Trim(path), path.pop_back();
}
}  // namespace

// Without a NUL, find gives npos and the whole text is kept.
std::string CutAtNul(const std::string& text) { return text.substr(0, text.find('\0')); }

std::string FromCString(const std::string& text) { return core::Trim(CutAtNul(text)); }

std::string ToCString(const std::string& text) { return core::TrimRight(text) + '\0'; }

// Returns -1 if the folder, or the named file in it, exists; a blank path gives 0. The path is
// rewritten either way: trailing -1 ends it with a backslash, so an empty one becomes "\", and
// other values drop it.
int16_t CheckPath(std::string& path, const std::string& name, int16_t kind, int16_t trailing) {
  bool found = false;
  if (kind == kPathFolder && !core::Trim(path).empty()) {
    DropTrailingBackslash(path);
    found = files::IsFolder(path);
  } else if (kind == kPathFile && !core::Trim(path).empty() && !core::Trim(name).empty()) {
    DropTrailingBackslash(path);
    found = files::IsFolder(path) && files::IsFile(path + "\\" + name);
  }
  if (trailing == -1) {
    if (!EndsWithBackslash(path)) path += '\\';
  } else {
    DropTrailingBackslash(path);
  }
  return found ? -1 : 0;
}

std::string DriveOfPath(const std::string& path) {
  const std::size_t colon = path.find(':');
  if (colon == std::string::npos || colon == 0) return "";
  // "C:\Data" gives "C:". An empty drive, from a path without a colon, makes SetLocation refuse.
  return path.substr(colon - 1, 2);
}

std::string CurrentLocation;

int16_t SetLocation(const std::string& drive, const std::string& folder) {
  if (core::Trim(drive).empty() || core::Trim(folder).empty() || !files::IsFolder(core::Trim(folder))) return 0;
  CurrentLocation = EnsureTrailingBackslash(folder);
  return -1;
}

std::string EnsureTrailingBackslash(const std::string& path) {
  std::string trimmed = core::Trim(path);
  if (trimmed.empty() || trimmed.back() != '\\') trimmed += '\\';
  return trimmed;
}

// "C:\Docs\a.txt" gives "Docs\a.txt"; a path with fewer than two backslashes gives an empty
// string.
std::string LastFolderAndName(const std::string& path) {
  const std::size_t last = path.rfind('\\');
  if (last == std::string::npos || last == 0) return "";
  const std::size_t before = path.rfind('\\', last - 1);
  if (before == std::string::npos) return "";
  return path.substr(before + 1);
}

}  // namespace brev::fulltext
