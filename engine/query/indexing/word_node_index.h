// The word nodes of a run's tree by key, so that a word the run has met
// before is found in a probe or two instead of a walk down the tree, most of
// whose steps miss the processor's cache. The tree stays the order the run
// is written in; this only finds its nodes.
//
// Invariants: holds only nodes of the current tree (the caller clears it
// whenever the tree is emptied); a slot's node 0 is a free slot; at most
// half of the slots are taken, so a probe always meets a free slot.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace brev::engine {

class Word_Node_Index {
 public:
  void Clear();
  bool Empty() const { return count_ == 0; }
  // The node whose key is `key`, or 0; key_of(node) gives a node's key.
  template <class Key_Of>
  std::uint32_t Find(std::string_view key, Key_Of key_of) const {
    if (slots_.empty()) return 0;
    const std::uint32_t hash = Hash(key);
    for (std::size_t i = hash & Mask();; i = (i + 1) & Mask()) {
      const Slot& slot = slots_[i];
      if (slot.node == 0) return 0;
      if (slot.hash == hash && key_of(slot.node) == key) return slot.node;
    }
  }
  // Notes a node not in the index yet.
  void Add(std::string_view key, std::uint32_t node);

 private:
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t node = 0;
  };
  static std::uint32_t Hash(std::string_view key);
  std::size_t Mask() const { return slots_.size() - 1; }
  void Place(const Slot& slot);

  std::vector<Slot> slots_;  // a power of two in size
  std::size_t count_ = 0;
};

}  // namespace brev::engine
