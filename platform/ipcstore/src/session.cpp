// Session folder: <runtime dir>/brevwin-<uid>-<session id>, mode 0700.
//
// The runtime dir is $XDG_RUNTIME_DIR when set, else /tmp. The folder is
// checked before each use, so a folder that another user made or opened up is
// never used: the values in it steer what the programs do.
//
// A begun session's folder is locked (flock) by the process that began it
// for as long as that process, or a program it started with the descriptor,
// runs: a launcher killed leaves an unlocked folder, which the next
// BeginSession of the same user sweeps.
#include "ipcstore/session.h"

#include <fcntl.h>
#include <dirent.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

#include "session_folder.h"

namespace brev::ipcstore {
namespace {

constexpr const char* kDefaultSessionId = "default";
constexpr std::size_t kMaxSessionIdLength = 64;

bool IsPlainWord(const std::string& id) {
  if (id.empty() || id.size() > kMaxSessionIdLength) return false;
  for (char c : id) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::string RuntimeDir() {
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  if (dir != nullptr && dir[0] == '/') return dir;
  return "/tmp";
}

std::string FolderPathFor(const std::string& id) {
  return RuntimeDir() + "/brevwin-" + std::to_string(geteuid()) + "-" + id;
}

bool IsSafeFolder(const struct stat& st) {
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

constexpr std::size_t kBegunIdBytes = 16;
// A begun session's folder is made under this mark first and renamed once
// locked, so that no sweep meets it unlocked.
constexpr const char* kBeingMade = "new-";

// The lock of each session this process began: id -> the folder's descriptor.
std::map<std::string, int>& HeldSessions() {
  static std::map<std::string, int> held;
  return held;
}

// Whether `id` is one BeginSession makes (never the default session, which
// programs started without the launcher share and nobody locks).
bool IsBegunId(std::string id) {
  if (id.starts_with(kBeingMade)) id.erase(0, std::strlen(kBeingMade));
  if (id.size() != 2 * kBegunIdBytes) return false;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// Removes the folders of begun sessions whose every process has ended.
void SweepEndedSessions() {
  const std::string dir = RuntimeDir();
  const std::string own = "brevwin-" + std::to_string(geteuid()) + "-";
  DIR* listing = opendir(dir.c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (!name.starts_with(own) || !IsBegunId(name.substr(own.size()))) continue;
    const std::string path = dir + "/" + name;
    UniqueFd fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat held, named;
    if (!fd || fstat(fd.get(), &held) != 0 || !IsSafeFolder(held) || flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    // Only the checked folder itself: never through a link, never another's.
    if (lstat(path.c_str(), &named) != 0 || named.st_ino != held.st_ino || named.st_dev != held.st_dev) continue;
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  closedir(listing);
}

}  // namespace

std::string RandomHex(std::size_t bytes) {
  unsigned char raw[32];
  if (bytes > sizeof raw) bytes = sizeof raw;
  std::size_t got = 0;
  while (got < bytes) {
    ssize_t n = getrandom(raw + got, bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::abort();  // no entropy source: nothing sound to fall back on
    }
    got += static_cast<std::size_t>(n);
  }
  std::string hex;
  char pair[3];
  for (std::size_t i = 0; i < bytes; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", raw[i]);
    hex += pair;
  }
  return hex;
}

std::string SessionId() {
  const char* id = std::getenv(kSessionEnvironmentVariable);
  if (id == nullptr || id[0] == '\0') return kDefaultSessionId;
  std::string text = id;
  return IsPlainWord(text) ? text : std::string();
}

std::string SessionFolder() {
  std::string id = SessionId();
  if (id.empty()) return {};
  std::string path = FolderPathFor(id);
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return {};
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !IsSafeFolder(st)) return {};
  return path;
}

UniqueFd OpenSessionFolder() {
  std::string path = SessionFolder();
  if (path.empty()) return UniqueFd();
  UniqueFd fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st;
  // Checked again on the open descriptor: the path may have changed meanwhile.
  if (!fd || fstat(fd.get(), &st) != 0 || !IsSafeFolder(st)) return UniqueFd();
  return fd;
}

std::string& BegunSession() {
  static std::string id;
  return id;
}

std::string BeginSession() {
  SweepEndedSessions();
  std::string id = RandomHex(kBegunIdBytes);
  const std::string being_made = FolderPathFor(kBeingMade + id);
  if (mkdir(being_made.c_str(), 0700) != 0) return {};
  // Inherited by the programs it starts (no close-on-exec): they belong to
  // the session and keep it while they run.
  const int lock = open(being_made.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  struct stat st;
  if (lock < 0 || fstat(lock, &st) != 0 || !IsSafeFolder(st) || flock(lock, LOCK_EX) != 0 ||
      rename(being_made.c_str(), FolderPathFor(id).c_str()) != 0) {
    if (lock >= 0) close(lock);
    rmdir(being_made.c_str());
    return {};
  }
  HeldSessions()[id] = lock;
  if (setenv(kSessionEnvironmentVariable, id.c_str(), 1) != 0) return {};
  if (SessionFolder().empty()) return {};
  BegunSession() = id;
  return id;
}

void EndSession() {
  if (BegunSession().empty()) return;
  const std::string path = FolderPathFor(BegunSession());
  if (const auto held = HeldSessions().find(BegunSession()); held != HeldSessions().end()) {
    close(held->second);
    HeldSessions().erase(held);
  }
  BegunSession().clear();
  struct stat st;
  // Only the checked folder itself: never through a link, never another's.
  if (lstat(path.c_str(), &st) != 0 || !IsSafeFolder(st)) return;
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

}  // namespace brev::ipcstore
