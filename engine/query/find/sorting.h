// Sorting of reference lists (after an expansion gathered several chains)
// and of the found-document list by its sort keys.
#pragma once

#include <cstdint>

#include "engine/query/find/rlist.h"

namespace brev::engine {

// Descending order; recounts the distinct documents; leaves the list frozen.
void Sort_Rlist(Rlist& list);
void Remove_Duplicate_References(Rlist& list);
// Sorts the found-document list: |key| mod 32 the field, a negative key the
// reverse order, |key| above 32 grouped by chained index. The same key as the
// last sort does nothing.
void Sort_Found_Documents(std::int32_t key);

}  // namespace brev::engine
