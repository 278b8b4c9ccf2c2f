// Profile strings: INI files read and written with the semantics of the
// Windows profile calls (sections and keys without case, the caller's default,
// the caller's buffer size with truncation). Files are Windows-1252 text with
// CRLF or LF line ends; every write replaces the file by rename under a lock.
//
// A file name without a folder is looked up in the program folder; any other
// name is a Windows-form path (see paths.h), so "..\BREVWIN.INI" is taken
// against the current directory. The user's own settings (the [intl] values)
// live in $XDG_CONFIG_HOME/brevwin/win.ini.
#pragma once

#include <cstdint>

#ifdef __cplusplus
#include <string>
#include <string_view>
extern "C" {
#endif

// Copies the value (or the default, trailing blanks removed; "" for a null
// default) into buffer, cut to size - 1 characters and NUL-terminated, and
// returns the number of characters copied. A null key lists the section's keys
// and a null section lists the section names, each NUL-terminated with one
// more NUL at the end; a list that does not fit is cut and returns size - 2.
// A null file means the user's settings file.
uint32_t GetPrivateProfileString(const char* section, const char* key, const char* default_value, char* buffer,
                                 uint32_t size, const char* file);
// The value read as a decimal number (leading blanks and a sign allowed,
// reading stops at the first non-digit; a text without digits gives 0).
// A missing or empty value gives the default. Negative numbers come back in
// two's complement, as the Windows call gives them.
unsigned int GetPrivateProfileInt(const char* section, const char* key, int default_value, const char* file);
// Sets the value (a null value removes the key; a null key removes the whole
// section; a null section changes nothing). The file is created when missing,
// its folder is not. Non-zero on success; 0 when the file cannot be written
// or a name or value holds a line break (or the key an "="), which would
// damage the file.
int WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file);

// The same calls on the user's settings file.
uint32_t GetProfileString(const char* section, const char* key, const char* default_value, char* buffer,
                          uint32_t size);
unsigned int GetProfileInt(const char* section, const char* key, int default_value);
int WriteProfileString(const char* section, const char* key, const char* value);

#ifdef __cplusplus
}

namespace brev::profile {

// POSIX path of a profile file named as the programs name it (null: the
// user's settings file).
std::string ProfilePath(const char* file);
// $XDG_CONFIG_HOME/brevwin/win.ini (~/.config when unset).
std::string UserSettingsFile();
// The user's short-date pattern: [intl] sShortDate of the user's settings
// file, or `fallback` when it is missing or empty.
std::string ShortDatePattern(std::string_view fallback = "dd/MM/yyyy");
// The user's long-date pattern ("dddd, d MMMM yyyy" style): [intl] sLongDate,
// or `fallback` when it is missing or empty.
std::string LongDatePattern(std::string_view fallback = "dd MMMM yyyy");
// The user's long-time pattern in Qt's form: [intl] sTimeFormat ("tt" read
// as the AM/PM marker), else the fallback.
std::string LongTimePattern(std::string_view fallback = "HH:mm:ss");

}  // namespace brev::profile
#endif
