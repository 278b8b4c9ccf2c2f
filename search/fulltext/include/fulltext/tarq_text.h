// Texts and folders as they cross into the retrieval engine: C strings in
// and out, and the folder tests of the engine session. Paths keep their
// Windows form; existence tests go through the path boundary.
#pragma once

#include <cstdint>
#include <string>

namespace brev::fulltext {

// The text up to its first NUL, trimmed (the whole text, trimmed, without NUL).
std::string FromCString(const std::string& text);
// The text up to its first NUL, untrimmed.
std::string CutAtNul(const std::string& text);
// Trailing blanks removed and one NUL appended.
std::string ToCString(const std::string& text);

inline constexpr int16_t kPathFolder = 16;
inline constexpr int16_t kPathFile = 0;
// Kind 16 tests that `path` names a folder, kind 0 that `path` + "\" + `name`
// names a file in an existing folder. Whatever the answer, `path` leaves with
// one trailing backslash when `trailing` is -1, else without one.
int16_t CheckPath(std::string& path, const std::string& name, int16_t kind, int16_t trailing);
// The drive letter and colon of the path; "" for a path without one.
std::string DriveOfPath(const std::string& path);
// The folder the engine session made current last. The process's own working
// folder stays as it is: the engine is always given whole folder names.
extern std::string CurrentLocation;
// Makes the folder (on `drive`) the current one: -1 when done, 0 when either
// is blank or the folder does not exist.
int16_t SetLocation(const std::string& drive, const std::string& folder);
std::string EnsureTrailingBackslash(const std::string& path);
// The last folder, a backslash and the name; "" with fewer than two backslashes.
std::string LastFolderAndName(const std::string& path);

}  // namespace brev::fulltext
