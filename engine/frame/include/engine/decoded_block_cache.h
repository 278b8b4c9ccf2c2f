// The plain forms of the coded blocks of a compressed index that one open
// has decoded, each kept with the coded bytes it came from.
//
// A block is answered from here only when the coded bytes just read from the
// file are the very bytes it was decoded from: a block's plain form depends
// on nothing else within one open (the decode trees are read once per open),
// so an entry never answers for bytes the file no longer holds, whoever
// changed them. The plain and coded bytes kept stay within a limit; the least
// recently used entries go first.
//
// Not locked itself: it belongs to a block manager, which runs under the
// engine's lock like the rest of the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

namespace brev::engine {

class Decoded_Block_Cache {
 public:
  static constexpr std::size_t kDefaultLimit = 4u << 20;

  explicit Decoded_Block_Cache(std::size_t byte_limit = kDefaultLimit) : limit_(byte_limit) {}

  // The plain block decoded from exactly `coded` (with its bit count) at
  // `address`, or null.
  const std::vector<std::uint8_t>* Find(std::int32_t address, int bit_count, const std::vector<std::uint8_t>& coded);
  // Keeps the plain form of a block just decoded, in place of any other
  // entry for its address; nothing when the entry alone would pass the limit.
  void Keep(std::int32_t address, int bit_count, const std::vector<std::uint8_t>& coded,
            const std::vector<std::uint8_t>& plain);
  // Forgets every entry and the count of hits.
  void Clear();
  // 0 keeps nothing; entries over a lower limit are dropped.
  void Set_Limit(std::size_t bytes);

  std::size_t Bytes() const { return bytes_; }
  // Blocks answered from here since the last Clear.
  std::int64_t Hits() const { return hits_; }

 private:
  struct Entry {
    std::int32_t address = 0;
    int bit_count = 0;
    std::vector<std::uint8_t> coded;
    std::vector<std::uint8_t> plain;
    // The bytes kept, with the entry's list and index nodes.
    std::size_t Bytes() const { return coded.size() + plain.size() + sizeof(Entry) + 64; }
  };
  void Drop(std::list<Entry>::iterator entry);
  void Trim();

  std::size_t limit_;
  std::size_t bytes_ = 0;
  std::int64_t hits_ = 0;
  std::list<Entry> entries_;  // most recently used first
  std::unordered_map<std::int32_t, std::list<Entry>::iterator> by_address_;
};

}  // namespace brev::engine
