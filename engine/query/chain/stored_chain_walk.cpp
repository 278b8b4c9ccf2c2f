#include "engine/query/chain/stored_chain_walk.h"

#include <algorithm>
#include <vector>

#include "engine/frame/errors.h"
#include "engine/query/chain/posting_block.h"
#include "engine/query/chain/posting_chain.h"

namespace brev::engine {

namespace {

// A block's head as stored, however short the block is: a block too short for
// its older link has none (the walk ends there).
Posting_Block_Head Stored_Head(const std::vector<std::uint8_t>& bytes) {
  Posting_Block_Head head = bytes.size() >= 2 ? Posting_Head_Word(bytes.data()) : Posting_Block_Head{};
  if (!head.first && bytes.size() >= static_cast<std::size_t>(kLinkedBlockHeadLength))
    head.older = Older_Block_Of(bytes.data());
  return head;
}

// Decodes a chain's references block by block, newest first. Documents are
// stored as differences from the newer reference, the newest absolute, so the
// document number carries over from block to block.
class Reference_Decoder {
 public:
  explicit Reference_Decoder(const ChainVisitor& visit) : visit_(visit) {}

  // False when a number ran out of the block (told to the visitor).
  bool Visit_References(const ChainBlock& b, const std::uint8_t* bytes) {
    const int offset = Posting_Data_Offset(b.oldest);
    const int available = b.length > offset ? 2 * (b.length - offset) : 0;
    const std::uint8_t* nybbles = available > 0 ? bytes + offset : nullptr;
    int position = std::min(b.nybbles, available);
    while (position > 0) {
      ChainReference r;
      r.start = position;
      std::uint32_t values[3] = {};
      for (int which = 0; which < 3; ++which) {
        if (!Read_Posting_Number_Through(nybbles, position, values[which])) {
          if (visit_.exhausted) visit_.exhausted(b, which, position - 1);
          return false;
        }
      }
      document_ = have_document_ ? document_ - values[0] : values[0];
      have_document_ = true;
      r.document = document_;
      r.paragraph = values[1];
      r.word = values[2];
      r.end = position;
      if (visit_.reference) visit_.reference(b, r);
    }
    return true;
  }

 private:
  const ChainVisitor& visit_;
  std::uint32_t document_ = 0;
  bool have_document_ = false;
};

}  // namespace

bool Walk_Chain(BlockManager& blocks, std::int32_t newest, const ChainVisitor& visit) {
  Posting_Chain_Walk walk(newest);
  Reference_Decoder references(visit);
  while (walk.Block() > 0 && !Aborted()) {
    if (!walk.Enter()) return false;
    const BlockRef ref = blocks.Get_Block(walk.Block());
    if (ref.data == nullptr) return false;
    const std::vector<std::uint8_t> bytes(ref.data, ref.data + ref.length);
    const Posting_Block_Head head = Stored_Head(bytes);
    const ChainBlock b{walk.Block(), static_cast<int>(bytes.size()), head.nybbles, head.first};
    if (visit.block) visit.block(b);
    if (!references.Visit_References(b, bytes.data())) return true;
    if (!walk.Step(head)) break;
  }
  return true;
}

}  // namespace brev::engine
