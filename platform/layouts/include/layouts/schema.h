// The records database's own layouts: every numbered file's fields, SQL
// columns and keys. The record I/O library opens files by them unless its host
// hands it others, the SQL access library types its columns by them, and the
// data dictionary makes its fields from the same rows (built-in captions and
// flags included), so a field is added in one place.
//
// Plain constant data, one source file per group of files. Besides the rules
// of file_layout.h, checked for every table by the layout tests: a column's
// name is the table name, "_" and the field name, unique within its file (the
// table name is the lower-case file code, "doc" for DOCS). The names are the
// stored tables' column names: a renamed row renames a column.
#pragma once

#include <span>
#include <string_view>

#include "layouts/file_layout.h"

namespace brev::layouts {

// Every file that has a layout, in file-number order. The picking-list code PL
// has three entries (files 18, 27 and 28) over one table.
std::span<const FileLayout> AllFileLayouts();
// The layout of a file code (blank padding and case ignored), or nullptr; for
// PL the full layout of file 18.
const FileLayout* FindFileLayout(std::string_view code);
// The layout of a file number, or nullptr.
const FileLayout* FindFileLayout(int file_number);

// Numbered files that have a file code and no layout: nothing reads their fields.
std::span<const std::string_view> FilesWithoutLayout();

}  // namespace brev::layouts
