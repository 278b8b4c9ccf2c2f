// The readers of document formats with a markup or binary layout of their
// own (rich text, word processors, spreadsheets, presentations, messages,
// drawings), for the format rows (engine/frame/document_formats.h).
#pragma once

#include "engine/readers/frame/document_open.h"

namespace brev::engine {

ReaderFormat RTF_Reader_Format();
// Both ordinals of Word documents.
ReaderFormat Word_Reader_Format();
ReaderFormat Workbook_Reader_Format();
ReaderFormat Presentation_Reader_Format();
ReaderFormat Spreadsheet_Reader_Format();
ReaderFormat CompuServe_Reader_Format();
ReaderFormat Outlook_Message_Reader_Format();
ReaderFormat Annotation_Reader_Format();
ReaderFormat MP3_Reader_Format();
ReaderFormat Drawing_Reader_Format();

}  // namespace brev::engine
