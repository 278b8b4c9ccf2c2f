// Removal of the documents marked in the scan's Document_Bit_Set: their
// catalogue records, names, line checkpoints, annotation files and every
// reference in the posting chains of the words their word-hash sets name.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/query/document_bit_set.h"

namespace brev::engine {

void Start_Removal_Clock();
void Remove_Documents(const Document_Bit_Set& marked);

// Cuts the references of the documents `removed` names (none below `lowest`)
// out of a word's chain in place and lowers its vocabulary count (the word
// leaves the vocabulary when none remain). The number removed; -1 when the
// chain is damaged (2029).
std::int32_t Remove_Chain_References(const std::string& key, std::int32_t newest, std::int32_t highest,
                                     std::int32_t lowest, const std::function<bool(std::int32_t)>& removed);

// Removal by re-reading: the document's words name the chains to visit.
std::int32_t De_Concord_Document(const std::string& name);
std::int32_t Flush_De_Concording();

}  // namespace brev::engine
