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

// Registers formats 3, 4, 5, 7, 9, 11-16, 18, 19, 22, 24, 26, 27, 29, 30,
// 34, 37 and 46; the EBCDIC family's part (7, 15, 19, 26), WordStar's (3,
// 12, 13), the block-chain formats' (4, 16, 27), Framework's (18), the
// line-marked text formats' (14, 30, 37) and the formats with a text area
// (22, 24, 29) on their own.
void Register_Legacy_Readers();
void Register_Ebcdic_Readers();
void Register_WordStar_Readers();
void Register_Block_Chain_Readers();
void Register_Framework_Reader();
void Register_Marked_Text_Readers();
void Register_Text_Area_Readers();

}  // namespace brev::engine
