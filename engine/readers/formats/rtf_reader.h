// Reader of Rich Text Format documents: the text with the paragraph, line,
// page, tab and attribute codes, nothing of the markup.
//
// All of the reader's state lives in the document's reader position, so a
// saved line checkpoint resumes it exactly:
// - secondary, low 16 bits: the pending character (the one that ended a
//   control word and was not a blank); 0 for none;
// - secondary, high 16 bits: raw pass-through (bytes delivered untouched);
// - tertiary, low 16 bits: the ANSI flag (set by the control word "ansi").
#pragma once

#include "engine/readers/frame/reader_state.h"

namespace brev::engine {

void Read_RTF_Character(ReaderState& r);

// The open's signature check: the first five characters above a blank must
// read "{\RTF" in any case. Rewinds the source to byte 0 afterwards.
bool Is_RTF_Document(ReaderState& r);

}  // namespace brev::engine
