// The engine's own files in folders that other people may write to.
//
// A file directly in the index folder a run holds (held_index_folder.h) is
// reached at that folder's descriptor by its one name, whichever path names
// it here; a file elsewhere by its path.
//
// The index folders, the stores beside them and the work folders of a
// group-shared installation are writable by every member of the group, so a
// member can put a link where one of the engine's files should be and wait
// for another member's engine to write through it. The engine never follows
// such a link:
//   - every open that creates, writes or truncates one of its files carries
//     O_NOFOLLOW (and O_EXCL where the file is to be new);
//   - a rename goes ahead only while no link stands at either name, and a
//     file written under a temporary name is renamed only while that name
//     still holds the file written;
//   - a remove leaves a link where it stands.
// A link found is error 1005 ("File will not open, possible security
// problem") with the file's name, reported where it is found, and the link
// stays for the administrator to see. Reads are not concerned: what the
// engine reads it never writes back through the name it read.
#pragma once

#include <sys/types.h>

#include <string>

#include "files/held_folder.h"

namespace brev::engine {

// open(2) of an engine file at the host path that does not follow a link
// there; -1 with errno on failure (ELOOP for a link, which is reported).
int Open_Own_File(const std::string& host_path, int flags, mode_t mode = 0);

// The same for `name`, one name in the folder held open as `folder`; the
// file is reported by `host_path`.
int Open_Own_File_At(int folder, const std::string& name, const std::string& host_path, int flags, mode_t mode = 0);

// The folder of the engine's file at the absolute host path, and the file's
// name in it, for a file outside the held index folder (a linked index's):
// reached from the root one name at a time (files::HeldFolder::FromRoot), held
// to pass only (O_PATH), so that the file's name, and the next one opened
// there, are taken at that folder's descriptor. A link on the way is followed
// only where no one but the runner and root may write the folder it stands in
// (the administrator's link for /home): one where others may write is
// refused (ELOOP, reported), and so is a loop of links. A relative host path
// is the runner's own word, its folder opened as named. Not open, with
// errno, when the folder cannot be reached.
files::HeldFolder Reach_Folder_Of_File(const std::string& host_path, std::string& name);

// True when a link stands at the host path; the link is reported.
bool Refuse_Link_At(const std::string& host_path);

// Removes the engine's file at the host path, its look for a link and its
// removal at the descriptor of the file's folder (unlinkat); false with
// errno when nothing was removed (ELOOP for a link, which is reported and
// left in place).
bool Remove_Own_File(const std::string& host_path);

// Cuts the engine's file at the host path to the length; false with errno
// (ELOOP for a link, which is reported).
bool Truncate_Own_File(const std::string& host_path, off_t length);

// Renames an engine file or folder at the descriptors of the two names'
// folders (renameat); false with errno when it was not renamed (ELOOP when a
// link stands at either name).
bool Rename_Own_File(const std::string& from, const std::string& to);

// Rename_Own_File and Remove_Own_File for names in the folder held open as
// `folder` (renameat and unlinkat on it); names are reported as
// `folder_host_path` + "/" + name.
bool Rename_Own_File_At(int folder, const std::string& from, const std::string& to, const std::string& folder_host_path);
bool Remove_Own_File_At(int folder, const std::string& name, const std::string& folder_host_path);

// Gives the file written through fd under the temporary name the target's
// name, provided the temporary name still holds that file and no link
// stands at the target; false with errno otherwise (the temporary file is
// then left to the caller).
bool Rename_Written_File(int fd, const std::string& temporary, const std::string& target);

// Forces the engine's file (or, with O_DIRECTORY in flags, folder) at the
// host path to disk; false when it cannot be opened, a link there included.
bool Sync_Own_File(const std::string& host_path, int flags);

// True when the host path names the very file open on fd (same device and
// inode, not through a link).
bool Names_Open_File(const std::string& host_path, int fd);

}  // namespace brev::engine
