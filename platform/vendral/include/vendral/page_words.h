// The word list of a PDF page: each word's text, its quad on the page and the
// number of its first character. The text library's offsets and the viewer
// host's word finder both count characters this way, so an offset names the
// same word on either side.
//
// Numbering: words in reading order; a word's first character has the number
// of all characters of the words before it plus one gap after each of them.
// A word owns its characters and the gap after it, so every number from its
// offset to offset + length names it (a reader that has just passed a word
// stands on its gap).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace poppler {
class page;
}

namespace brev::vendral {

struct PagePoint {
  double x;
  double y;
};

struct PageWord {
  std::u32string text;
  // Corners in page points, from the top left, clockwise.
  std::array<PagePoint, 4> quad;
  std::int32_t offset;    // number of the word's first character
  bool line_end;          // the last word of its line
  bool paragraph_end;     // the line below starts after a gap of more than a line
};

std::vector<PageWord> Page_Words(const poppler::page& page);

// The index of the word that `offset` names, or -1.
int Word_At_Offset(const std::vector<PageWord>& words, std::int32_t offset);

// The number just past the last word's gap: the page's character count.
std::int32_t Page_Character_Count(const std::vector<PageWord>& words);

}  // namespace brev::vendral
