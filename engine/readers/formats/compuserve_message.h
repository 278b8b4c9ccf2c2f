// CompuServe message files (format 43, "VIS000" 0x1A): converted at open into
// a text work file of header lines and the message text, which the plain-text
// reader then reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/readers/frame/reader_state.h"

namespace brev::engine {

// The text of a message file's bytes, each header line ending in code 0x0E.
std::string Render_CompuServe_Message(const std::vector<std::uint8_t>& bytes);
// The open check of format 43: the open file replaced by its text work file.
bool Convert_CompuServe_Message(ReaderState& r);

}  // namespace brev::engine
