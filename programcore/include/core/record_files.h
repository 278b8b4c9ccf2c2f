// The fixed places in the folder (FILE) and document (DOCS) records that more
// than one source reads, as the dictionary's fields under the names those
// sources know them by. The record files themselves are named by the layouts'
// list (layouts/record_file.h: kConf, kDocs, kFile …).
#pragma once

#include "core/dictionary_fields.h"
#include "core/field_at.h"

namespace brev::core {

// References, not copies: the dictionary fills its fields at start-up.
inline const FieldDescriptor &kFileNo = FILE_no, &kFilePart = FILE_part_no;
inline const FieldDescriptor &kDocsFile = DOCS_file_no, &kDocsRegistration = DOCS_registration,
                             &kDocsOnFile = DOCS_on_file, &kDocsPart = DOCS_file_part_no;

}  // namespace brev::core
