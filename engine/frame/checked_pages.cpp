/*
 * Remembers checked pages by block number and a full copy of their bytes, in a ring of slots
 * searched from the start.
 */
#include "engine/frame/checked_pages.h"

#include <cstring>

namespace brev::engine {

std::size_t CheckedPages::Slot_Of(std::int32_t block) const {
  std::size_t slot = 0;
  while (slot < kPages && pages_[slot].block != block) ++slot;
  return slot;
}

bool CheckedPages::Known(std::int32_t block, const std::uint8_t* data, int length) const {
  // Block 0 marks an unused slot, so it can never be looked up or noted.
  if (block == 0 || length <= 0) return false;
  const std::size_t slot = Slot_Of(block);
  if (slot == kPages) return false;
  const std::vector<std::uint8_t>& bytes = pages_[slot].bytes;
  return bytes.size() == static_cast<std::size_t>(length) && std::memcmp(bytes.data(), data, bytes.size()) == 0;
}

void CheckedPages::Note(std::int32_t block, const std::uint8_t* data, int length) {
  if (block == 0 || length <= 0) return;
  std::size_t slot = Slot_Of(block);
  if (slot == kPages) {
    // Only a block not yet kept advances the ring; a known one overwrites its own slot and so
    // never holds two.
    slot = next_;
    next_ = (next_ + 1) % kPages;
  }
  pages_[slot].block = block;
  pages_[slot].bytes.assign(data, data + length);
}

}  // namespace brev::engine
