/*
 * Keep copies a block's coded and plain bytes side by side into a ring, and Find compares the
 * coded bytes before it hands out a view of the plain ones. order_ holds entries in the order they
 * were placed, for eviction, while live_ holds the current entry of each address.
 */
#include "engine/frame/decoded_block_cache.h"

#include <algorithm>
#include <cstring>

namespace brev::engine {

std::optional<std::span<const std::uint8_t>> Decoded_Block_Cache::Find(std::int32_t address, int bit_count,
                                                                       std::span<const std::uint8_t> coded) {
  const auto found = live_.find(address);
  if (found == live_.end()) return std::nullopt;
  const Entry& entry = found->second;
  const std::uint8_t* at = ring_.get() + entry.at;
  // A mismatch is a miss but leaves the entry standing; the next Keep for this address replaces
  // it.
  if (entry.bit_count != bit_count || entry.coded != coded.size() ||
      (!coded.empty() && std::memcmp(at, coded.data(), coded.size()) != 0))
    return std::nullopt;
  ++hits_;
  return std::span<const std::uint8_t>(at + entry.coded, entry.plain);
}

void Decoded_Block_Cache::Keep(std::int32_t address, int bit_count, std::span<const std::uint8_t> coded,
                               std::span<const std::uint8_t> plain) {
  if (const auto found = live_.find(address); found != live_.end()) {
    bytes_ -= found->second.Bytes();
    live_.erase(found);
  }
  const std::size_t size = Entry_Bytes(coded.size(), plain.size());
  if (size > limit_) return;
  if (!ring_) ring_ = std::make_unique_for_overwrite<std::uint8_t[]>(limit_);
  // The oldest entries lie from next_ on (and before it once the ring has
  // wrapped); those in the way of the new one go.
  if (next_ + size > limit_) {
    while (!order_.empty() && order_.front().at >= next_) Drop_Oldest();
    next_ = 0;
  }
  while (!order_.empty() && order_.front().at >= next_ && order_.front().at < next_ + size) Drop_Oldest();
  const Entry placed{address, bit_count, next_, coded.size(), plain.size(), ++serial_};
  std::copy(coded.begin(), coded.end(), ring_.get() + placed.at);
  std::copy(plain.begin(), plain.end(), ring_.get() + placed.at + placed.coded);
  next_ += size;
  bytes_ += size;
  order_.push_back(placed);
  live_[address] = placed;
}

void Decoded_Block_Cache::Drop_Oldest() {
  const Entry& oldest = order_.front();
  // An address kept twice has two entries in order_, say serials 1 and 2. Dropping serial 1 must
  // leave live_ and bytes_ alone, since Keep already took its bytes off when serial 2 replaced it.
  if (const auto found = live_.find(oldest.address); found != live_.end() && found->second.serial == oldest.serial) {
    bytes_ -= oldest.Bytes();
    live_.erase(found);
  }
  order_.pop_front();
}

void Decoded_Block_Cache::Clear() {
  order_.clear();
  live_.clear();
  next_ = 0;
  bytes_ = 0;
  hits_ = 0;
}

void Decoded_Block_Cache::Set_Limit(std::size_t bytes) {
  Clear();
  ring_.reset();
  // With 0, Keep returns before it allocates a ring, as even an empty entry takes 64 bytes.
  limit_ = bytes;
}

}  // namespace brev::engine
