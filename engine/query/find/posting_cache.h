// Decoded posting chains kept for later finds of the process.
//
// Decoding a frequent word's chain costs a hundred-odd instructions per
// reference; reading its blocks and comparing them with the bytes a chain was
// decoded from costs a few per byte. An entry keeps each block's stored bytes
// beside the references decoded from them, and a reader uses an entry only
// block by block as the index's blocks still hold those bytes: a change by
// another process or another open shows as different bytes and the reader
// decodes from there on. Entries are found by the index's name and the
// chain's newest block; the names only find a candidate, the bytes decide.
//
// The cache is bounded (bytes of stored blocks and references; least recently
// used entries leave first) and shared by every thread under a lock; entries
// are immutable once kept, so readers use them outside the lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/frame/block_manager.h"
#include "engine/query/find/rlist.h"

namespace brev::engine {

struct Cached_Chain {
  struct Block {
    std::int32_t number = 0;
    std::uint32_t bytes_end = 0;       // end of its bytes in `bytes`
    std::uint32_t references_end = 0;  // end of its references in `references`
    std::int32_t previous_after = -1;  // the chain's running document after the block
  };
  std::vector<Block> blocks;                // newest first, as the chain links them
  std::vector<std::uint8_t> bytes;          // every block's stored bytes in that order
  std::vector<Hit_Reference> references;    // as decoded, documents of the link (base not added)
  std::int32_t highest_block = 0;
  std::int32_t highest_document = 0;
  // The hit runs and documents a fresh list counts for the whole chain; -1
  // when not known.
  std::int32_t hit_runs = -1;
  std::int32_t documents = -1;
  // Whether the references descend (checked once when the chain is kept).
  bool descending = false;

  std::size_t Size_In_Bytes() const {
    return sizeof(*this) + blocks.size() * sizeof(Block) + bytes.size() + references.size() * sizeof(Hit_Reference);
  }
};

class Posting_Chain_Cache {
 public:
  // A frequent word's chain in an index of 100,000 documents (about nine
  // million references with their bytes) must fit in half of it.
  static constexpr std::size_t kDefaultLimit = 256u << 20;

  struct Found {
    std::shared_ptr<const Cached_Chain> chain;
    // The block files' identity under which the chain's bytes were last read whole.
    std::optional<Block_Files_Identity> read_under;
  };
  Found Find(const std::string& index, std::int32_t first_block);
  // Keeps a whole, undamaged chain, read whole under `read_under` if given;
  // one above half the limit is not kept.
  void Keep(const std::string& index, std::int32_t first_block, std::shared_ptr<const Cached_Chain> chain,
            std::optional<Block_Files_Identity> read_under);
  // The kept chain whose references are exactly `references` (compared in
  // full, not by name), for what is derived from a chain's references alone;
  // null when none is.
  std::shared_ptr<const Cached_Chain> Find_Holding(std::span<const Hit_Reference> references);
  // Notes that the kept chain's bytes were all read again under `read_under`
  // (nothing when the entry holds another chain by now).
  void Confirm(const std::string& index, std::int32_t first_block, const std::shared_ptr<const Cached_Chain>& chain,
               const Block_Files_Identity& read_under);
  // Counts chains taken without reading their blocks (for tests).
  void Count_Unread_Take();
  std::uint64_t Unread_Takes() const;
  // 0 turns the cache off (and empties it).
  void Set_Limit(std::size_t bytes);
  std::size_t Limit() const;
  std::size_t Bytes_Held() const;
  void Clear();

 private:
  struct Impl;
  static Impl& Shared();
};

Posting_Chain_Cache& Posting_Chains();

}  // namespace brev::engine
