// The database files the search forms' code lists and queries read.
#pragma once

#include "core/record_files.h"

namespace brev::wordsearch {

using core::kAo, core::kCode, core::kConf, core::kDept;

}  // namespace brev::wordsearch
