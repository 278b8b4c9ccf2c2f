// Small layouts for the record library tests.
//   FOLD: folders, unique key 0 = number + part, non-unique key 1 = title.
//   MOVS: movements, key 0 = folder + date (newest first) + time (newest first).
//   CFG:  two record kinds in one file ("C00" release text, "C10" a count).
//   LONG: one non-unique key of 150 bytes (longer than a block keeps).
#pragma once

#include <string_view>

#include "layouts/file_layout.h"

namespace brev::recordio::testing {

const layouts::FileLayout* FixtureLayout(std::string_view code);

}  // namespace brev::recordio::testing
