// A folder held by a descriptor of its own, so that a command runs in the
// very folder that was found and checked, whatever is renamed or linked in
// its place afterwards.
#pragma once

#include <filesystem>
#include <string>

#include "files/folder_below.h"
#include "ipcstore/unique_fd.h"

namespace brev::indexcommand {

class OpenFolder {
 public:
  OpenFolder() = default;

  int fd() const { return fd_.get(); }

  // The folder at `path`, links followed. Throws std::runtime_error naming it
  // when it cannot be opened or is not a folder.
  static OpenFolder At(const std::filesystem::path& path);
  // The folder held open elsewhere as `fd` (a descriptor of its own is
  // taken). Throws std::runtime_error when it cannot be.
  static OpenFolder Duplicate(int fd);
  // The folder at the absolute `path`, reached from the root folder one part
  // at a time, never through a link: a link anywhere on the way throws
  // std::runtime_error saying so, naming it; a folder that is missing gives a
  // folder that is not open (fd() < 0).
  static OpenFolder FromRoot(const std::filesystem::path& path);
  // The folder `name` inside this one, never through a link: a link there
  // throws std::runtime_error saying so, naming it as `shown`; a folder that
  // is missing gives a folder that is not open (fd() < 0).
  OpenFolder Below(const std::string& name, const std::filesystem::path& shown) const;

 private:
  explicit OpenFolder(int fd) : fd_(fd) {}
  static OpenFolder Reached(const files::FolderBelow& below, const std::filesystem::path& shown, bool opened);

  ipcstore::UniqueFd fd_;
};

}  // namespace brev::indexcommand
