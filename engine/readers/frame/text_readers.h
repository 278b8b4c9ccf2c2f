// Readers of the text formats: ASCII and Compuserve text, program source,
// court transcripts, SGML, HTML as text and HTML with its raw codes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/reader_state.h"

namespace brev::engine {

void Source_Text_Reader(ReaderState& r);
void Ascii_Text_Reader(ReaderState& r);
void Transcript_Reader(ReaderState& r);
void Sgml_Text_Reader(ReaderState& r);
void Html_Text_Reader(ReaderState& r);
void Raw_Html_Reader(ReaderState& r);

// The character of an HTML entity text as collected after '&' (its closing
// character included): 0 when it names nothing.
std::uint8_t Html_Entity_Character(std::string_view text);
// The document's HTML title into r.meta_title (150 characters at most); the
// reader is repositioned to the start afterwards.
void Extract_Html_Title(ReaderState& r);
// The check of HTML read as it stands: the title taken when the index wants
// meta titles; always true.
bool Take_Html_Meta_Title(ReaderState& r);
// The characters other than 0 that the HTML text reader delivers for an HTML
// text held in memory (a message's HTML body).
std::string Html_Text_Of(std::string_view html);

// The readers of these formats, for the format rows
// (engine/frame/document_formats.h).
ReaderFormat Ascii_Reader_Format();
ReaderFormat Source_Reader_Format();
ReaderFormat Transcript_Reader_Format();
ReaderFormat SGML_Reader_Format();
ReaderFormat HTML_Reader_Format();
ReaderFormat Raw_HTML_Reader_Format();

}  // namespace brev::engine
