// Windows-form <-> POSIX path conversion through the drive map.
//
// A Windows path is first anchored: a root folder (of a drive or share) plus
// the components below it. Relative components are applied to the anchor by
// text, ".." stopping at the root; the result is then looked up on disk one
// component at a time without case.
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "codepage/codepage.h"
#include "drive_map_state.h"
#include "folder_names.h"
#include "paths/paths.h"
#include "paths/pinned_files.h"

namespace brev::paths {
namespace {

using brev::codepage::Cp1252ToUtf8;
using brev::codepage::EqualsNoCase1252;
using brev::codepage::ToUpper1252;
using brev::codepage::Utf8ToCp1252;

struct Anchor {
  char drive = 0;                  // drive letter of the root, 0 for a share or none
  std::string root;                // POSIX folder
  std::vector<std::string> parts;  // UTF-8 components below root
};

std::vector<std::string_view> Split(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  while (!text.empty()) {
    size_t at = text.find(sep);
    std::string_view part = text.substr(0, at);
    if (!part.empty()) parts.push_back(part);
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + 1);
  }
  return parts;
}

std::string Join(const std::string& root, const std::vector<std::string>& parts, size_t count) {
  std::string out = root == "/" ? "" : root;
  for (size_t i = 0; i < count; ++i) out += "/" + parts[i];
  return out.empty() ? "/" : out;
}

// Length of `folder` when it is `path` or a folder above it, else 0.
size_t PrefixLength(const std::string& folder, const std::string& path) {
  if (folder == "/") return 1;
  if (path == folder) return folder.size();
  if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/')
    return folder.size();
  return 0;
}

// The drive or share whose folder holds the normalised POSIX path most
// closely. `name` is "C:" or "\\SERVER\SHARE"; empty when nothing holds it.
struct Holder {
  std::string name;
  char drive = 0;
  std::string folder;
};

Holder FindHolder(const DriveMap& map, const std::string& path) {
  Holder best;
  size_t best_len = 0;
  for (const auto& [letter, drive] : map.drives) {
    size_t len = PrefixLength(drive.folder, path);
    if (len > best_len) {
      best_len = len;
      best = Holder{std::string(1, letter) + ":", letter, drive.folder};
    }
  }
  for (const auto& [share, folder] : map.shares) {
    size_t len = PrefixLength(folder, path);
    if (len > best_len) {
      best_len = len;
      best = Holder{share, 0, folder};
    }
  }
  return best;
}

Anchor AnchorOf(const DriveMap& map, std::string_view posix_base) {
  std::string base = NormalizePosix(posix_base);
  Holder holder = FindHolder(map, base);
  Anchor a;
  a.drive = holder.drive;
  a.root = holder.name.empty() ? "/" : holder.folder;
  std::string_view below = std::string_view(base).substr(a.root == "/" ? 0 : a.root.size());
  for (std::string_view part : Split(below, '/')) a.parts.emplace_back(part);
  return a;
}

std::optional<std::string> ShareFolder(const DriveMap& map, std::string_view server, std::string_view share) {
  std::string unc = "\\\\" + std::string(server) + "\\" + std::string(share);
  for (const auto& [name, folder] : map.shares)
    if (EqualsNoCase1252(name, unc)) return folder;
  for (const auto& [letter, drive] : map.drives)
    if (!drive.network_name.empty() && EqualsNoCase1252(drive.network_name, unc)) return drive.folder;
  return std::nullopt;
}

// The name in `folder` that matches `name` without case; `name` itself when
// it exists as given.
std::optional<std::string> FindEntry(const std::string& folder, const std::string& name) {
  struct stat st {};
  std::string exact = Join(folder, {name}, 1);
  if (lstat(exact.c_str(), &st) == 0) return name;
  return Find_Name_No_Case(folder, name);
}

std::string Resolve(const std::string& root, std::vector<std::string> parts) {
  std::string folder = root;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::optional<std::string> found = FindEntry(folder, parts[i]);
    if (!found) break;  // the rest does not exist: keep it as given
    parts[i] = *found;
    folder = Join(folder, {parts[i]}, 1);
  }
  return Join(root, parts, parts.size());
}

bool IsSlash(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::string ToPosix(std::string_view windows_path) { return ToPosix(windows_path, NormalizePosix(".")); }

std::string ToPosix(std::string_view windows_path, std::string_view posix_base) {
  if (windows_path.empty()) return {};
  auto map = CurrentDriveMap();
  std::string path(windows_path);
  std::replace(path.begin(), path.end(), '/', '\\');
  std::string_view rest = path;
  Anchor anchor;

  if (rest.size() >= 2 && IsSlash(rest[0]) && IsSlash(rest[1])) {
    // "\\SERVER\SHARE\rest": take the two names off the front.
    std::string_view names[2];
    for (std::string_view& name : names) {
      rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of('\\')));
      name = rest.substr(0, rest.find('\\'));
      rest.remove_prefix(name.size());
    }
    if (names[0].empty() || names[1].empty()) return {};
    std::optional<std::string> folder = ShareFolder(*map, names[0], names[1]);
    if (!folder) return {};
    anchor.root = *folder;
  } else if (rest.size() >= 2 && rest[1] == ':') {
    char letter = ToUpper1252(rest[0]);
    auto drive = map->drives.find(letter);
    if (drive == map->drives.end()) return {};
    rest.remove_prefix(2);
    Anchor current = AnchorOf(*map, posix_base);
    if (rest.empty() || !IsSlash(rest[0])) {
      if (current.drive == letter) anchor = current;  // "C:name" is relative to C:'s current folder
    }
    anchor.drive = letter;
    anchor.root = drive->second.folder;
  } else {
    anchor = AnchorOf(*map, posix_base);
    if (!rest.empty() && IsSlash(rest[0])) anchor.parts.clear();  // "\name": root of the current drive
  }

  for (std::string_view part : Split(rest, '\\')) {
    if (part == ".") continue;
    if (part == "..") {
      if (!anchor.parts.empty()) anchor.parts.pop_back();
      continue;
    }
    anchor.parts.push_back(Cp1252ToUtf8(part));
  }
  return PinnedOr(Resolve(anchor.root, std::move(anchor.parts)));
}

std::string ToWindows(std::string_view posix_path) {
  auto map = CurrentDriveMap();
  std::string path = NormalizePosix(posix_path);
  Holder holder = FindHolder(*map, path);
  if (holder.name.empty()) return {};
  std::string out = holder.name;
  std::string_view below = std::string_view(path).substr(holder.folder == "/" ? 0 : holder.folder.size());
  for (std::string_view part : Split(below, '/')) out += "\\" + Utf8ToCp1252(part);
  if (out == holder.name && holder.drive) out += "\\";  // "C:\" for the root of a drive
  return out;
}

}  // namespace brev::paths
