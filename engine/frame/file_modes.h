// Access modes of the files and folders the engine makes, and the opens
// that make, write, replace and copy its files with them.
//
// An engine database holds the words and names of the documents it indexes,
// so what the engine makes is no more open than the records beside it: the
// owner's alone (files 0600, folders 0700), or, where the folder passes its
// group on (set-group-ID, as a group-shared installation lays out its
// folders), the owner's group's too (files 0660, folders 2770). The mode is
// set on the new file before anything is written to it, whatever the umask;
// a file opened to add to it keeps its mode, and one replaced is a new file.
// Each step is taken at the folder's descriptor (own_folder.h), and none of
// these opens follows a link (own_files.h).
#pragma once

#include <sys/types.h>

#include <ios>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/frame/output_file.h"
#include "engine/frame/own_folder.h"

namespace brev::engine {

// The mode of a new file or folder at the host path, from its folder.
mode_t New_File_Mode(const std::string& host_path);
mode_t New_Folder_Mode(const std::string& host_path);

// open(2) of a new file at the host path (flags without O_CREAT), made
// exclusively with its mode at its folder's descriptor; -1 with errno when
// anything is there already (a link there is reported).
int Create_New_File(const std::string& host_path, int flags);

// Create_New_File for `name`, one name in the folder held open as `folder`
// (its mode from that folder); reported as `host_path`.
int Create_New_File_At(int folder, const std::string& name, const std::string& host_path, int flags);

// open(2) of the host path (flags without O_CREAT) that makes the file
// first when it is missing; -1 with errno on failure (ELOOP for a link,
// which is reported).
int Open_Or_Create_File(const std::string& host_path, int flags);

// Open_Or_Create_File for `name`, one name in the folder held open as
// `folder` (its mode from that folder); reported as `host_path`.
int Open_Or_Create_File_At(int folder, const std::string& name, const std::string& host_path, int flags);

// open(2) of a new file in the folder at the host path that has no name
// there (read and write, 0600): no one else can open it, plant a file in its
// place or change it while the process holds it; gone when it is closed. -1
// with errno when the folder cannot take one.
int Create_Unnamed_File(const std::string& folder_host_path);

// A new file made exclusively under a fresh name beginning with the host
// path `prefix` and ending in `suffix` (a temporary file's: its folder may be
// one every account may write, such as /tmp), 0600; its host path, or ""
// when none could be made.
std::string Create_Temporary_File(const std::string& prefix, const std::string& suffix);

// A new folder at the host path with its mode; false with errno (EEXIST
// when something is there already).
bool Make_Folder_With_Mode(const std::string& host_path);

// The folder at the host path with any folders missing above it; true when
// it is there at the end.
bool Make_Folder_Path(const std::string& host_path);

// An output stream on the host path, the file made first when it is missing;
// std::ios::app appends. With std::ios::trunc the stream writes a new file
// made in place of whatever stood at the name (Replace_With_New_File): no
// file the engine did not make in this run is emptied or written. A failed
// stream when the file cannot be opened (a link there is reported).
Output_File Open_Output_File(const std::string& host_path, std::ios::openmode mode);

// open(2) of a new file made at the host path with its mode (flags without
// O_CREAT), at the descriptor of its folder: what stood at the name before
// goes as a name and is never opened; a link there is refused and reported
// (ELOOP). -1 with errno.
int Replace_With_New_File(const std::string& host_path, int flags);

// An output stream on a new file at the host path (Create_New_File).
Output_File Open_New_Output_File(const std::string& host_path);

// Writes the bytes through a new file open under the temporary name, forces
// them to disk and renames the file over the target (own_files.h), so the
// target is either the old file or the whole new one; false when any step
// failed (the temporary name then removed). The stream is closed.
bool Put_In_Place(Output_File& temporary_file, const std::string& temporary_host_path,
                  const std::string& target_host_path, std::string_view bytes);

// Put_In_Place for names in folders held: the temporary file `temporary_name`
// of `folder`, open as temporary_file, becomes `target_name` of `into`.
bool Put_In_Place_At(Output_File& temporary_file, const Own_Folder& folder, const std::string& temporary_name,
                     const Own_Folder& into, const std::string& target_name, std::string_view bytes);

// Put_In_Place through a new file made under the temporary name (one a
// stopped run left there removed first).
bool Replace_File_Through(const std::string& temporary_host_path, const std::string& target_host_path,
                          std::string_view bytes);

// Put_In_Place through a new file under a temporary name of this process's
// own beside the target, made at the folder's descriptor.
bool Replace_Whole_File(const std::string& target_host_path, std::string_view bytes);

// Copies the source file's bytes into a new file at the target
// (Create_New_File); the error of the first step that failed, none when the
// copy is whole.
std::error_code Copy_File_Contents(const std::string& source_host_path, const std::string& target_host_path);

// Gives a file made by other means (a temporary file, a copy) the mode a new
// file at the host path would have.
bool Set_New_File_Mode(int fd, const std::string& host_path);

}  // namespace brev::engine
