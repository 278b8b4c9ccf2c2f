// Older word-processor formats from IBM and DOS environments: the EBCDIC
// family (DisplayWrite 4 and 5, DCA revisable text, Final-Form Text), Word
// for DOS with Works and Write, XyWrite, ProWrite, WordStar 3 to 7,
// WordStar 2000, MultiMate, Wang word processing and WP Plus, Framework III,
// Manuscript, Open Access, Uniplex, Q&A, MASS-11 and Ami Pro. Each reader
// strips its format's codes and keeps its whole state in the reader
// position (and the reader buffer), so that seeking to a saved position
// resumes it.
#pragma once

#include <array>
#include <cstdint>

#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/reader_state.h"

namespace brev::engine {

// EBCDIC to code page 437, with the control codes of the family; EBCDIC
// 0x06 (required new line) gives the marker 0xFF and 0xCA (syllable hyphen)
// the marker 0xCA.
extern const std::array<std::uint8_t, 256> Ebcdic_Table;

void Read_FFT_Character(ReaderState& r);
void Read_DCA_Character(ReaderState& r);
void Read_DisplayWrite_Character(ReaderState& r);
void Read_DOS_Word_Character(ReaderState& r);
void Read_XyWrite_Character(ReaderState& r);
void Read_ProWrite_Character(ReaderState& r);
void Read_WordStar_Character(ReaderState& r);
void Read_WordStar2000_Character(ReaderState& r);
void Read_MultiMate_Character(ReaderState& r);
void Read_Wang_Character(ReaderState& r);
void Read_Wang_Plus_Character(ReaderState& r);
void Read_Framework_Character(ReaderState& r);
void Read_Manuscript_Character(ReaderState& r);
void Read_Open_Access_Character(ReaderState& r);
void Read_Uniplex_Character(ReaderState& r);
void Read_QA_Character(ReaderState& r);
void Read_MASS11_Character(ReaderState& r);
void Read_Ami_Pro_Character(ReaderState& r);

// The readers of these formats, for the format rows
// (engine/frame/document_formats.h), by the unit that holds them.
// ebcdic_readers.cpp
ReaderFormat FFT_Reader_Format();
ReaderFormat DCA_Reader_Format();
ReaderFormat DisplayWrite_Reader_Format();
// dos_text_readers.cpp
ReaderFormat Dos_Word_Reader_Format();
ReaderFormat Works_Reader_Format();
ReaderFormat XyWrite_Reader_Format();
ReaderFormat ProWrite_Reader_Format();
// wordstar_readers.cpp
ReaderFormat WordStar_Reader_Format();
ReaderFormat WordStar5_Reader_Format();
ReaderFormat WordStar2000_Reader_Format();
// block_chain_readers.cpp
ReaderFormat MultiMate_Reader_Format();
ReaderFormat Wang_Reader_Format();
ReaderFormat Wang_Plus_Reader_Format();
// framework_reader.cpp
ReaderFormat Framework_Reader_Format();
// marked_text_readers.cpp
ReaderFormat Manuscript_Reader_Format();
ReaderFormat Uniplex_Reader_Format();
ReaderFormat Ami_Pro_Reader_Format();
// text_area_readers.cpp
ReaderFormat Open_Access_Reader_Format();
ReaderFormat QA_Reader_Format();
ReaderFormat MASS11_Reader_Format();

}  // namespace brev::engine
