// Access modes of the files and folders the engine makes.
//
// An engine database holds the words and names of the documents it indexes,
// so what the engine makes is no more open than the records beside it: the
// owner's alone (files 0600, folders 0700), or, where the folder passes its
// group on (set-group-ID, as a group-shared installation lays out its
// folders), the owner's group's too (files 0660, folders 2770). The mode is
// set on the new file before anything is written to it, whatever the umask;
// a file already there keeps its mode.
#pragma once

#include <sys/types.h>

#include <fstream>
#include <string>

namespace brev::engine {

// The mode of a new file or folder at the host path, from its folder.
mode_t New_File_Mode(const std::string& host_path);
mode_t New_Folder_Mode(const std::string& host_path);

// open(2) of the host path (flags without O_CREAT) that makes the file
// first when it is missing; -1 with errno on failure.
int Open_Or_Create_File(const std::string& host_path, int flags);

// A new folder at the host path with its mode; false with errno (EEXIST
// when something is there already).
bool Make_Folder_With_Mode(const std::string& host_path);

// The folder at the host path with any folders missing above it; true when
// it is there at the end.
bool Make_Folder_Path(const std::string& host_path);

// An output stream on the host path, the file made first when it is missing.
std::ofstream Open_Output_File(const std::string& host_path, std::ios::openmode mode);

// Gives a file made by other means (a temporary file, a copy) the mode a new
// file at the host path would have.
bool Set_New_File_Mode(int fd, const std::string& host_path);

}  // namespace brev::engine
