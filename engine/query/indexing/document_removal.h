// Removal of the documents marked in the scan's Document_Bit_Set: their
// catalogue records, names, line checkpoints, annotation files and every
// reference in the posting chains of the words their word-hash sets name.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/query/indexing/document_bit_set.h"

namespace brev::engine {

void Start_Removal_Clock();
void Remove_Documents(const Document_Bit_Set& marked);

// The documents a removal takes out, by number: `removed[d]` for document d
// (none beyond the vector's end, so that most references are kept by one
// comparison), and the lowest of them.
struct Removed_Documents {
  std::vector<bool> removed;
  std::int32_t lowest = std::numeric_limits<std::int32_t>::max();  // none: no reference is removed

  explicit Removed_Documents(const std::vector<std::int32_t>& numbers);
  bool Holds(std::uint32_t document) const { return document < removed.size() && removed[document]; }
};

// Cuts the references of the removed documents out of a word's chain in
// place and lowers its vocabulary count (the word leaves the vocabulary when
// none remain). The number removed; -1 when the chain is damaged (2029).
std::int32_t Remove_Chain_References(const std::string& key, std::int32_t newest, std::int32_t highest,
                                     const Removed_Documents& documents);

// Removal by re-reading: the document's words name the chains to visit.
std::int32_t De_Concord_Document(const std::string& name);
std::int32_t Flush_De_Concording();

}  // namespace brev::engine
