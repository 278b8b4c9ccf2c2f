// The word and phrase search forms of the search program, made available to
// its menu commands (and to the result lists' way back) at start-up.
#pragma once

namespace brev::wordsearch {

void RegisterWordSearchForms();

}  // namespace brev::wordsearch
