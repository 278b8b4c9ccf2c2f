// The page word list: poppler's text boxes in reading order, with line and
// paragraph ends found from the boxes' positions.
#include "vendral/page_words.h"

#include <poppler-page.h>

#include <algorithm>

#include "utf16.h"

namespace brev::vendral {
namespace {

std::array<PagePoint, 4> Quad_Of(const poppler::rectf& r) {
  return {PagePoint{r.left(), r.top()}, PagePoint{r.right(), r.top()}, PagePoint{r.right(), r.bottom()},
          PagePoint{r.left(), r.bottom()}};
}

// A word starts a new line when it begins below the middle of the previous
// word's box, or left of where that word began.
bool Starts_New_Line(const poppler::rectf& previous, const poppler::rectf& next) {
  const double middle = previous.top() + previous.height() / 2;
  return next.top() > middle || next.bottom() < previous.top() || next.left() < previous.left();
}

}  // namespace

std::vector<PageWord> Page_Words(const poppler::page& page) {
  std::vector<poppler::text_box> boxes = page.text_list();
  std::vector<PageWord> words;
  words.reserve(boxes.size());
  std::int32_t offset = 0;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    PageWord word;
    word.text = Code_Points(boxes[i].text());
    const poppler::rectf box = boxes[i].bbox();
    word.quad = Quad_Of(box);
    word.offset = offset;
    const bool last = i + 1 == boxes.size();
    word.line_end = last || Starts_New_Line(box, boxes[i + 1].bbox());
    word.paragraph_end = !last && word.line_end && boxes[i + 1].bbox().top() > box.bottom() + box.height();
    offset += static_cast<std::int32_t>(word.text.size()) + 1;
    words.push_back(std::move(word));
  }
  return words;
}

int Word_At_Offset(const std::vector<PageWord>& words, std::int32_t offset) {
  auto after = std::upper_bound(words.begin(), words.end(), offset,
                                [](std::int32_t value, const PageWord& word) { return value < word.offset; });
  if (after == words.begin()) return -1;
  const auto& word = *(after - 1);
  if (offset > word.offset + static_cast<std::int32_t>(word.text.size())) return -1;
  return static_cast<int>(after - 1 - words.begin());
}

std::int32_t Page_Character_Count(const std::vector<PageWord>& words) {
  if (words.empty()) return 0;
  return words.back().offset + static_cast<std::int32_t>(words.back().text.size()) + 1;
}

}  // namespace brev::vendral
