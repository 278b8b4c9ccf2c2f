// The database files the detail windows' tests write and read.
#pragma once

#include "core/record_files.h"

namespace brev::details {

using core::kAo, core::kAud, core::kBox, core::kBxct, core::kConf, core::kCont, core::kDocs, core::kExt, core::kFile,
    core::kSndr, core::kSpce, core::kUcfg;

}  // namespace brev::details
