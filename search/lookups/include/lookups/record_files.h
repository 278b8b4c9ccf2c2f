// The database files the lookup lists read.
#pragma once

#include "core/record_files.h"

namespace brev::lookups {

using core::kBox, core::kCode, core::kCont, core::kDocs, core::kFile, core::kKrel, core::kKwth, core::kSpce;

}  // namespace brev::lookups
