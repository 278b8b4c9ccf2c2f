// The tables around the format ordinals (engine/frame/document_formats.h):
// the short names, the formats the open index accepts and the formats the
// outside viewer filters can render. The keyword and display-name list of the
// FORMATS setting lives with the index configuration.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>

#include "engine/frame/document_formats.h"
#include "engine/frame/engine_state.h"

namespace brev::engine {

inline constexpr int kViewerFormatLimit = 72;

// The 11-character, blank-padded short name of an ordinal ("" beyond the
// last format).
std::string Format_Name(std::uint8_t ordinal);
// The same without the padding.
std::string Format_Short_Name(std::uint8_t ordinal);

struct FormatTables : StatePart<FormatTables> {
  std::bitset<kFormatCount> allowed;  // Allowed_Format_Table
  std::bitset<kViewerFormatLimit> viewer;
  bool viewer_loaded = false;
};

FormatTables& Format_Tables();

// Refills the allowed table from the index configuration's FORMATS set.
void Load_Allowed_Formats();
inline bool Format_Allowed(std::uint8_t ordinal) {
  return ordinal < kFormatCount && Format_Tables().allowed.test(ordinal);
}
bool Is_Viewer_Format(std::uint8_t ordinal);
// Adds the ordinals of the user's EXTRAWYSIWYG option (a comma list).
void Load_Extra_Viewer_Formats();
void Add_Extra_Viewer_Formats(const std::string& list);

}  // namespace brev::engine
