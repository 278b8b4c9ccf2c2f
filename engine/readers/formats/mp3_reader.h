// MP3 files (format 60) are indexed by a short text made at open from the
// file name and the file's ID3 tag (ID3v1 at the end, else ID3v2.3 at the
// start), delivered through the memory image.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/readers/frame/reader_state.h"

namespace brev::engine {

// The genre name of an ID3v1 genre number; empty above 114.
std::string_view MP3_Genre_Name(std::uint8_t number);

// The text of an MP3 file (at most 255 characters): "MP3: " with the
// readable name, then the tag's fields with their labels, each ended by a
// paragraph code. `title` receives the metadata title.
void Make_MP3_Text(const std::string& file_name, std::string& text, std::string& title);

// The open step's rendering into the memory image; false when the text is
// empty.
bool Render_MP3_Document(ReaderState& r);

// The format's open step: the file, then its text.
std::int16_t Open_MP3_Document(ReaderState& r);

}  // namespace brev::engine
