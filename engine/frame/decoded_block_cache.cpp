#include "engine/decoded_block_cache.h"

#include <iterator>

namespace brev::engine {

const std::vector<std::uint8_t>* Decoded_Block_Cache::Find(std::int32_t address, int bit_count,
                                                           const std::vector<std::uint8_t>& coded) {
  const auto found = by_address_.find(address);
  if (found == by_address_.end()) return nullptr;
  const auto entry = found->second;
  if (entry->bit_count != bit_count || entry->coded != coded) return nullptr;
  entries_.splice(entries_.begin(), entries_, entry);
  ++hits_;
  return &entry->plain;
}

void Decoded_Block_Cache::Keep(std::int32_t address, int bit_count, const std::vector<std::uint8_t>& coded,
                               const std::vector<std::uint8_t>& plain) {
  if (const auto found = by_address_.find(address); found != by_address_.end()) Drop(found->second);
  Entry entry{address, bit_count, coded, plain};
  if (entry.Bytes() > limit_) return;
  bytes_ += entry.Bytes();
  entries_.push_front(std::move(entry));
  by_address_[address] = entries_.begin();
  Trim();
}

void Decoded_Block_Cache::Clear() {
  entries_.clear();
  by_address_.clear();
  bytes_ = 0;
  hits_ = 0;
}

void Decoded_Block_Cache::Set_Limit(std::size_t bytes) {
  limit_ = bytes;
  Trim();
}

void Decoded_Block_Cache::Drop(std::list<Entry>::iterator entry) {
  bytes_ -= entry->Bytes();
  by_address_.erase(entry->address);
  entries_.erase(entry);
}

void Decoded_Block_Cache::Trim() {
  while (bytes_ > limit_) Drop(std::prev(entries_.end()));
}

}  // namespace brev::engine
