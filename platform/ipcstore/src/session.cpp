// Session folder: <runtime dir>/brevwin-<uid>-<session id>, mode 0700.
//
// The runtime dir is $XDG_RUNTIME_DIR when set, else /tmp. The folder is
// checked before each use, so a folder that another user made or opened up is
// never used: the values in it steer what the programs do.
#include "ipcstore/session.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
  std::string id = RandomHex(16);
  if (setenv(kSessionEnvironmentVariable, id.c_str(), 1) != 0) return {};
  if (SessionFolder().empty()) return {};
  BegunSession() = id;
  return id;
}

void EndSession() {
  if (BegunSession().empty()) return;
  const std::string path = FolderPathFor(BegunSession());
  BegunSession().clear();
  struct stat st;
  // Only the checked folder itself: never through a link, never another's.
  if (lstat(path.c_str(), &st) != 0 || !IsSafeFolder(st)) return;
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

}  // namespace brev::ipcstore
