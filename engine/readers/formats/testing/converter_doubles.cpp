// Doubles of the outside converters, built once as the Hangul library and
// once as the Flash library. A document name holding "FAIL" is refused.
// Names come and go in the engine's form, as the engine's own path layer
// maps them.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "paths/paths.h"

extern "C" {

int16_t hwp2txt(const char* document, char* text_file) {
  if (std::strstr(document, "FAIL") != nullptr) return 0;
  std::FILE* out = std::fopen("HWPTEXT.OUT", "wb");
  if (out == nullptr) return 0;
  std::fprintf(out, "hangul text of %s", document);
  std::fclose(out);
  std::strcpy(text_file, "HWPTEXT.OUT");
  return 1;
}

int32_t ConvertSwfToHtml(const char* document, const char* html_file) {
  if (std::strstr(document, "FAIL") != nullptr) return 0;
  std::FILE* out = std::fopen(brev::paths::ToPosix(html_file).c_str(), "wb");
  if (out == nullptr) return 0;
  std::fprintf(out, "<html><body><p>flash movie words</p></body></html>");
  std::fclose(out);
  return 1;
}
}
