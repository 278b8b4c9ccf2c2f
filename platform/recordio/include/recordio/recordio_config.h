// Settings of the record library that its host program (or a test) replaces:
// where file layouts come from, how stored Windows-form paths become POSIX
// paths, and how BREVWIN.INI values are read.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "layouts/file_layout.h"

namespace brev::recordio {

// The layout of a file code; nullptr for a file without layout (no keys, no
// typed columns). An empty function restores the records database's own
// layouts (layouts/schema.h).
using LayoutSource = std::function<const layouts::FileLayout*(std::string_view code)>;
void SetLayoutSource(LayoutSource source);

// Windows-form path (drive letters, backslashes, relative) to POSIX path; a
// relative path is taken against `base` (the current directory when empty).
// Unset: the platform's path boundary.
using PathMapper = std::function<std::string(std::string_view path, std::string_view base)>;
void SetPathMapper(PathMapper mapper);

// One BREVWIN.INI value: (section, key, fallback) -> value. Unset: the
// program folder's BREVWIN.INI.
using SettingReader = std::function<std::string(std::string_view section, std::string_view key, std::string_view fallback)>;
void SetSettingReader(SettingReader reader);

// The mode of a file the programs write records out to where the user
// chose: the owner's alone (0600), or the owner's group's too (0660) in an
// installation shared with the group (BREVWIN.INI [DATABASE]
// SharedWithGroup=1).
unsigned RecordFileMode();
// The mode of a new file that holds records in the folder open as `folder`:
// the one rule for a folder others may use (files::HeldFolder::NewFileMode),
// the group's too where the folder passes its group on.
unsigned RecordFileMode(int folder);

}  // namespace brev::recordio
