// A folder the engine makes, writes, copies into or clears, held by its
// descriptor: the one way the engine changes what lies in a folder that other
// accounts may write (an index folder, the backups beside it).
//
// It is the platform's descriptor layer (files/held_folder.h), which the
// programs and tools use as well, with the engine's names and its report: a
// link found, or a folder made that is not this account's empty one, is
// error 1005, "possible security problem", with the name as the engine's
// users know it, and stays for the administrator to see. Every step is taken
// at the folder's descriptor and follows no link; what the engine makes is
// made new (O_CREAT|O_EXCL, mkdirat) and given its mode with fchmod: the
// owner's alone, or the group's too where the folder passes its group on
// (file_modes.h); a file it made is renamed or removed only while its name
// still holds that very file.
#pragma once

#include <sys/types.h>

#include <string>
#include <system_error>
#include <utility>

#include "files/held_folder.h"

namespace brev::engine {

class Own_Folder {
 public:
  Own_Folder() = default;

  // The folder at the host path, its last name no link (a link is reported);
  // not open (errno set) when it cannot be opened. These three reach the held
  // index folder (held_index_folder.h) at its descriptor, never by its path.
  static Own_Folder Open(const std::string& host_path);
  // The folder a path the runner named leads to, links on the way followed
  // (the parent of a file the engine makes at a path it was given).
  static Own_Folder Open_Named(const std::string& host_path);
  // The folder of the file at the host path (Open_Named), and the file's name
  // in it.
  static Own_Folder Of_File(const std::string& host_path, std::string& name);
  // The folder held open elsewhere as `fd`, on a descriptor of its own,
  // named `host_path` in reports.
  static Own_Folder Duplicate(int fd, const std::string& host_path);

  // This folder again, on a descriptor of its own.
  Own_Folder Again() const;

  bool Is_Open() const { return held_.IsOpen(); }
  int fd() const { return held_.fd(); }
  // The platform's folder, for the steps the engine names no other way.
  const files::HeldFolder& Held() const { return held_; }
  // The host path of `name` in this folder, as reports name it.
  std::string Path_Of(const std::string& name) const { return held_.PathOf(name); }

  // The folder `name` in this one, no link followed; not open when it is
  // missing (ENOENT), a link (ELOOP, reported) or no folder (ENOTDIR).
  Own_Folder Open_Folder(const std::string& name) const { return Own_Folder(held_.OpenFolder(name)); }
  // A new folder `name` made here, checked and given its mode; not open
  // with errno (EEXIST when something is there already).
  Own_Folder Make_Folder(const std::string& name) const { return Own_Folder(held_.MakeFolder(name)); }
  // Open_Folder, or Make_Folder when nothing is at the name.
  Own_Folder Open_Or_Make_Folder(const std::string& name) const { return Own_Folder(held_.OpenOrMakeFolder(name)); }

  // A new file `name` made here exclusively with its mode (flags without
  // O_CREAT); -1 with errno (EEXIST when anything is there already).
  int Create_File(const std::string& name, int flags) const { return held_.CreateFile(name, flags); }
  // open(2) of the file `name` here (flags without O_CREAT), no link
  // followed (a link reported); -1 with errno.
  int Open_File(const std::string& name, int flags) const { return held_.OpenFile(name, flags); }

  // Whether `name` here is the very file open on fd.
  bool Holds(const std::string& name, int fd) const { return held_.Holds(name, fd); }
  // Removes `name` here while it still holds the file open on fd; false
  // with errno otherwise (the name then left as it is).
  bool Remove_Made(const std::string& name, int fd) const { return held_.RemoveMade(name, fd); }
  // Renames `from` here to `to` in the folder `into` while `from` still holds
  // the file open on fd and no link stands at `to`.
  bool Rename_Made(const std::string& from, int fd, const Own_Folder& into, const std::string& to) const {
    return held_.RenameMade(from, fd, into.held_, to);
  }

  // Renames one name here to another (a file or a folder, never a link, which
  // is reported); false with errno.
  bool Rename(const std::string& from, const std::string& to) const { return held_.Rename(from, to); }
  // Removes one name here that is not a folder, never following it; false
  // with errno.
  bool Remove_Name(const std::string& name) const { return held_.RemoveName(name); }
  // Removes the folder `name` here with everything in it, reached by
  // descriptor at every level: a link inside is removed as a name, never
  // followed; a link at `name` itself is refused and reported. True when
  // nothing is left at the name.
  bool Remove_Tree(const std::string& name) const { return held_.RemoveTree(name); }

  // Copies the file `name` here (no link followed, a plain file) into the
  // new file `to` of the folder `into`, readable by no more than the source;
  // the error of the first step that failed, none when the copy is whole.
  std::error_code Copy_File(const std::string& name, const Own_Folder& into, const std::string& to) const {
    return held_.CopyFile(name, into.held_, to);
  }
  // Copy_File of a file that stands as this folder's own (owner and mode as
  // the folder gives its files); any other is refused (operation not
  // permitted) and nothing is made.
  std::error_code Copy_Own_File(const std::string& name, const Own_Folder& into, const std::string& to) const {
    return held_.CopyFile(name, into.held_, to, files::HeldFolder::Copying::kOwnFileOnly);
  }

  // The mode of a new file or folder here.
  mode_t New_File_Mode() const { return held_.NewFileMode(); }
  mode_t New_Folder_Mode() const { return held_.NewFolderMode(); }

 private:
  explicit Own_Folder(files::HeldFolder held) : held_(std::move(held)) {}
  files::HeldFolder held_;
};

// Reports the link at the host path as error 1005 ("possible security
// problem") with the file's name as the engine's users know it.
void Report_Link_Refused(const std::string& host_path);

}  // namespace brev::engine
