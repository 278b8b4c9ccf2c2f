// WordPerfect documents: 4.2 (format 10) and 5.x and 6 and later (format 6,
// told apart by the file's major version). Function codes become the
// reader's control codes or nothing, WordPerfect characters go through the
// character-set tables, and footnotes, endnotes and headers are delivered in
// place between brackets. A WordPerfect 6 document can start with its
// summary and give the document its metadata title.
//
// The readers keep their state in the reader position: the byte count, the
// secondary word (WordPerfect 5: carried text left and closing bytes;
// WordPerfect 6: the summary index, or where to resume after carried text)
// and the tertiary word (WordPerfect 6: carried text left in the low half,
// hidden text in the high half). The WordPerfect 6 summary text is kept in
// the reader's memory image, which stays inactive.
#pragma once

#include <cstdint>

#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/reader_state.h"

namespace brev::engine {

void Read_WordPerfect42_Character(ReaderState& r);
void Read_WordPerfect5_Character(ReaderState& r);
void Read_WordPerfect6_Character(ReaderState& r);

// Recognition at open. Format 6: the WordPerfect header, not encrypted;
// sets the reader of the major version and the start. Format 10: a file with
// the WordPerfect header is read as format 6.
bool Check_WordPerfect_Document(ReaderState& r);
bool Check_WordPerfect42_Document(ReaderState& r);

// A WordPerfect character (set, number) as one byte; 0x20 when the set
// has no such character.
std::uint8_t WordPerfect_Character(int set, int number);

// The readers of WordPerfect 5 and later and of WordPerfect 4.2, for their
// rows (engine/frame/document_formats.h).
ReaderFormat WordPerfect_Reader_Format();
ReaderFormat WordPerfect42_Reader_Format();

}  // namespace brev::engine
