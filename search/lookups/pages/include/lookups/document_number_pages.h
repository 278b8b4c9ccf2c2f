// The pages of the document registration number list: visible DOCS records
// in the order of key 2 (registration number), blank numbers never listed.
// Row columns: 1 number, 2 dated, 3 attachment mark (section sign when the
// document has attachments), 4 author, 5 abstract (non-printable characters
// as blanks), 6 "Attached" or "Loose". The fills read no record beyond
// their rows: the ends come from the record layer's position tests.
#pragma once

#include <string>

#include "lookups/page_fill.h"
#include "lookups/page_table.h"

namespace brev::lookups {

inline constexpr int16_t kDocumentNumberLastColumn = 6;

PageFill FillDocumentsForward(PageTable& page, const std::string& start, int count, int rows_per_page,
                              bool include_start);
PageFill FillDocumentsBackward(PageTable& page, const std::string& start, int count, int rows_per_page);

// OK's read: the document of that number, visible, left in the DOCS buffer.
bool FindVisibleDocument(const std::string& number);
// Reads the parent folder of the document in the DOCS buffer into the FILE
// buffer; false when there is none (a read that failed throws
// core::RecordReadError, as every read of the lookups does).
bool ReadParentFolder();

}  // namespace brev::lookups
