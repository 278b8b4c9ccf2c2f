// The walk over a posting chain as it is stored, damage included, for the
// checker and the support reports (DUMP, FINDFAT, STATS, LIST).
//
// Unlike the find's decoder it goes on past what a find refuses: it hands
// each block's shape and each reference to a visitor, reports a number that
// runs past the start of its block instead of failing, never reads outside
// the bytes of a block, and stops at a loop or an unreadable block. The walk
// stops when the command is aborted.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/frame/block_manager.h"

namespace brev::engine {

// One block of a chain as its header describes it.
struct ChainBlock {
  std::int32_t number = 0;
  int length = 0;
  int nybbles = 0;
  bool oldest = false;  // the chain's first block: no next pointer
};

// One reference, newest first, with the document number resolved.
struct ChainReference {
  std::uint32_t document = 0, paragraph = 0, word = 0;
  int start = 0, end = 0;  // nybble positions before and after
};

struct ChainVisitor {
  std::function<void(const ChainBlock&)> block;
  std::function<void(const ChainBlock&, const ChainReference&)> reference;
  // A number ran past the block's first nybble: which number (0 document,
  // 1 paragraph, 2 word) and the position it went to. The walk ends there.
  std::function<void(const ChainBlock&, int which, int position)> exhausted;
};

// Walks a chain from its newest block; false when a block cannot be read or
// the chain loops (the walk stops there).
bool Walk_Chain(BlockManager& blocks, std::int32_t newest, const ChainVisitor& visit);

}  // namespace brev::engine
