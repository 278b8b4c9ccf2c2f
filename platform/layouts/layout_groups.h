// The layout tables, one source file per group of files.
#pragma once

#include <span>

#include "layouts/record_file.h"
#include "layouts/schema.h"

namespace brev::layouts {

// A file's layout with its number, code and table from the record files' list.
constexpr FileLayout Laid(RecordFile file, std::span<const ColumnLayout> columns,
                          std::span<const KeyLayout> keys = {}) {
  const RecordFileRow& row = RecordFileRowOf(file);
  return {FileNumber(file), row.code, row.table, columns, keys};
}

std::span<const FileLayout> FileFoldersFiles();
std::span<const FileLayout> DocumentsFiles();
std::span<const FileLayout> StorageFiles();
std::span<const FileLayout> ConfigurationFiles();
std::span<const FileLayout> PeopleFiles();
std::span<const FileLayout> IndexAndOtherFilesFiles();

}  // namespace brev::layouts
