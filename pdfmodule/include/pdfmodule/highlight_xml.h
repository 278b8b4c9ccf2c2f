// The highlight text of an engine document (one "<loc>" line per located
// hit, lines ended by CR LF), built once and served again while the same
// document, path and hit count are asked for.
#pragma once

#include <cstdint>
#include <string>

namespace brev::pdfmodule {

class TCachedXML {
 public:
  bool Matches(std::int16_t document, const std::string& path, std::int32_t hit_count) const;
  void Store(std::int16_t document, const std::string& path, const std::string& text, std::int32_t hit_count);
  const std::string& XMLText() const { return text_; }
  void Clear() { valid_ = false; }

 private:
  bool valid_ = false;
  std::int16_t document_ = 0;
  std::string path_;
  std::int32_t hit_count_ = 0;
  std::string text_;
};

TCachedXML& Cached_XML();

std::string Build_Highlight_XML(std::int16_t document, const std::string& path, std::int32_t hit_count);

// The two-call size protocol: without a destination, stores the size the
// text needs (terminator included) and answers true; with one, copies the
// text and its NUL only when it fits in *length and answers whether it did.
bool Copy_Sized_Text(const std::string& text, char* destination, std::int32_t* length);

}  // namespace brev::pdfmodule
