// REBUILD and OPTIMIZE: an index rebuilt from itself. Documents are
// renumbered without gaps, posting chains and checkpoint chains repacked
// into full blocks, and the new block files hold no free block.
//
// The new files are written beside the old ones under side names while the
// old index stays open, read only and exclusive; only when they are complete
// and on disk are they swapped in (engine/index_swap.h). A run that stops,
// fails or finds damage leaves the old index as it was.
#pragma once

#include <cstdint>

#include "engine/frame/parameters.h"

namespace brev::engine {

// Block numbers at which each reload step began in the new index. Each range
// holds one kind of block only: reference blocks from References_Start,
// vocabulary pages from Words_Start, document-name pages from
// Document_Names_Start, checkpoint blocks from Checkpoints_Start to the last.
struct Rebuild_Block_Ranges {
  std::int32_t References_Start = 0;
  std::int32_t Words_Start = 0;
  std::int32_t Document_Names_Start = 0;
  std::int32_t Checkpoints_Start = 0;
};

// The command (its words are the dispatcher's); leaves the index closed.
void Rebuild_Index(const ParameterList& parameters);
// The ranges of the last rebuild.
const Rebuild_Block_Ranges& Last_Rebuild_Block_Ranges();

}  // namespace brev::engine
