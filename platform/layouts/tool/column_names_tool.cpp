// Writes layouts/column_names.h: one constant per stored SQL column of every
// layout, named as the column (a repeated field gives one per element: _1,
// _2 …), so that SQL text written in the programs names its columns through
// the layout rows and a column they do not have fails to compile. The build
// runs it whenever the layouts change (platform/layouts/CMakeLists.txt).
//
//   column_names_tool <header>
//
// A file whose rows give one column name twice, or a name that cannot be a
// C++ name, is refused: such a layout could not be stored either.
#include <algorithm>
#include <fstream>
#include <iostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "layouts/schema.h"

namespace {

using namespace brev::layouts;

bool IsIdentifier(const std::string& name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (const char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// The stored columns of a file's rows, in row order: every row but a second
// view of bytes other columns mirror.
std::vector<std::string> StoredColumns(const FileLayout& file) {
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (const ColumnLayout& row : file.columns) {
    if (row.use == FieldUse::FieldOnly) continue;
    for (int element = 1; element <= std::max<int>(row.repeat, 1); ++element) {
      std::string name(row.column);
      if (row.repeat > 1) name += "_" + std::to_string(element);
      if (!IsIdentifier(name)) throw std::runtime_error(std::string(file.code) + ": no C++ name: " + name);
      if (!seen.insert(name).second) throw std::runtime_error(std::string(file.code) + ": column twice: " + name);
      names.push_back(std::move(name));
    }
  }
  return names;
}

std::string ColumnNamesHeader() {
  std::string text =
      "// The stored SQL columns of the records database, one constant per column of\n"
      "// every layout (a repeated field: one per element), named as the column.\n"
      "// Made at build time from the layout rows (platform/layouts/*.cpp) by\n"
      "// platform/layouts/tool/column_names_tool.cpp: a column is added, renamed or\n"
      "// removed in its row, never here.\n"
      "#pragma once\n"
      "\n"
      "#include \"layouts/sql_name.h\"\n"
      "\n"
      "namespace brev::layouts::columns {\n";
  std::set<std::string> written;  // the picking-list files share one table
  for (const FileLayout& file : AllFileLayouts()) {
    std::string block;
    for (const std::string& name : StoredColumns(file))
      if (written.insert(name).second) block += "inline constexpr SqlName " + name + "{\"" + name + "\"};\n";
    if (!block.empty()) text += "\n// " + std::string(file.code) + ", table " + std::string(file.table) + "\n" + block;
  }
  return text + "\n}  // namespace brev::layouts::columns\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: column_names_tool <header>\n";
    return 2;
  }
  try {
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << ColumnNamesHeader();
    out.close();
    if (!out) throw std::runtime_error(std::string("cannot write ") + argv[1]);
  } catch (const std::exception& error) {
    std::cerr << "column_names_tool: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
