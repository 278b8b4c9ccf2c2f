// A file the process made and keeps open, read through its descriptor in
// place of its name. Where a file must lie under a name in a folder that
// others may write to (a copy the engine reads at the name it indexed), they
// may put another file there at any moment; while the name is pinned,
// ToPosix answers for it (the path in any case) the path of
// the descriptor, /proc/self/fd/N, so that whatever this process opens by
// that name is the very file it made. Other processes still see the name.
#pragma once

#include <string>

namespace brev::paths {

class PinnedFile {
 public:
  PinnedFile() = default;
  // Pins the POSIX path to the open descriptor until this object goes.
  PinnedFile(std::string posix_path, int fd);
  PinnedFile(PinnedFile&& other) noexcept;
  PinnedFile& operator=(PinnedFile&& other) noexcept;
  PinnedFile(const PinnedFile&) = delete;
  PinnedFile& operator=(const PinnedFile&) = delete;
  ~PinnedFile();

 private:
  void Release();

  std::string path_;
  int fd_ = -1;
};

// The descriptor's path when `posix_path` is pinned, else `posix_path`.
std::string PinnedOr(std::string posix_path);

// Whether the path is the descriptor's path that PinnedOr answers for a name
// pinned now.
bool IsPinnedPath(const std::string& path);

}  // namespace brev::paths
