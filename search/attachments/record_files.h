// The database files the attachment and version code reads and writes.
#pragma once

#include "core/record_files.h"

namespace brev::attachments {

using core::kAtts, core::kComp, core::kDocs, core::kExt, core::kVers;

}  // namespace brev::attachments
