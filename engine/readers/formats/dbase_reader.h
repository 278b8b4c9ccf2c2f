// Format 23's documents: a table record ("C:\DATA\STAFF.DBF 000012 SMITH")
// or one memo of it ("C:\DATA\STAFF.DBF 000012 NOTES SMITH"), read into the
// memory image at the open; and the scanner's branch that lists them.
#pragma once

#include <cstdint>
#include <string>

#include "engine/frame/files.h"
#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/reader_state.h"
#include "engine/readers/frame/scan_members.h"

namespace brev::engine {

// Open_DBase_Record_Document as format 23's open step: 0, or 1 when the
// table, the record or the memo field cannot be opened.
std::int16_t Open_DBase_Record_Document(ReaderState& r);

// Scan_DBase_Records: one scan-list entry per record (FULLREC) or per memo.
void Scan_DBase_Records(const std::string& path, const DosSearchRecord& entry, int& count, const std::string& name,
                        Scan_Members& members);

// The format's reader, for its row (engine/frame/document_formats.h): each
// record or memo a document, listed by the scanner.
ReaderFormat DBase_Reader_Format();

}  // namespace brev::engine
