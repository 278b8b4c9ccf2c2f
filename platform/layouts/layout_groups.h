// The layout tables, one source file per group of files.
#pragma once

#include <span>

#include "layouts/schema.h"

namespace brev::layouts {

std::span<const FileLayout> FileFoldersFiles();
std::span<const FileLayout> DocumentsFiles();
std::span<const FileLayout> StorageFiles();
std::span<const FileLayout> ConfigurationFiles();
std::span<const FileLayout> PeopleFiles();
std::span<const FileLayout> IndexAndOtherFilesFiles();

}  // namespace brev::layouts
