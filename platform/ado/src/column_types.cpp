/*
 * Flattens all record layouts into one map, built on the first lookup and kept for the whole run.
 * A lookup lower-cases the wanted name but the keys keep the layouts' spelling, so only lower-case
 * layout names can be found.
 */
#include "column_types.h"

#include <map>
#include <string>

#include "layouts/schema.h"
#include "sqlstatements/sql_tokens.h"

namespace brev::ado {

using namespace sqlstatements;

const ColumnType* FindColumnType(std::string_view name) {
  static const std::map<std::string, ColumnType> columns = [] {
    std::map<std::string, ColumnType> map;
    for (const layouts::FileLayout& file : layouts::AllFileLayouts()) {
      for (const layouts::ColumnLayout& column : file.columns) {
        if (column.use == layouts::FieldUse::FieldOnly) continue;
        const ColumnType type{column.type, column.length};
        if (column.repeat <= 1) {
          // The first layout to give a name wins, as emplace leaves an existing key alone.
          map.emplace(std::string(column.column), type);
        } else {
          // A column repeated 3 times is known only as name_1 to name_3.
          for (int i = 1; i <= column.repeat; ++i)
            map.emplace(std::string(column.column) + "_" + std::to_string(i), type);
        }
      }
    }
    return map;
  }();
  if (const size_t dot = name.rfind('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
  const auto it = columns.find(LowerAscii(name));
  return it == columns.end() ? nullptr : &it->second;
}

}  // namespace brev::ado
