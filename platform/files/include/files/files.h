// The system's file statements (is there a file, Kill, FileCopy, MkDir, Dir,
// FileLen) on the Windows-form paths the programs keep; each path reaches the
// disk through platform/paths, so no caller converts a path itself.
//
// One error policy for every verb: none throws and none shows a message. A
// verb answers whether it did its work (false, -1 or an empty list when not)
// and the caller, which knows what the file is for, decides what the user is
// told. A path the drive map cannot place is a file that is not there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace brev::files {

// True when the path names an existing regular file (a link is followed).
bool IsFile(std::string_view path);
// True when the path names an existing folder (a link is followed).
bool IsFolder(std::string_view path);
// True when anything at all stands at the path (a link is followed).
bool Exists(std::string_view path);

// Removes the file (a link itself, never what it points to; never a folder).
// True when it was removed; false when it was not there or could not go.
bool Kill(std::string_view path);

// Copies the source file's bytes to the target, replacing a target file that
// exists. False when the source can't be read or the target can't be written;
// a caller that tells the user why passes `reason`.
bool FileCopy(std::string_view source, std::string_view target, std::error_code* reason = nullptr);

// Makes the folder and any missing folders above it; true when the folder
// exists afterwards.
bool MkDir(std::string_view path);

// The size in bytes of a regular file; -1 when there is none at the path.
int64_t FileLen(std::string_view path);

enum class Entries { Files, Folders };
// The names (without folder, Windows form) of the folder's files or of its
// folders, in no set order; empty when the folder can't be read.
std::vector<std::string> Dir(std::string_view folder, Entries which);

}  // namespace brev::files
