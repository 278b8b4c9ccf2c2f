// Whom an index is shared with, and which documents a run over it may take
// in. An index whose folder others may write to (its group, anyone) is
// theirs as much as its owner's: they read its words, and they may change its
// configuration, which names the folders an UPDATE reads. So a run over such
// an index takes in only what every one of them could read anyway: a file
// whose group is the index's group with read for the group, or that anyone
// may read, in folders that they may all pass through the same way. The
// group's bits decide for whoever is in the file's group: a file that anyone
// but its own group may read is not read. A file or folder with an access
// control list counts by its list: the entry for the index's group (the
// file's own or a named one) under the mask, or the others' entry where
// every group entry allows it too; and every named user must be allowed (a
// member named there without the right cannot read it).
//
// Every look is through descriptors: each folder from the root is opened
// below the one before it without following a link, and a link met is read
// and followed by the same walk, so what is looked at is what was opened.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>

#include "ipcstore/unique_fd.h"

namespace brev::indexcommand {

class IndexReaders {
 public:
  // Whom the index in the open folder is shared with: everyone when anyone
  // may write there, its group when the group may, everyone when the folder
  // is someone else's alone; nullopt when only the one running may write
  // there.
  static std::optional<IndexReaders> OfIndexFolder(int folder_fd);

  // The file at the POSIX path (relative ones against the current folder)
  // opened O_PATH as every reader would reach it, or why not: `why` is ""
  // exactly when `file` is open.
  struct Opened {
    ipcstore::UniqueFd file;
    std::string why;
  };
  // A folder (kFolder) is opened when every reader may pass through it.
  enum class Kind { kFile, kFolder };
  Opened Open(const std::string& path, Kind kind = Kind::kFile) const;

  // "" when every reader could read the file at the POSIX path; else why not.
  std::string WhyNotReadable(const std::string& path) const { return Open(path).why; }

  // "the group NAME" or "everyone".
  std::string Who() const;

  // Whether the readers have the access that these bits (the group's, the
  // others') give on the file or folder, open (O_PATH or not) as `fd` or
  // named `name` in the open folder `folder_fd` (fd -1).
  bool Allowed(const struct stat& entry, int fd, int folder_fd, const std::string& name, mode_t group_bit,
               mode_t others_bit) const;

 private:
  IndexReaders(bool group_only, gid_t group) : group_only_(group_only), group_(group) {}

  bool group_only_;
  gid_t group_;
};

}  // namespace brev::indexcommand
