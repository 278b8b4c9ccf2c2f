// Removal of the documents marked in the scan's Document_Bit_Set: their
// catalogue records, names, line checkpoints, annotation files and every
// reference in the posting chains of the words their word-hash sets name.
#pragma once

#include <cstdint>

#include "engine/query/document_bit_set.h"

namespace brev::engine {

void Start_Removal_Clock();
void Remove_Documents(const Document_Bit_Set& marked);

}  // namespace brev::engine
