// The one boundary between the Windows-form paths that the programs store and
// pass around (drive letters, backslashes, \\SERVER\SHARE, "..\", relative
// names) and the POSIX paths of this machine.
//
// Drive letters and shares reach folders through the drive map: the INI file
// named by $BREVWIN_DRIVEMAP, else $XDG_CONFIG_HOME/brevwin/drives.ini (with
// ~/.config for an unset XDG_CONFIG_HOME):
//
//   [Drives]                      ; letter = folder
//   C=/srv/brevwin/c
//   H=/srv/shares/docs
//   [Network]                     ; letter = the share a network drive connects to
//   H=\\FILESERVER\DOCS
//   [Shares]                      ; further shares reached only by UNC names
//   \\FILESERVER\ARCHIVE=/srv/shares/archive
//
// A network drive's share reaches the drive's folder by its UNC name too.
// Unless the map says otherwise, Z: is the root folder "/", so that every
// POSIX path has a Windows form.
//
// Windows-form paths are Windows-1252 bytes; POSIX names on disk are UTF-8.
// Each existing component is matched without case; a missing tail is kept as
// given. ".." never climbs above the root of a drive or share.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brev::paths {

struct Drive {
  std::string folder;        // POSIX folder of the drive's root
  std::string network_name;  // "\\SERVER\SHARE" for a network drive, else empty
};

struct DriveMap {
  std::map<char, Drive> drives;                              // keyed 'A'..'Z'
  std::vector<std::pair<std::string, std::string>> shares;  // "\\SERVER\SHARE" -> folder
};

// Path of the drive-map file that is read when no map has been set.
std::string DriveMapFile();
// Reads a drive-map file; a missing file gives the default map (Z: = "/").
DriveMap LoadDriveMap(const std::string& ini_path);
// Replaces the map in use (tests and tools); ReloadDriveMap goes back to the file.
void SetDriveMap(DriveMap map);
void ReloadDriveMap();

// The POSIX path of a Windows-form path. Relative and root-relative paths are
// taken against the current directory (or `posix_base`). Empty when the path
// names a drive letter or share that the map does not know, and for an empty path.
// A name pinned to an open file (pinned_files.h) gives that file's descriptor path.
std::string ToPosix(std::string_view windows_path);
std::string ToPosix(std::string_view windows_path, std::string_view posix_base);

// The Windows form of a POSIX path: the drive (or share) whose folder holds it
// most closely, then the rest with backslashes. Empty when no drive or share
// holds it.
std::string ToWindows(std::string_view posix_path);

// The drive letters of the map, "A" to "Z" in order.
std::vector<char> MappedDrives();

// The further shares of the map: ("\\SERVER\SHARE", POSIX folder).
std::vector<std::pair<std::string, std::string>> MappedShares();

// "\\SERVER\SHARE" of a mapped network drive (letter in either case).
std::optional<std::string> NetworkNameOfDrive(char letter);

// $XDG_CONFIG_HOME/brevwin (~/.config/brevwin when XDG_CONFIG_HOME is unset):
// the folder of the user's settings files.
std::string UserConfigFolder();

// Folder of the running executable, or $BREVWIN_PROGRAM_DIR when set. No final "/".
std::string ProgramFolder();

// The path made absolute against the current directory, with ".", ".." and
// repeated "/" removed (by text; links are not followed).
std::string NormalizePosix(std::string_view posix_path);
// True when the normalised path is the root or lies below it.
bool IsInside(std::string_view posix_path, std::string_view root);

}  // namespace brev::paths
