// Session folder: <runtime folder>/brevwin-<uid>-<session id>, mode 0700,
// in the user's runtime folder (paths/runtime_folder.h: $XDG_RUNTIME_DIR, or
// a private folder in /tmp that nobody else can name in advance). The folder
// is checked before each use, so a folder that another user made or opened up
// is never used: the values in it steer what the programs do.
//
// A begun session's folder is locked (flock) by the process that began it
// for as long as that process, or a program it started with the descriptor,
// runs: a launcher killed leaves an unlocked folder, which the next
// BeginSession of the same user sweeps. Many processes of one user may begin
// sessions at the same moment (the launcher, a program, a scheduled index
// run), so the sweep removes only what is provably ended:
// - a begun session's folder ("<id>") is made under another name and takes
//   its name only once locked: unlocked, its every process has ended;
// - a folder still under that other name ("new-<id>") is half made. Its maker
//   holds the user's begin lock (the runtime folder itself, locked shared by
//   every maker from before its mkdir until its folder is locked, so that it
//   leaves no file behind), so a sweep that holds that lock exclusively knows
//   each unlocked "new-" folder's maker is gone, whatever became of its
//   process id; a sweep that cannot take it leaves them for a later one.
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
#include <vector>

#include "paths/runtime_folder.h"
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

std::string OwnPrefix() { return "brevwin-" + std::to_string(geteuid()) + "-"; }

// "" when the user has no runtime folder.
std::string FolderPathFor(const std::string& id) {
  const std::string runtime = paths::UserRuntimeFolder();
  return runtime.empty() ? "" : runtime + "/" + OwnPrefix() + id;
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

// Whether `id` names a session BeginSession made (never the default session,
// which programs started without the launcher share and nobody locks).
bool IsBegunId(const std::string& id) {
  if (id.size() != 2 * kBegunIdBytes) return false;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// The user's begin lock: the runtime folder that holds the session folders
// (see the top).
UniqueFd OpenBeginLock(const std::string& runtime) {
  return UniqueFd(open(runtime.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// Removes the folder when nobody holds its lock: only the checked folder
// itself, never through a link, never another's.
void RemoveWhenUnlocked(const std::string& path) {
  UniqueFd fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat held, named;
  if (!fd || fstat(fd.get(), &held) != 0 || !IsSafeFolder(held) || flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return;
  if (lstat(path.c_str(), &named) != 0 || named.st_ino != held.st_ino || named.st_dev != held.st_dev) return;
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

// Removes the folders of begun sessions whose every process has ended, and
// the half-made ones whose maker is gone.
void SweepEndedSessions(const std::string& runtime) {
  const std::string own = OwnPrefix();
  std::vector<std::string> half_made;
  if (DIR* listing = opendir(runtime.c_str())) {
    while (const dirent* entry = readdir(listing)) {
      const std::string name = entry->d_name;
      if (!name.starts_with(own)) continue;
      const std::string id = name.substr(own.size());
      if (IsBegunId(id))
        RemoveWhenUnlocked(runtime + "/" + name);
      else if (id.starts_with(kBeingMade) && IsBegunId(id.substr(std::strlen(kBeingMade))))
        half_made.push_back(runtime + "/" + name);
    }
    closedir(listing);
  }
  if (half_made.empty()) return;
  const UniqueFd begin = OpenBeginLock(runtime);
  if (!begin || flock(begin.get(), LOCK_EX | LOCK_NB) != 0) return;
  for (const std::string& path : half_made) RemoveWhenUnlocked(path);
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
  if (path.empty() || (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)) return {};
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
  const std::string runtime = paths::UserRuntimeFolder();
  if (runtime.empty()) return {};
  SweepEndedSessions(runtime);
  const std::string id = RandomHex(kBegunIdBytes);
  const std::string being_made = FolderPathFor(kBeingMade + id);
  int lock = -1;
  {
    // Held from before the folder exists until it is locked (see the top).
    const UniqueFd begin = OpenBeginLock(runtime);
    if (!begin || flock(begin.get(), LOCK_SH) != 0 || mkdir(being_made.c_str(), 0700) != 0) return {};
    // Inherited by the programs it starts (no close-on-exec): they belong to
    // the session and keep it while they run.
    lock = open(being_made.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    struct stat st;
    if (lock < 0 || fstat(lock, &st) != 0 || !IsSafeFolder(st) || flock(lock, LOCK_EX) != 0 ||
        rename(being_made.c_str(), FolderPathFor(id).c_str()) != 0) {
      if (lock >= 0) close(lock);
      rmdir(being_made.c_str());
      return {};
    }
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
