// Font files the programs bring along, added to the fonts their forms can use
// (for this process only, as the system's font table served the programs).
#pragma once

#include <string>
#include <vector>

namespace brev::forms {

// Adds the fonts of a TrueType file; the families it holds, empty when the
// file could not be read as a font.
std::vector<std::string> AddFontFile(const std::string& posix_path);

}  // namespace brev::forms
