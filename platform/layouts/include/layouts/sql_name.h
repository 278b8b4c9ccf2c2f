// A name of the stored schema (a table after the database's prefix and "_", a
// column) as SQL text is built from it: joined like a string,
//   "select " + columns::frz_reason + " from " + PrefixedTable(prefix, kFrz)
// and taken wherever a std::string or a std::string_view is (a result
// column's name). The columns are layouts/column_names.h, made from the
// layout rows at build time, so that a column no row has does not compile.
#pragma once

#include <string>
#include <string_view>

#include "layouts/record_file.h"

namespace brev::layouts {

struct SqlName : std::string_view {
  using std::string_view::string_view;

  operator std::string() const { return std::string(data(), size()); }

  friend std::string operator+(std::string text, SqlName name) { return text.append(name); }
  friend std::string operator+(const char* text, SqlName name) { return std::string(text).append(name); }
  friend std::string operator+(SqlName name, std::string_view text) { return std::string(name).append(text); }
};

// The stored table of a file of the list, after the database's prefix and "_".
constexpr SqlName TableName(RecordFile file) {
  const std::string_view table = RecordFileRowOf(file).table;
  return SqlName(table.data(), table.size());
}

// The stored table of a file in the records database of a prefix ("std"):
// the prefix, "_" and the file's table.
inline std::string PrefixedTable(std::string_view prefix, RecordFile file) {
  return std::string(prefix) + "_" + TableName(file);
}

}  // namespace brev::layouts
