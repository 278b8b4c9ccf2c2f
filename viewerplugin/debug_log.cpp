/*
 * Switches debugging on when a marker file is present and appends entries to a log in the same
 * folder. InitDebugSwitch and WriteDebugLog both get the folder from DebugFolder, so neither goes
 * on when it could not be made private. WriteDebugLog does not look at DebugEnabled itself: its
 * callers test the flag first.
 */
#include "debug_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "paths/paths.h"
#include "paths/private_folder.h"
#include "plugin_constants.h"

namespace brev::fennick {

bool DebugEnabled = false;

std::string DebugFolder() {
  const std::string folder = paths::UserConfigFolder();
  if (folder.empty()) return "";
  // The settings folder's parent may not exist yet on a fresh account.
  ::mkdir(folder.substr(0, folder.rfind('/')).c_str(), 0700);
  return paths::EnsurePrivateFolder(folder) ? folder : "";
}

bool InitDebugSwitch() {
  const std::string folder = DebugFolder();
  struct stat status;
  DebugEnabled = !folder.empty() && ::stat((folder + "/" + DebugMarkerFile).c_str(), &status) == 0;
  return DebugEnabled;
}

void WriteDebugLog(const std::string& line) {
  const std::string folder = DebugFolder();
  if (folder.empty()) return;
  const std::string path = folder + "/" + DebugLogFile;
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;  // an entry that can't be written is dropped
  struct stat status;
  // Checked on the open descriptor, not the path, so the file examined is the very file written
  // to.
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::getuid()) {
    ::close(fd);
    return;
  }
  std::string entry;
  for (char c : line + "\n") {
    if (c == '\n') entry += '\r';
    entry += c;
  }
  // write may take only part of the entry; the loop goes on after the bytes already written.
  for (std::size_t written = 0; written < entry.size();) {
    const ssize_t n = ::write(fd, entry.data() + written, entry.size() - written);
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

}  // namespace brev::fennick
