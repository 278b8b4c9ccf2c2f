/*
 * Finds a file's layout by its code, ignoring case and trailing blanks, so "ao  " matches "AO"; a
 * leading blank is kept and prevents a match.
 */
#include "layouts/schema.h"

#include <algorithm>
#include <cctype>

namespace brev::layouts {

std::span<const FileLayout> AllFileLayouts() { return {}; }

const FileLayout* FindFileLayout(std::string_view code) {
  while (!code.empty() && code.back() == ' ') code.remove_suffix(1);
  for (const FileLayout& file : AllFileLayouts()) {
    if (std::ranges::equal(file.code, code, [](char a, char b) {
          return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
        }))
      return &file;
  }
  return nullptr;
}

}  // namespace brev::layouts
