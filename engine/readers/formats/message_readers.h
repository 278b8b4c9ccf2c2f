// Message-like files read as text: Outlook messages (format 54, compound
// files rendered at open into the memory image) and the engine's own
// annotation files (format 44, the text of their notes).
#pragma once

#include "engine/readers/frame/reader_state.h"

namespace brev::engine {

// The open step of format 54: false when the file holds no IPM.NOTE message.
bool Render_Outlook_Message(ReaderState& r);
// The reader of annotation files: the lines of their NOTE entries.
void Read_Annotation_Character(ReaderState& r);
bool Is_Annotation_File(ReaderState& r);

}  // namespace brev::engine
