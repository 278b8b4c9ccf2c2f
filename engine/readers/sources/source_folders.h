// The folder an outside source reads its rules file from: the open index's
// folder, else the current folder (a scan runs in the index folder).
#pragma once

#include <string>

#include "engine/frame/database_state.h"
#include "engine/frame/files.h"

namespace brev::engine {

inline std::string Index_Folder() {
  const std::string& folder = Database().database_folder;
  return folder.empty() ? Current_Directory() : folder;
}

}  // namespace brev::engine
