// Documents read through outside converters: Hangul documents (format 56)
// become text through TARQhangul.DLL, Flash movies (66) HTML through
// TARQWF.DLL, and documents of the viewer formats HTML through the HTML
// export server when their rule asks for HTML (flag 0x100). Also the
// settings the viewer filters expect before the viewer loads them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/reader_state.h"

namespace brev::engine {

// The readers of formats 56 and 66 through their converters, for their rows
// (engine/frame/document_formats.h).
ReaderFormat Hangul_Reader_Format();
ReaderFormat Flash_Reader_Format();

// Open step of format 56: the converter's text in the memory image.
bool Convert_Hangul_Document(ReaderState& r);
// Open step of format 66: the name becomes an HTML work file.
bool Convert_Flash_Document(ReaderState& r, std::string& name);
void Unload_Flash_Converter();

// The HTML conversion: true when the server can be used (kept once true).
bool HTML_Server_Available();
// Converts `source` into a new HTML file in a private folder; its name out.
bool Convert_To_HTML(ReaderState& r, const std::string& source, std::string& html);
// Removes what a conversion wrote (name: the HTML file).
void Delete_HTML_Conversion(const std::string& html);
// Tarq_Multiplex code 102: the next conversion's file name starts "T~Q".
void Set_HTML_One_Shot_Prefix();
// Puts the conversion into the dispatch and code 102 into the multiplex.
void Install_HTML_Conversion();

// The viewer filters' settings under the engine's machine key.
void Register_Viewer_Filters();
void Set_Viewer_Setting(std::string_view name, std::string_view value, std::string_view key);

}  // namespace brev::engine
