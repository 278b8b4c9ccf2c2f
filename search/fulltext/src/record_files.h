// The database files the text search windows read, and the component field
// that both the hit list and the viewer read.
#pragma once

#include "core/record_files.h"

namespace brev::fulltext {

using core::kComp, core::kConf, core::kDb, core::kDocs;

inline const core::FieldDescriptor kCompFileName = core::FieldAt(kComp, 20, 256);

}  // namespace brev::fulltext
