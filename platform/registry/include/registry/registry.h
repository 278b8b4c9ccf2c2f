// The registry: one INI file per root, each key path a section, each value a
// line. All values are text.
//
//   machine root: registry-machine.ini in $BREVWIN_REGISTRY_MACHINE (a folder),
//                 else in $XDG_CONFIG_HOME/brevwin
//   user root:    $XDG_CONFIG_HOME/brevwin/registry-user.ini
//
// Key paths and value names compare without case; a key path's leading,
// trailing and doubled "\" do not count. The unnamed (default) value of a key
// is the name "". Every change rewrites the file by rename under a lock, so
// changes from several processes are never lost.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brev::registry {

enum class Root { Machine, User };

// POSIX path of the root's file.
std::string RootFile(Root root);

std::optional<std::string> ReadValue(Root root, std::string_view key, std::string_view name);
// Creates the key when missing. False when the file cannot be written, or when
// the key, name or value could not be stored faithfully: a line break anywhere,
// "]" in the key, or a name that has "=", outer blanks, begins with ";" or "["
// or is "@".
bool WriteValue(Root root, std::string_view key, std::string_view name, std::string_view value);
// False when the value did not exist or the file cannot be written.
bool DeleteValue(Root root, std::string_view key, std::string_view name);
// Creates an empty key (and keeps an existing one as it is).
bool CreateKey(Root root, std::string_view key);
// A key exists when it has a section of its own or a subkey.
bool KeyExists(Root root, std::string_view key);
// Removes the key with all its values and subkeys; false when it did not exist.
bool DeleteKey(Root root, std::string_view key);
// Value names of the key in file order ("" for the unnamed value).
std::vector<std::string> ListValues(Root root, std::string_view key);
// Names of the key's direct subkeys, each once, in file order.
std::vector<std::string> ListSubKeys(Root root, std::string_view key);

}  // namespace brev::registry
