/*
 * Holds the one table of field operations, made on first use, and looks a name up by trying
 * numbers 1 to Count in turn; while Count or Get is not installed, the lookup finds nothing.
 */
#include "engine/query/find/field_definitions.h"

#include "engine/frame/code_pages.h"

namespace brev::engine {

Field_Definition_Operations& Field_Definitions() {
  static Field_Definition_Operations operations;
  return operations;
}

std::optional<Field_Definition> Find_Field_Definition(const std::string& name) {
  const Field_Definition_Operations& fields = Field_Definitions();
  if (!fields.Count || !fields.Get) return std::nullopt;
  const std::string wanted = Upper_Case_String(name);
  for (std::int32_t n = 1; n <= fields.Count(); ++n) {
    Field_Definition definition = fields.Get(n);
    if (definition.name == wanted) return definition;
  }
  return std::nullopt;
}

}  // namespace brev::engine
