// Helpers for tests: a private temporary folder removed with everything in it,
// and an environment variable set for one scope.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace brev::testsupport {

class TempDir {
 public:
  // In the temporary folder ($TMPDIR, else /tmp).
  TempDir() : TempDir(std::filesystem::temp_directory_path()) {}
  // Under `root`: /tmp for a path that must be short, or that other
  // accounts must reach, whatever $TMPDIR is.
  explicit TempDir(const std::filesystem::path& root) {
    std::string tmpl = (root / "brevtest.XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& rel) const { return path_ / rel; }

 private:
  std::filesystem::path path_;
};

namespace detail {
struct FolderToRemove {
  std::filesystem::path path;
  pid_t owner;
};
inline std::vector<FolderToRemove>& FoldersToRemove() {
  static auto* folders = new std::vector<FolderToRemove>;
  return *folders;
}
}  // namespace detail

// Removes the folders this process asked RemoveAtExit to remove: at its
// normal end, or before a forked child ends without the exit handlers.
inline void RemoveFoldersOfThisProcess() {
  std::vector<detail::FolderToRemove>& folders = detail::FoldersToRemove();
  std::erase_if(folders, [](const detail::FolderToRemove& folder) {
    if (folder.owner != getpid()) return false;
    std::error_code ignored;
    std::filesystem::remove_all(folder.path, ignored);
    return true;
  });
}

// Removes a folder when the process that asked ends normally (not in a forked
// child): for folders that live as long as a test program, whose owners are
// never destroyed.
inline void RemoveAtExit(const std::filesystem::path& folder) {
  static const bool registered = std::atexit(RemoveFoldersOfThisProcess) == 0;
  (void)registered;
  detail::FoldersToRemove().push_back({folder, getpid()});
}

// Sets (or, given nullopt, unsets) a variable and puts the old state back.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
    if (const char* old = getenv(name_.c_str())) old_ = old;
    Apply(value);
  }
  ~ScopedEnv() { Apply(old_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void Apply(const std::optional<std::string>& value) {
    if (value) {
      setenv(name_.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace brev::testsupport
