// Format names, the allowed formats of the open index and the viewer set.
#include "engine/readers/frame/format_tables.h"

#include "engine/frame/index_config.h"
#include "engine/frame/registry_values.h"
#include "engine/frame/short_strings.h"

namespace brev::engine {

// Gives the names of formats and keeps two sets of ordinals in the engine state: those the open
// index allows and those the viewer can render. The viewer set is filled on first access and only
// grows afterwards. The allowed set is empty until Load_Allowed_Formats runs, and until then
// Format_Allowed refuses everything.
std::string Format_Short_Name(std::uint8_t ordinal) {
  // The external module names its own format.
  if (ordinal == format::kExternal) return External_Format_Names().short_name;
  const DocumentFormat* row = Document_Format(ordinal);
  return row != nullptr ? std::string(row->name) : std::string();
}

std::string Format_Name(std::uint8_t ordinal) {
  if (ordinal >= kFormatCount) return {};
  return Pad_Right(Format_Short_Name(ordinal), 11);
}

FormatTables& Format_Tables() {
  FormatTables& tables = State().Part<FormatTables>();
  // The flag makes the rows load only once per FormatTables.
  if (!tables.viewer_loaded) {
    tables.viewer_loaded = true;
    for (const DocumentFormat& row : kDocumentFormats)
      if (row.viewer) tables.viewer.set(row.number);
  }
  return tables;
}

void Load_Allowed_Formats() {
  FormatTables& tables = Format_Tables();
  const IndexConfig& config = Config();
  // Overwrites all bits, so formats of an earlier configuration do not linger. The annotation bit
  // must be set after this loop, which could clear it.
  for (int i = 0; i < kFormatCount; ++i) tables.allowed[static_cast<std::size_t>(i)] = config.formats_set.test(i);
  if (config.annotation_indexing) tables.allowed.set(format::kAnnotation);
}

bool Is_Viewer_Format(std::uint8_t ordinal) {
  return ordinal < kViewerFormatLimit && Format_Tables().viewer.test(ordinal);
}

void Add_Extra_Viewer_Formats(const std::string& list) {
  FormatTables& tables = Format_Tables();
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    std::int32_t value = 0;
    // Ordinals outside the set are skipped, as bitset::set would throw: "12,80" adds 12 and
    // ignores 80.
    if (Str_To_Long(list.substr(start, comma - start), value) && value >= 0 && value < kViewerFormatLimit)
      tables.viewer.set(static_cast<std::size_t>(value));
    start = comma + 1;
  }
}

void Load_Extra_Viewer_Formats() {
  char buffer[256] = {};
  Get_User_Registry_Value("OPTIONS", "EXTRAWYSIWYG", "", sizeof buffer, buffer);
  Add_Extra_Viewer_Formats(buffer);
}

}  // namespace brev::engine
