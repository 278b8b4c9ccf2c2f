// The plain forms of the coded blocks of a compressed index that one open
// has decoded, each kept with the coded bytes it came from.
//
// A block is answered from here only when the coded bytes just read from the
// file are the very bytes it was decoded from: a block's plain form depends
// on nothing else within one open (the decode trees are read once per open),
// so an entry never answers for bytes the file no longer holds, whoever
// changed them.
//
// The entries lie in one ring of `limit` bytes, oldest dropped first. The
// ring is allocated when the first block is kept and outlives Clear (the
// opens and closes of the index), so a new open reuses memory the process
// already has instead of asking the system for it page by page again.
//
// Not locked itself: it belongs to a block manager, which runs under the
// engine's lock like the rest of the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>

namespace brev::engine {

class Decoded_Block_Cache {
 public:
  static constexpr std::size_t kDefaultLimit = 4u << 20;

  explicit Decoded_Block_Cache(std::size_t byte_limit = kDefaultLimit) : limit_(byte_limit) {}

  // The plain block decoded from exactly `coded` (with its bit count) at
  // `address`; valid until the next Keep, Clear or Set_Limit.
  std::optional<std::span<const std::uint8_t>> Find(std::int32_t address, int bit_count,
                                                    std::span<const std::uint8_t> coded);
  // Keeps the plain form of a block just decoded, in place of any other
  // entry for its address; nothing when the entry alone would pass the limit.
  void Keep(std::int32_t address, int bit_count, std::span<const std::uint8_t> coded,
            std::span<const std::uint8_t> plain);
  // Forgets every entry and the count of hits (the ring's memory stays).
  void Clear();
  // Forgets every entry and the ring; 0 keeps nothing.
  void Set_Limit(std::size_t bytes);

  // What the entries kept take of the limit.
  std::size_t Bytes() const { return bytes_; }
  // What one entry takes: its coded and plain bytes and an allowance for its
  // bookkeeping, so that the number of entries is bounded too.
  static std::size_t Entry_Bytes(std::size_t coded, std::size_t plain) { return (coded + plain + 7) / 8 * 8 + 64; }
  // Blocks answered from here since the last Clear.
  std::int64_t Hits() const { return hits_; }

 private:
  struct Entry {
    std::int32_t address = 0;
    int bit_count = 0;
    std::size_t at = 0;  // in the ring: the coded bytes, then the plain ones
    std::size_t coded = 0;
    std::size_t plain = 0;
    std::uint64_t serial = 0;  // tells a live entry from one replaced since
    std::size_t Bytes() const { return Entry_Bytes(coded, plain); }
  };
  void Drop_Oldest();

  std::size_t limit_;
  std::unique_ptr<std::uint8_t[]> ring_;
  std::size_t next_ = 0;  // where the next entry goes
  std::size_t bytes_ = 0;
  std::int64_t hits_ = 0;
  std::uint64_t serial_ = 0;
  std::deque<Entry> order_;  // as kept, oldest first (replaced ones too)
  std::unordered_map<std::int32_t, Entry> live_;
};

}  // namespace brev::engine
