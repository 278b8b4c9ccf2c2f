// Reader of presentations. Three generations, chosen by the stream the
// compound file holds: a plain "Text_Content" stream, the text blocks of
// "PP40" found by their signature, and the record tree of "PowerPoint
// Document" (97 and later), rendered into the memory image at open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/readers/frame/reader_state.h"

namespace brev::engine {

void Read_Text_Content_Character(ReaderState& r);
void Read_PP40_Character(ReaderState& r);

// The texts of a "PowerPoint Document" stream from the current edit that
// "Current User" names (empty when the file has none).
std::string Render_PowerPoint_Document(const std::vector<std::uint8_t>& document,
                                       const std::vector<std::uint8_t>& current_user);

// The open's step: chooses the generation's reader by the stream present.
bool Open_Presentation(ReaderState& r);

}  // namespace brev::engine
