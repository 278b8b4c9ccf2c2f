// The two standard property sets of a compound document ("\x05SummaryInformation"
// and "\x05DocumentSummaryInformation"): one line per named property for the
// front of the document's text, and the document's title.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/readers/frame/reader_state.h"

namespace brev::engine {

struct PropertyOptions {
  bool include_text = false;  // lines "Name: value" for the text
  bool take_title = false;    // the property "Title" as the document's title
};

// Reads one property set's bytes (`document_summary` chooses the fixed
// names); appends lines to `text` (4,095 characters at most) and may set `title`.
void Read_Property_Set(const std::vector<std::uint8_t>& set, bool document_summary, const PropertyOptions& options,
                       std::string& text, std::string& title);

// Both sets of the open document's storage by the index's options (summary
// indexing, meta titles): the text to put in front of the document's own,
// ending in the dashed separator; the title goes into r.meta_title.
std::string Read_Document_Properties(ReaderState& r);

}  // namespace brev::engine
