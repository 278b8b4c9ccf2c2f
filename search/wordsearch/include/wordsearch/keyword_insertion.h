// A term chosen in a picker put into a search line where the user's cursor
// or selection is, with blanks that keep it a word of its own.
#pragma once

#include <string>

#include "forms/text_controls.h"

namespace brev::wordsearch {

// At the end of a text that already ends in a blank, one form adds the bare
// term, another the term and a blank.
enum class TermAtEnd { Bare, WithTrailingBlank };

// Replaces the selection (or inserts at the cursor) with the trimmed term
// and places the cursor after what was inserted.
void InsertKeyword(forms::TextBox& box, const std::string& term, TermAtEnd at_end);

}  // namespace brev::wordsearch
