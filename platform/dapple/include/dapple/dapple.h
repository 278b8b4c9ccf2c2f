// Installation settings: the record that holds the database password of the
// installation, filled from a settings file that only its owner may read.
//
// The settings file is an INI text:
//   [Installation]
//   DatabasePassword=...   the password field of the record
//   FallbackPassword=...   the password to use when the record has none
// Nothing here holds a password of its own.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
#include <optional>
#include <string>
#include <string_view>
extern "C" {
#endif

// Fills the 396-byte settings record from the settings file at `path` (a
// Windows-form path; when it names a folder, the file "install.ini" in it). Only mode 4 (read the installation settings) exists;
// `handle` is 0. The record is blanks but for the 40-character password field
// at byte 16. Returns 1 when the record holds the settings; 0 when the file or
// its password is missing; -1 for another mode or a bad argument; -2 when the
// file may be read or written by anyone but its owner, which is refused.
int16_t copyp(int16_t handle, const char* path, char* record, int16_t mode);

#ifdef __cplusplus
}

namespace brev::dapple {

inline constexpr int kRecordSize = 396;
inline constexpr int kPasswordOffset = 16;
inline constexpr int kPasswordLength = 40;
inline constexpr int16_t kModeReadSettings = 4;

// The fallback password from the same settings file, under the same rules;
// nullopt when the file is missing, refused or holds none.
std::optional<std::string> FallbackPassword(std::string_view path);

}  // namespace brev::dapple
#endif
