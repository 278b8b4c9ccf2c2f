/*
 * Linear-probing hash table of word nodes: Add grows the table and hands each slot to Place, whose
 * probe Find in the header retraces from the same start.
 */
#include "engine/query/indexing/word_node_index.h"

#include <algorithm>

namespace brev::engine {

void Word_Node_Index::Clear() {
  if (count_ == 0) return;
  std::fill(slots_.begin(), slots_.end(), Slot{});
  count_ = 0;
}

std::uint32_t Word_Node_Index::Hash(std::string_view key) {
  std::uint32_t hash = 2166136261u;  // FNV-1a: keys are at most 20 bytes
  for (const char c : key) hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
  return hash;
}

void Word_Node_Index::Place(const Slot& slot) {
  std::size_t i = slot.hash & Mask();
  while (slots_[i].node != 0) i = (i + 1) & Mask();
  slots_[i] = slot;
}

void Word_Node_Index::Add(std::string_view key, std::uint32_t node) {
  // With 1,024 slots the 513th entry gives 1,026 > 1,024, so the table doubles to 2,048 and
  // entries are placed anew from their stored hashes.
  if (2 * (count_ + 1) > slots_.size()) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<std::size_t>(1024, 2 * old.size()), Slot{});
    for (const Slot& slot : old)
      if (slot.node != 0) Place(slot);
  }
  Place(Slot{Hash(key), node});
  ++count_;
}

}  // namespace brev::engine
