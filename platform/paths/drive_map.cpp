// The drive map in use: loaded from its file on first use, or set by a test.
#include <cstdlib>
#include <memory>
#include <mutex>

#include "codepage/codepage.h"
#include "drive_map_state.h"
#include "inifile/file_update.h"
#include "inifile/ini_document.h"
#include "paths/paths.h"

namespace brev::paths {
namespace {

std::mutex g_mutex;
// Null until the first use and after a reload. The map itself is const and is replaced as a whole,
// so a caller that holds the pointer keeps an unchanged map.
std::shared_ptr<const DriveMap> g_map;

// "C", "c" or "C:" -> 'C'; 0 for anything else.
char DriveLetterOf(std::string_view key) {
  if (key.size() == 2 && key[1] == ':') key.remove_suffix(1);
  if (key.size() != 1) return 0;
  char c = brev::codepage::ToUpper1252(key[0]);
  return (c >= 'A' && c <= 'Z') ? c : 0;
}

}  // namespace

std::string DriveMapFile() {
  // A variable that is set but empty counts as not set.
  if (const char* file = std::getenv("BREVWIN_DRIVEMAP"); file && *file) return file;
  return UserConfigFolder() + "/drives.ini";
}

// A file that cannot be read counts as empty and leaves only Z. Entries with an invalid letter or
// an empty folder are skipped; "C" and "C:" mean the same drive, and the later one wins.
DriveMap LoadDriveMap(const std::string& ini_path) {
  using brev::inifile::IniDocument;
  DriveMap map;
  IniDocument doc = IniDocument::Parse(brev::inifile::ReadWholeFile(ini_path).value_or(""));
  for (const std::string& key : doc.KeyNames("Drives")) {
    char letter = DriveLetterOf(key);
    std::string folder = doc.Get("Drives", key).value_or("");
    if (letter && !folder.empty()) map.drives[letter].folder = NormalizePosix(folder);
  }
  // Has to follow the drives: a name is kept only for a letter already mapped, or the index
  // operator would create a drive without a folder.
  for (const std::string& key : doc.KeyNames("Network")) {
    char letter = DriveLetterOf(key);
    if (letter && map.drives.count(letter)) map.drives[letter].network_name = doc.Get("Network", key).value_or("");
  }
  for (const std::string& key : doc.KeyNames("Shares")) {
    std::string folder = doc.Get("Shares", key).value_or("");
    // Only keys that begin with two backslashes count as shares.
    if (key.rfind("\\\\", 0) == 0 && !folder.empty()) map.shares.emplace_back(key, NormalizePosix(folder));
  }
  // Z stands for the root folder unless the file has mapped it already; try_emplace leaves an
  // existing entry alone.
  map.drives.try_emplace('Z', Drive{"/", ""});
  return map;
}

void SetDriveMap(DriveMap map) {
  auto shared = std::make_shared<const DriveMap>(std::move(map));
  std::lock_guard lock(g_mutex);
  g_map = std::move(shared);
}

void ReloadDriveMap() {
  std::lock_guard lock(g_mutex);
  g_map.reset();
}

// Loading happens under the lock, so threads that arrive together on first use load the file once.
std::shared_ptr<const DriveMap> CurrentDriveMap() {
  std::lock_guard lock(g_mutex);
  if (!g_map) g_map = std::make_shared<const DriveMap>(LoadDriveMap(DriveMapFile()));
  return g_map;
}

std::vector<std::pair<std::string, std::string>> MappedShares() { return CurrentDriveMap()->shares; }

std::vector<char> MappedDrives() {
  std::vector<char> letters;
  for (const auto& [letter, drive] : CurrentDriveMap()->drives) letters.push_back(letter);
  return letters;
}

std::optional<std::string> NetworkNameOfDrive(char letter) {
  char upper = brev::codepage::ToUpper1252(letter);
  // The local pointer keeps the map alive while the iterator is used, even if another thread
  // replaces it.
  auto map = CurrentDriveMap();
  auto it = map->drives.find(upper);
  if (it == map->drives.end() || it->second.network_name.empty()) return std::nullopt;
  return it->second.network_name;
}

}  // namespace brev::paths
