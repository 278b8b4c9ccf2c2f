// Reader of word-processor documents of the Word for Windows generations:
// the plain files of versions 1 and 2 and the compound files of 6, 95 and
// 97 and later (text in "WordDocument", piece table in "0Table"/"1Table").
//
// The open normalises the File Information Block of every known generation
// into one layout and renders the whole text, document properties first,
// into the document's memory image; the memory-image reader then delivers
// it, so a saved reader position resumes it exactly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/readers/frame/reader_state.h"

namespace brev::engine {

// The open's check: true when the document was rendered; false refuses it
// (unknown identifier, encrypted, no table stream, a bad piece table).
bool Check_Word_Document(ReaderState& r);

// The text of a Word stream as the reader renders it, with the table
// streams that exist (none for the older generations); false when refused.
bool Render_Word_Text(const std::vector<std::uint8_t>& main, const std::vector<std::uint8_t>* table_0,
                      const std::vector<std::uint8_t>* table_1, std::string& text);

}  // namespace brev::engine
