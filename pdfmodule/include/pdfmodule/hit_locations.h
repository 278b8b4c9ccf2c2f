// Where the hits of an engine document lie for the viewer: the document's
// path and hit count, which hits are in its text, and each one's page
// (counted from 0 in the viewer's numbering) and character offset.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace brev::pdfmodule {

struct Hit_Document {
  std::string path;
  std::int32_t hit_count = 0;
};

struct Hit_Location {
  std::int32_t page;
  std::int32_t offset;
};

// Fails when the engine is not bound or cannot select the document.
std::optional<Hit_Document> Select_Hit_Document(std::int16_t document);
bool Is_Text_Hit(std::int32_t n);
std::optional<Hit_Location> Get_Hit_Location(std::int16_t document, std::int32_t n);

}  // namespace brev::pdfmodule
