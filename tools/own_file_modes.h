// The modes and group of what one user made in an installation's data folder,
// changed without following a link: a group member may swap any name in a
// shared folder (it has no sticky bit) for a link or a hard link to another
// file, and a change made through the name would land on that file.
//
// The data folder itself is named by the layout with every link in its name
// resolved, once (the folder named is the layout's own choice); from there
// on nothing is reached by name. The folder is opened from the root folder
// one part at a time and every name below it in the folder before it, none
// through a link: a link found on the way was put there since, and stops
// what was asked, named.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace brev::layout {

// A folder held open (O_PATH) where it was found, or why it was not.
class ReachedFolder {
 public:
  ReachedFolder() = default;
  ~ReachedFolder();
  ReachedFolder(ReachedFolder&& other) noexcept;
  ReachedFolder& operator=(ReachedFolder&& other) noexcept;
  ReachedFolder(const ReachedFolder&) = delete;
  ReachedFolder& operator=(const ReachedFolder&) = delete;

  // The folder at the absolute `path`, each of its parts opened in the one
  // before it from the root folder, never through a link.
  static ReachedFolder Open(const std::string& path);
  // The folder at `relative` (parts separated by "/"; none "." or "..")
  // below this one, reached the same way; where `make` is not 0, each
  // missing part made with that mode (less what the umask takes).
  ReachedFolder Below(const std::string& relative, mode_t make) const;

  bool open() const { return fd_ >= 0; }
  // Whether an account other than this user and root may have put the folder
  // where it was found: a folder on the way from the root folder lets
  // another account add or move names in it.
  bool others_may_place() const { return others_may_place_; }
  // Nothing at the name (and nothing else wrong): not open, no error.
  bool missing() const { return fd_ < 0 && error_.empty(); }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // A link or something other than a folder on the way, or the system's
  // reason, the name included.
  const std::string& error() const { return error_; }

 private:
  ReachedFolder(int fd, std::string path, std::string error);
  ReachedFolder Part(const std::string& name, mode_t make) const;

  int fd_ = -1;
  std::string path_, error_;
  bool others_may_place_ = false;
};

// Whether an account other than this user and root may add names to the
// folder open as `parent` (O_PATH) or move them in it, and so may have put
// there an entry that `owner` owns: who may write the folder is the
// platform's one answer (files/who_may_write.h); in a sticky folder only an
// entry's own owner, the folder's and root may move it.
bool OthersMayPlaceIn(int parent, uid_t owner);

struct OwnModesRun {
  // What was left as it is and why, one line each: a file with other names,
  // and what the group is not given (below).
  std::vector<std::string> passed_over;
  // What could not be changed, with the system's reason, and a link on the
  // way to the folder.
  std::vector<std::string> errors;
};

// Everything under the folder at the absolute `folder` (the folder itself
// included, reached as ReachedFolder::Open reaches it) that this user owns:
// private (folders 0700, files 0600), or, with `group`, the group's (that
// group, folders 2770, files 0660, "install.ini" 0640). Every name below
// `folder` is opened without following a link, and a link is never changed;
// each change is made on the file opened, after checking on it that this
// user owns it and, for a file, that it has no other name. A folder that is
// missing is nothing to do.
//
// The group is never given what it could not read before, unless no other
// account could have put it where it lies: each folder on the way to it, as
// found before any change, lets no one but this user (and root) add or move
// names in it. Where others could, a member may have moved there a file
// that is private to this user from anywhere else they may write, so such a
// file or folder (and what is in it) is left as it is and named, with the
// commands that share it.
OwnModesRun SetOwnModes(const std::string& folder, std::optional<gid_t> group);

}  // namespace brev::layout
