/*
 * Puts a picked term in place of the selection, or at the caret, with blanks to part it from its
 * neighbours.
 */
#include "wordsearch/keyword_insertion.h"

#include "core/texts.h"

namespace brev::wordsearch {

void InsertKeyword(forms::TextBox& box, const std::string& term, TermAtEnd at_end) {
  const std::string word = core::Trim(term);
  const std::string text = box.Text();
  const int start = box.SelStart(), length = box.SelLength();
  const size_t end = static_cast<size_t>(start + length);
  std::string inserted;
  if (text.empty()) {
    inserted = word;
  } else if (start == 0) {
    // The character after the selection (the first one when nothing is selected).
    inserted = end < text.size() && text[end] == ' ' ? " " + word + " " : word + " ";
  } else if (end >= text.size()) {
    // With the caret behind "tax", picking "law" inserts " law" and leaves the caret at 7. The
    // at_end choice counts only if the text already ends in a blank.
    if (text.back() != ' ')
      inserted = " " + word;
    else
      inserted = at_end == TermAtEnd::Bare ? word : word + " ";
  } else {
    inserted = " " + word + " ";
  }
  box.SetSelText(inserted);
  box.SetSelStart(start + static_cast<int>(inserted.size()));
  box.SetSelLength(0);
}

}  // namespace brev::wordsearch
