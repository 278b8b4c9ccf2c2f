// Texts in another encoding than the engine's code page. On this platform
// text files, HTML and XML mostly arrive in UTF-8; words are indexed and shown
// in the engine's code page (Windows-1252), so such a text is converted
// before it is tokenised, characters the code page lacks becoming '?'.
//
// A text counts as UTF-8 when it begins with the UTF-8 byte-order mark, when
// it declares UTF-8 and its bytes are valid UTF-8, or, without a declaration,
// when its bytes are valid UTF-8 holding at least one multi-byte sequence
// (text in the code page itself hardly ever is). A declared character set
// of another name is converted from that set. Every other text stays as it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/readers/frame/reader_state.h"

namespace brev::engine {

// The character set that markup declares in its first bytes (an HTML meta
// "charset=", an XML "encoding="), in lower case; empty when none.
std::string Declared_Charset(std::string_view head);

// The text in the engine's code page; none when it stays as it is.
std::optional<std::string> Text_In_Engine_Code_Page(std::string_view bytes, std::string_view declared);

// Open step of the text formats: when the open document file's text is in
// another encoding, the reader reads the converted text instead (document
// size and offsets are then those of the converted text). Markup formats
// take a declared character set into account; OEM documents stay as they are.
void Convert_Document_Text(ReaderState& r, bool markup);

}  // namespace brev::engine
