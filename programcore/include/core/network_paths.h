// Paths as the records and the program name them: the absolute-path test, a
// shortened form for display, the routines that turn a stored path into one
// this workstation can open, and the bracketed network form
// "[\\SERVER\SHARE]\rest" in which attachment paths are kept so that any
// workstation reaches the file whatever letter it has mapped to the share.
//
// A stored path never leads out of the folder it is taken against: a stored
// part whose ".." would climb above its base gives an empty answer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace brev::core {

// A path split into drive ("C:"), folder (up to the last "\"), name and
// extension (from the last "." of the name, dot included).
struct PathParts {
  std::string drive, folder, name, extension;
};
PathParts SplitPathParts(std::string_view path);

// Begins with "\" or has ":" as its second character.
bool IsAbsolutePath(std::string_view path);
// The path if it fits, else leading folders replaced by "...\" to exactly
// `max_length` characters; empty when it cannot be shortened.
std::string ShortenPath(std::string_view path, int max_length);
// A path without drive made absolute against the program folder.
std::string MakeAbsolutePath(std::string_view path);
// Where a stored attachment component or version file is found on this
// workstation (unchanged on the relational back ends, relational = -1).
std::string MakeAbsoluteDataPath(std::string_view stored, int16_t relational);

// "[\\SERVER\SHARE]" for each network drive A-Z, else empty; filled by
// GetNetConnections from the drive map of this workstation.
extern std::array<std::string, 26> NetworkDriveTable;
void GetNetConnections();
// The path with its network drive letter replaced by the bracketed share name
// (the plain share name when `plain` is non-zero); unchanged for other drives.
std::string GetNetworkPath(const std::string& path, int16_t plain);
// The bracketed path with the letter that maps its share here; empty when no
// letter maps it (or when its rest would climb out of the share).
std::string GetMappedDrive(const std::string& path);

// True when the "\"-separated relative path climbs more than `allowed`
// levels above the folder it is taken against.
bool ClimbsAbove(std::string_view relative, int allowed);

}  // namespace brev::core
