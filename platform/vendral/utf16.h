// Poppler's UTF-16 texts as code points.
#pragma once

#include <poppler-global.h>

#include <string>

namespace brev::vendral {

inline std::u32string Code_Points(const poppler::ustring& text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t unit = text[i];
    // A high and a low surrogate join into one code point: D83D DE00 gives 1F600. A surrogate
    // without its partner is passed on as it is.
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      unit = 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    out.push_back(unit);
  }
  return out;
}

}  // namespace brev::vendral
