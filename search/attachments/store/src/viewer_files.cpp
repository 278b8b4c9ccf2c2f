/*
 * Splits paths as plain text and picks a working folder from BREVWIN.INI or, failing that, the
 * user's configuration folder.
 */
#include "attachments/viewer_files.h"

#include "core/session.h"
#include "core/texts.h"
#include "paths/paths.h"
#include "profile/profile.h"

namespace brev::attachments {

namespace {
constexpr size_t kWindowsDirBuffer = 145;
}

void GetExtension(const std::string& path, std::string& extension) {
  const size_t dot = path.rfind('.');
  // With no dot, the caller's `extension` keeps its old value.
  if (dot == std::string::npos) return;
  extension = path.substr(dot + 1);
  // In "C:\a.b\file" the last dot is a folder's: "b\file" is cut out, then cleared.
  if (extension.find('\\') != std::string::npos) extension.clear();
}

std::string NamePart(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string GetWindowsDir() {
  char buffer[kWindowsDirBuffer] = {};
  const std::string ini = core::GetProgramPath() + "BREVWIN.INI";
  GetPrivateProfileString("Paths", "WindowsDir", "", buffer, sizeof buffer, ini.c_str());
  std::string folder = core::Trim(buffer);
  // Cut to 144 characters, as the buffer limits the ini value; the closing backslash may make it
  // 145.
  if (folder.empty()) folder = paths::ToWindows(paths::UserConfigFolder()).substr(0, kWindowsDirBuffer - 1);
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder;
}

bool HasOutsideViewer(const std::string&) { return false; }

}  // namespace brev::attachments
