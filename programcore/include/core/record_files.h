// The fixed places in the folder (FILE) and document (DOCS) records that more
// than one source reads. The record files themselves are named by the layouts'
// list (layouts/record_file.h: kConf, kDocs, kFile …).
#pragma once

#include "core/field_at.h"

namespace brev::core {

inline const FieldDescriptor kFileNo = FieldAt(kFile, 0, 20), kFilePart = FieldAt(kFile, 1028, 4);
inline const FieldDescriptor kDocsFile = FieldAt(kDocs, 0, 20), kDocsRegistration = FieldAt(kDocs, 588, 10),
                             kDocsOnFile = FieldAt(kDocs, 598, 1), kDocsPart = FieldAt(kDocs, 615, 4);

}  // namespace brev::core
