/*
 * Splits, shortens and completes Windows paths, and translates between drive letters and network
 * names. SplitPathParts and ClimbsAbove are the base: the functions that build a path take it
 * apart with the first and use the second to refuse ".." steps that lead out of the allowed
 * folder, which gives an empty string. GetNetConnections must have filled NetworkDriveTable before
 * GetNetworkPath and GetMappedDrive can translate anything.
 */
#include "core/network_paths.h"

#include <algorithm>

#include "codepage/codepage.h"
#include "core/session.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "paths/paths.h"

namespace brev::core {

// Element 0 stands for drive A and element 25 for Z. An empty entry means the drive has no network
// name.
std::array<std::string, 26> NetworkDriveTable;

// "C:\DATA\A.B.TXT" gives "C:", "\DATA\", "A.B" and ".TXT". The folder keeps its closing separator
// and the extension its dot, so the four parts can simply be joined again.
PathParts SplitPathParts(std::string_view path) {
  PathParts parts;
  if (path.size() >= 2 && path[1] == ':') {
    parts.drive = std::string(path.substr(0, 2));
    path.remove_prefix(2);
  }
  const size_t slash = path.find_last_of("\\/");
  if (slash != std::string_view::npos) {
    parts.folder = std::string(path.substr(0, slash + 1));
    path.remove_prefix(slash + 1);
  }
  const size_t dot = path.find_last_of('.');
  if (dot != std::string_view::npos) {
    parts.extension = std::string(path.substr(dot));
    path = path.substr(0, dot);
  }
  parts.name = std::string(path);
  for (std::string* part : {&parts.drive, &parts.folder, &parts.name, &parts.extension}) {
    // Replaced before trimming, so that unprintable characters at either end go as well.
    ReplaceNonPrintable(*part, " ");
    *part = Trim(*part);
  }
  return parts;
}

bool ClimbsAbove(std::string_view relative, int allowed) {
  int depth = 0;
  size_t start = 0;
  // The bound includes the size itself, which is harmless: the last part ends there and the next
  // start lies beyond it.
  while (start <= relative.size()) {
    size_t end = relative.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = relative.size();
    const std::string_view part = relative.substr(start, end - start);
    if (part == "..") {
      // Tested at each step, so going down again later does not make up for it. "A\..\..\B"
      // reaches -1, which is too far for 0 allowed levels but not for 1.
      if (--depth < -allowed) return true;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    start = end + 1;
  }
  return false;
}

bool IsAbsolutePath(std::string_view path) {
  return (!path.empty() && path[0] == '\\') || (path.size() >= 2 && path[1] == ':');
}

std::string ShortenPath(std::string_view path, int max_length) {
  if (static_cast<int>(path.size()) <= max_length) return std::string(path);
  const size_t slash = path.rfind('\\');
  if (slash == std::string_view::npos) return {};
  const std::string_view file = path.substr(slash + 1);
  // The 4 is the length of the "...\" put in the middle. With a limit of 30 and "REPORT.TXT", 16
  // leading characters remain, and 16 + 4 + 10 is 30 again.
  const int keep = max_length - static_cast<int>(file.size()) - 4;
  // With fewer than three leading characters left nothing useful would show, so the answer is
  // empty.
  if (keep <= 2) return {};
  return std::string(path.substr(0, static_cast<size_t>(keep))) + "...\\" + std::string(file);
}

std::string MakeAbsolutePath(std::string_view path) {
  const PathParts parts = SplitPathParts(path);
  if (!parts.drive.empty()) return std::string(path);
  std::string program = Trim(GetProgramPath());
  if (program == "\\") program = paths::ToWindows(paths::ProgramFolder()) + "\\";
  // The made-up file name lets SplitPathParts see the program path as drive and folder.
  const PathParts base = SplitPathParts(program + "X.EXE");
  const bool root_relative = !parts.folder.empty() && parts.folder[0] == '\\';
  // A program-relative path may reach the installation folder above the
  // program folder, as the programs' own "..\" paths do, but no further.
  if (!root_relative && ClimbsAbove(parts.folder, 1)) return {};
  return base.drive + (root_relative ? "" : base.folder) + parts.folder + parts.name + parts.extension;
}

// A `relational` of -1 returns the stored path untouched. Otherwise the result depends on whether
// the base directory has a drive and whether the stored path does.
std::string MakeAbsoluteDataPath(std::string_view stored, int16_t relational) {
  if (relational == -1) return std::string(stored);
  const PathParts parts = SplitPathParts(stored);
  PathParts base = SplitPathParts(VersionImageDir);
  const std::string standard = ReadStandardDataDir(GetProgramPath());
  if (!standard.empty())
    base = SplitPathParts((standard.back() == '\\' ? standard : standard + "\\") + "XXX.DAT");

  const std::string file = parts.name + parts.extension;
  // Name and extension are checked joined, because SplitPathParts divides a last part of ".." into
  // "." and ".".
  if (ClimbsAbove(file, 0)) return {};
  if (base.drive.empty()) {
    // A share (or a relative standard data directory) holds the files directly.
    return base.folder + file;
  }
  if (stored.find(':') == std::string_view::npos) {
    // Keeps the last nine characters of the folder, such as "IMG00001\" from "\ARCHIVE\IMG00001\",
    // and puts them below VersionImageDir.
    const std::string tail =
        Trim(parts.folder.size() > 9 ? parts.folder.substr(parts.folder.size() - 9) : parts.folder);
    if (ClimbsAbove(tail, 0)) return {};
    return VersionImageDir + tail + file;
  }
  // A stored absolute path is used where it points, but never climbs above its drive.
  if (ClimbsAbove(parts.folder, 0)) return {};
  const size_t first = parts.folder.find('\\');
  const std::string folder = first == std::string::npos ? parts.folder : parts.folder.substr(first + 1);
  return parts.drive + "\\" + folder + file;
}

void GetNetConnections() {
  for (int i = 0; i < 26; ++i) {
    const auto name = paths::NetworkNameOfDrive(static_cast<char>('A' + i));
    if (!name) {
      NetworkDriveTable[i].clear();
      continue;
    }
    std::string text = *name;
    ReplaceNonPrintable(text, " ");
    // The brackets and capitals give entries the form that GetMappedDrive compares with.
    NetworkDriveTable[i] = "[" + codepage::ToUpper1252(Trim(text)) + "]";
  }
}

std::string GetNetworkPath(const std::string& path, int16_t plain) {
  TraceMsg("GetNetworkPath Start");
  std::string answer = path;
  const char letter = path.empty() ? '\0' : codepage::ToUpper1252(path[0]);
  if (letter >= 'A' && letter <= 'Z' && !IsBlank(NetworkDriveTable[letter - 'A'])) {
    std::string entry = NetworkDriveTable[letter - 'A'];
    if (plain != 0) entry.erase(std::remove_if(entry.begin(), entry.end(), [](char c) { return c == '[' || c == ']'; }),
                                entry.end());
    // The network name takes the place of the first two characters, drive letter and colon. With K
    // mapped to [\\SRV\DATA], "K:\A.TXT" becomes "[\\SRV\DATA]\A.TXT", or the same without
    // brackets when `plain` is nonzero.
    answer = Trim(entry) + (path.size() > 2 ? path.substr(2) : std::string());
  }
  TraceMsg("GetNetworkPath End");
  return answer;
}

// Turns a bracketed network name back into a drive letter. A path without brackets and a double
// backslash comes back unchanged; a name that is not in the table gives an empty string.
std::string GetMappedDrive(const std::string& path) {
  if (path.find(']') == std::string::npos || path.find('[') == std::string::npos ||
      path.find("\\\\") == std::string::npos)
    return path;
  const size_t close = path.find(']');
  const std::string head = path.substr(0, close + 1);
  const std::string rest = path.substr(close + 1);
  if (ClimbsAbove(rest, 0)) return {};
  for (int i = 0; i < 26; ++i) {
    if (SameText(NetworkDriveTable[i], head)) return std::string(1, static_cast<char>('A' + i)) + ":" + rest;
  }
  return {};
}

}  // namespace brev::core
