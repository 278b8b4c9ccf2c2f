// The index store of the open database, as the indexing run, the scanner and
// the index commands write through it.
#pragma once

#include "engine/frame/database_state.h"

namespace brev::engine {

inline IndexStore& Store() { return *Database().store; }

}  // namespace brev::engine
