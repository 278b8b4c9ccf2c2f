/*
 * Turns the hits of a document into a highlight list and hands it to a caller's buffer. The last
 * list built is kept in a single cache entry, so a caller that asks first for the size and then
 * for the text has it built once. Another document, path or hit count replaces the entry.
 */
#include "pdfmodule/highlight_xml.h"

#include <cstring>

#include "pdfmodule/hit_locations.h"

namespace brev::pdfmodule {

bool TCachedXML::Matches(std::int16_t document, const std::string& path, std::int32_t hit_count) const {
  return valid_ && document_ == document && path_ == path && hit_count_ == hit_count;
}

void TCachedXML::Store(std::int16_t document, const std::string& path, const std::string& text,
                       std::int32_t hit_count) {
  valid_ = true;
  document_ = document;
  path_ = path;
  text_ = text;
  hit_count_ = hit_count;
}

TCachedXML& Cached_XML() {
  static TCachedXML cache;
  return cache;
}

std::string Build_Highlight_XML(std::int16_t document, const std::string& path, std::int32_t hit_count) {
  TCachedXML& cache = Cached_XML();
  if (cache.Matches(document, path, hit_count)) return cache.XMLText();
  std::string text = "<XML>\r\n<Body units=characters>\r\n<Highlight>\r\n";
  for (std::int32_t n = 1; n <= hit_count; ++n) {
    // Hits without a location are left out, so the list can be shorter than hit_count.
    if (const auto location = Get_Hit_Location(document, n))
      text += "<loc pg=" + std::to_string(location->page) + " pos=" + std::to_string(location->offset) +
              " len=1>\r\n";
  }
  text += "</Highlight>\r\n</Body>\r\n</XML>\r\n";
  cache.Store(document, path, text, hit_count);
  return text;
}

bool Copy_Sized_Text(const std::string& text, char* destination, std::int32_t* length) {
  if (length == nullptr) return false;
  const auto needed = static_cast<std::int32_t>(text.size() + 1);
  // A null destination asks for the size, terminator included: "abc" gives 4.
  if (destination == nullptr) {
    *length = needed;
    return true;
  }
  // A buffer too small is left untouched, and so is the length.
  if (*length < needed) return false;
  std::memcpy(destination, text.c_str(), text.size() + 1);
  return true;
}

}  // namespace brev::pdfmodule
