// Where an index command runs: the installation's engine folder and the
// index folder of one records database, found as the search program finds
// them. An installation that keeps its records on a relational back end
// (BREVWIN.INI [DATABASE] DbType 2 or 3, as the layout writes it) has the
// engine folder TARQ and each database's index in MISC/TARQ/<DATABASE>, both
// in the folder above its program folder. An index elsewhere is named by its
// folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "indexcommand/open_folder.h"

namespace brev::indexcommand {

struct IndexPlace {
  std::filesystem::path engine_folder;
  std::filesystem::path index_folder;  // as messages name it
  OpenFolder index;                    // the folder the command runs in
};

// The index of the records database. The name is a database key (letters,
// digits, "_" and "-", at most 10) and is taken in upper case, as the keys
// are kept; it never names a folder of its own. MISC/TARQ and the database's
// folder in it may lie in a folder that others write to, so none of them is
// opened through a link: the installation's own MISC, where it is the link
// the layout made to a shared data folder, is read once, and the folder it
// names is reached from the root folder with no link followed on the way.
// Throws std::runtime_error saying what is missing or refused.
IndexPlace DatabaseIndex(const std::filesystem::path& installation, std::string_view database);

// The folder the installation's own MISC names when it is the layout's link
// into a shared data folder (read once, at the installation's folder held
// as `installation_fd`), absolute: the folder to reach from the root folder
// with no link followed. Nothing when MISC is no link (the installation's own
// folder, or missing). Throws std::runtime_error when the link cannot be read.
std::optional<std::filesystem::path> MiscLinkTarget(int installation_fd, const std::filesystem::path& installation);

// An index named by its folder, which must exist; the installation's engine
// folder when it has one, else the index folder itself serves as the engine's.
IndexPlace FolderIndex(const std::filesystem::path& installation, const std::filesystem::path& folder);

}  // namespace brev::indexcommand
