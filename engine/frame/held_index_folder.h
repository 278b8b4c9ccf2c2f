// The index folder a run works in, held by its descriptor from the run's
// first step to its last.
//
// The host opens the index folder once (from the root, no link followed) and
// hands its descriptor on. Every file of the index the engine then opens,
// makes, renames or removes there is reached at that descriptor by its one
// name (openat, renameat, unlinkat), never by the folder's path again: a
// member who exchanges the folder's name for a link to another index while
// the run goes on changes nothing of what the run reaches. The folder's path
// only names its files in reports and tells them apart from files elsewhere.
#pragma once

#include <string>
#include <string_view>

#include "engine/frame/own_folder.h"

namespace brev::engine {

// Holds the folder open as `fd` (on a descriptor of its own) as the index
// folder while it lives; the folder held before comes back after it.
class Index_Folder_Hold {
 public:
  explicit Index_Folder_Hold(int fd);
  ~Index_Folder_Hold();
  Index_Folder_Hold(const Index_Folder_Hold&) = delete;
  Index_Folder_Hold& operator=(const Index_Folder_Hold&) = delete;

 private:
  Own_Folder previous_;
};

// The held index folder; nullptr when none is held.
const Own_Folder* Held_Index_Folder();

// The held index folder when `host_path` names one file directly in it, and
// that file's name; nullptr (name untouched) otherwise.
const Own_Folder* Index_Folder_Holding(const std::string& host_path, std::string& name);

// Whether `host_path` names the held index folder itself.
bool Is_Held_Index_Folder(const std::string& host_path);

// The index folder as the engine names it (upper-cased, a trailing "\"): the
// held one, or the current folder where no folder is held.
std::string Index_Folder_Name();

// The host path of the index's file `name` in that folder.
std::string Index_File_Path(std::string_view name);

}  // namespace brev::engine
