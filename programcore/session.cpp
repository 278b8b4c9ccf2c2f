/*
 * Holds session-wide settings and fills some of them from named values in the ipc store and from
 * StandardDataDir in BREVWIN.INI. GetProgramPath finds the program folder, and the directory
 * functions build on it, so their results depend on what the store holds at the time. Flags and
 * status results share one convention: -1 is yes or success, 0 is no or failure.
 * IsRelationalBackEnd has to run before CheckDovranePath, which decides by the RelationalBackEnd
 * flag it sets.
 */
#include "core/session.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "codepage/codepage.h"
#include "core/network_paths.h"
#include "core/texts.h"
#include "files/files.h"
#include "ipcstore/ipcstore.h"
#include "paths/paths.h"
#include "profile/profile.h"

namespace brev::core {

int16_t MainConnection = -1;
int16_t StartupComplete = 0;
int32_t LauncherWindow = 0;
char DbEngineLetter = '\0';
std::string UserId;
std::string UserLevel(10, ' ');
std::string UserAoNo(10, ' ');
std::string DbPrefix;
std::string DatabaseName(10, ' ');
std::string ComponentDatabaseName(10, ' ');
std::string DatabaseDir;
std::string OpenFilesDatabase(10, ' ');
std::string ProgramDir;
std::string ImageDir;
std::string ImageDirAsRead;
std::string ImageDirFull;
std::string ComponentStoreDir;
std::string TempDir;
std::string LineBreak = "\r\n";
int16_t SortLimit = 500;
int16_t RelationalBackEnd = 0;
std::string VersionImageDir;
std::string HelpFile;

namespace {
std::string WithFinalBackslash(std::string path) {
  if (path.empty() || path.back() != '\\') path += '\\';
  return path;
}
}  // namespace

// Empties value first, so after a return of 0 the caller holds an empty string and not its earlier
// default.
int16_t ipcReadString(const std::string& name, std::string& value) {
  value.clear();
  TraceMsg("ipcReadString:  Before io_read");
  // Learn the length first, then read the whole value into a buffer of that size.
  short length = 0;
  char probe[1];
  if (ipc_read_cap(name.c_str(), probe, 0, &length) != IPC_OK) return 0;
  // At least one byte is allocated so that data() points at real storage even for an empty value.
  std::vector<char> buffer(static_cast<size_t>(std::max<short>(length, 1)), ' ');
  short again = 0;
  if (ipc_read_cap(name.c_str(), buffer.data(), length, &again) != IPC_OK) return 0;
  // The value may change between the two reads; the smaller length keeps the copy inside what was
  // both allocated and reported.
  value.assign(buffer.data(), static_cast<size_t>(std::min(length, again)));
  return -1;
}

std::string GetProgramPath() {
  std::string path;
  if (!ipcReadString("BREVWIN_PATH", path)) path = paths::ToWindows(paths::ProgramFolder());
  return WithFinalBackslash(std::move(path));
}

std::string GetDbEngine() {
  std::string value;
  if (!ipcReadString("DB_ENGINE", value)) {
    const char nul = '\0';
    ipc_write("DB_ENGINE", &nul, 1);
    return std::string(1, '\0');
  }
  return Trim(codepage::ToUpper1252(value));
}

std::string ReadStandardDataDir(const std::string& folder) {
  char buffer[200] = {};
  const std::string ini = TrimRight(folder) + "BREVWIN.INI";
  GetPrivateProfileString("DATABASE", "StandardDataDir", "", buffer, sizeof buffer, ini.c_str());
  return TrimRight(buffer);
}

// With StandardDataDir D:\BREV, TempDir becomes D:\BREV\TMP\. When the entry is empty, 0 is
// returned and the three directories keep their values.
int16_t GetStandardDirs() {
  const std::string value = ReadStandardDataDir(GetProgramPath());
  if (value.empty()) return 0;
  const std::string base = value.back() == '\\' ? value : value + "\\";
  ImageDirFull = base + "IMAGES\\";
  TempDir = base + "TMP\\";
  DatabaseDir = base + "DATA\\";
  return -1;
}

void CheckDovranePath(std::string& path) {
  TraceMsg("CheckDovranePath Start: " + path);
  if (RelationalBackEnd == 0) {
    TraceMsg("CheckDovranePath If True");
    std::string ignored;
    // Only the presence of STD_PATH_CHANGE counts, not its content: without it, data becomes
    // ..\data. A second call on the same string can add the prefix again.
    if (!IsAbsolutePath(path) && !ipcReadString("STD_PATH_CHANGE", ignored)) path = "..\\" + path;
  }
  TraceMsg("CheckDovranePath End: " + path);
}

void ConstructFullPath(const std::string& path, std::string& full) {
  full = path;
  if (path.find(":\\") == std::string::npos) {
    const std::string parent = GetProgramPath() + "..\\";
    TraceMsg("ConstructFullPath INI: " + parent + "brevwin.ini");
    const bool ini_exists = files::Exists(parent + "brevwin.ini");
    TraceMsg(std::string("ConstructFullPath INI found: ") + (ini_exists ? "Y" : "N"));
    std::string value;
    if (ini_exists) {
      value = ReadStandardDataDir(parent);
      value.erase(std::remove(value.begin(), value.end(), '\0'), value.end());
      value = Trim(value);
      TraceMsg("ConstructFullPath StandardDataDir: " + value);
    }
    // A relative directory stays inside the standard data directory, or
    // inside the installation folder above the program folder.
    if (!value.empty()) {
      full = ClimbsAbove(path, 0) ? std::string() : WithFinalBackslash(value) + path;
      TraceMsg("ConstructFullPath full path: " + full);
    } else if (!IsAbsolutePath(full)) {
      const bool below_parent = full.rfind("..\\", 0) == 0;
      if (ClimbsAbove(full, below_parent ? 1 : 0))
        full.clear();
      else
        full = below_parent ? GetProgramPath() + full : GetProgramPath() + "..\\" + full;
    }
  }
  // A refused path stays empty here; adding the backslash would turn it into the root of the
  // current drive.
  if (!IsBlank(full)) full = WithFinalBackslash(std::move(full));
}

void IsRelationalBackEnd(int16_t backend_type) {
  RelationalBackEnd = (backend_type == 2 || backend_type == 3) ? -1 : 0;
}

int16_t SortLimitFromText(const std::string& limit) {
  const std::string digits = Trim(limit);
  // Four digits at most keep stoi from overflowing. 0750 gives 750, while 499, 5001 and 12a all
  // give 500.
  if (digits.empty() || digits.size() > 4 ||
      !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
    return 500;
  const int value = std::stoi(digits);
  return static_cast<int16_t>(value < 500 || value > 5000 ? 500 : value);
}

// The targets are written one by one, so after a 0 some may already hold new values; use them only
// after -1.
int16_t ReadWorkspace(int32_t& top, int32_t& left, int32_t& width, int32_t& height) {
  int32_t* targets[] = {&top, &left, &width, &height};
  const char* names[] = {"WORKSPACE_TOP", "WORKSPACE_LEFT", "WORKSPACE_WIDTH", "WORKSPACE_HEIGHT"};
  for (int i = 0; i < 4; ++i) {
    std::string text;
    if (!ipcReadString(names[i], text)) return 0;
    const std::string trimmed = Trim(text);
    char* end = nullptr;
    const double value = std::strtod(trimmed.c_str(), &end);
    if (trimmed.empty() || *end != '\0' || value < INT32_MIN || value > INT32_MAX) return 0;
    *targets[i] = static_cast<int32_t>(std::nearbyint(value));
  }
  return -1;
}

void ChooseHelpFile() {
  HelpFile = MakeAbsolutePath("ZIREDAR.OVA");
  ipc_write("HELPFILE", HelpFile.data(), static_cast<short>(HelpFile.size()));
}

}  // namespace brev::core
