// The walk along a posting chain from its newest block to its first, and
// the whole-chain reads and frees built on it.
//
// A walk reads a block only after it is entered: a link of 0 or below, or a
// block met before, is a broken or looping chain, never an endless walk.
// Readers that know how many blocks the index holds bound the walk by that
// count instead of remembering the blocks (a frequent word's chain runs to
// thousands of blocks).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/frame/block_manager.h"
#include "engine/query/chain/posting_block.h"

namespace brev::engine {

// The blocks one walk has met, to tell a chain that loops. Most chains are a
// few blocks long and are told without a hash set.
class Chain_Loop_Guard {
 public:
  // False when the block was met before.
  bool Insert(std::int32_t block) {
    if (std::find(few_.begin(), few_.begin() + few_count_, block) != few_.begin() + few_count_) return false;
    if (few_count_ < few_.size()) {
      few_[few_count_++] = block;
      return true;
    }
    return more_.insert(block).second;
  }

 private:
  std::array<std::int32_t, 8> few_{};
  std::size_t few_count_ = 0;
  std::unordered_set<std::int32_t> more_;
};

// The walk from block to block. Block() is the block to read next; Enter it
// before reading it, and Step past it with its head.
class Posting_Chain_Walk {
 public:
  explicit Posting_Chain_Walk(std::int32_t newest) : block_(newest) {}

  std::int32_t Block() const { return block_; }
  // Blocks entered so far.
  std::int64_t Steps() const { return steps_; }

  // False when Block() is no block (0 or below) or was met before.
  bool Enter() {
    ++steps_;
    return block_ > 0 && seen_.Insert(block_);
  }
  // The same bounded by the index's block count: false when Block() lies
  // outside 1 .. blocks_in_index - 1 or the walk has taken more steps than
  // the index has blocks (it loops).
  bool Enter_Within(std::int64_t blocks_in_index) {
    const bool inside = block_ >= 1 && block_ < blocks_in_index && steps_ < blocks_in_index;
    ++steps_;
    return inside;
  }
  // Past a block read with `head`: false at the chain's first block, where
  // the walk ends; otherwise Block() is the next older block.
  bool Step(const Posting_Block_Head& head) {
    if (head.first) return false;
    block_ = head.older;
    return true;
  }

 private:
  std::int32_t block_;
  std::int64_t steps_ = 0;
  Chain_Loop_Guard seen_;
};

// Reports a head that Decode_Posting_Block_Head refused: a count above
// kMostNybblePosition is the internal error "HwDb-16", any other count the
// block cannot hold is damage (2029) told by `detail`.
void Report_Posting_Head_Damage(ErrorReport& report, const Posting_Block_Head& head, std::string_view detail);

// One reference read back from a chain.
struct PostingTriple {
  std::uint32_t document = 0;
  std::uint32_t paragraph = 0;
  std::uint32_t word = 0;
};

// Reads a word's whole chain from its newest block, newest reference first,
// the numbers as stored; false (error 2029 posted) when a block is damaged
// or the chain loops or breaks.
bool Read_Posting_Chain(BlockManager& blocks, ErrorReport& report, std::int32_t newest, std::vector<PostingTriple>& out);

// Frees a chain of blocks linked by the int32 at offset 2 (a posting chain
// ends at its first block, another chain at a link of 0); a loop ends the
// walk.
void Free_Block_Chain(BlockManager& blocks, std::int32_t first, bool posting);

}  // namespace brev::engine
