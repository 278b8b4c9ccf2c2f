/*
 * Makes and removes a private work folder for the signed-on user, "tmp\<user>\work.…", and keeps
 * its path in both POSIX and Windows form. Failures to make it are thrown, while failures to
 * remove it are ignored.
 */
#include "launcher/user_work_folder.h"

#include <filesystem>
#include <stdexcept>

#include "core/session.h"
#include "core/texts.h"
#include "launcher/launcher_state.h"
#include "paths/paths.h"
#include "paths/private_folder.h"

namespace brev::launcher {

namespace fs = std::filesystem;

UserWorkFolder MakeUserWorkFolder() {
  const std::string tmp = core::GetProgramPath() + (QueryLauncherMode ? "..\\tmp\\" : "tmp\\");
  const std::string user = core::Trim(SignedOnUserId);
  // The user id becomes a folder name, so it must not lead elsewhere: ".." would name the parent
  // of tmp.
  if (user.empty() || user.find_first_of("\\/:") != std::string::npos || user == "." || user == "..")
    throw std::runtime_error("No temporary folder for the user " + user);
  const std::string tmp_posix = paths::ToPosix(tmp);
  std::error_code error;
  if (tmp_posix.empty() || !fs::is_directory(tmp_posix, error)) throw std::runtime_error("Path not found: " + tmp);
  UserWorkFolder folder;
  folder.user_folder = paths::ToPosix(tmp + user);
  folder.posix = paths::MakeFreshPrivateFolder(folder.user_folder, "work.");
  if (folder.posix.empty()) throw std::runtime_error("Path/File access error: " + tmp + user);
  // Takes the last part of the new POSIX path, so that both forms name the same folder.
  folder.windows = tmp + user + "\\" + fs::path(folder.posix).filename().string() + "\\";
  return folder;
}

void RemoveUserWorkFolder(const UserWorkFolder& folder) {
  std::error_code ignored;
  if (!folder.posix.empty()) fs::remove_all(folder.posix, ignored);
  // Work folders of other runs may still lie here, so the user's folder goes only when it is
  // empty.
  if (!folder.user_folder.empty() && fs::is_empty(folder.user_folder, ignored))
    fs::remove(folder.user_folder, ignored);
}

}  // namespace brev::launcher
