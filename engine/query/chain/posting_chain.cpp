// Whole-chain reads and frees.
#include "engine/query/chain/posting_chain.h"

#include <string>

#include "engine/frame/store_report.h"

namespace brev::engine {

// Turns a stored posting chain into resolved references, and hands a chain's blocks back to the
// block manager. Reading admits each block through the walk, checks its head, then takes numbers
// from the last nybble down. References are appended as they complete, so a failed read leaves the
// earlier ones in the vector. Freeing follows the same links with its own loop guard.
void Report_Posting_Head_Damage(ErrorReport& report, const Posting_Block_Head& head, std::string_view detail) {
  if (head.nybbles > kMostNybblePosition) {
    report.Post(err::kInternal, "HwDb-16");
  } else {
    report.Post(err::kCorrupt, detail);
  }
}

bool Read_Posting_Chain(BlockManager& blocks, ErrorReport& report, std::int32_t newest, std::vector<PostingTriple>& out) {
  Posting_Chain_Walk walk(newest);
  std::uint32_t document = 0;
  bool have_document = false;
  // The numbers of the current reference still to read: document, then
  // paragraph, then word. A reference may run on into the older block.
  int pending = 0;
  PostingTriple triple;
  for (;;) {
    const std::int32_t block = walk.Block();
    if (!walk.Enter()) {
      report.Post(err::kCorrupt, "posting chain of block " + std::to_string(newest) + " loops or breaks");
      return false;
    }
    const BlockRef ref = blocks.Get_Block(block);
    if (ref.data == nullptr || ref.length < 2) return false;
    Posting_Block_Head head;
    if (!Decode_Posting_Block_Head(ref.data, ref.length, head)) {
      Report_Posting_Head_Damage(report, head,
                                 "posting block " + std::to_string(block) + " holds more nybbles than bytes");
      return false;
    }
    const std::uint8_t* nybbles = ref.data + head.Data_Offset();
    for (std::int32_t position = head.nybbles; position > 0;) {
      std::uint32_t value = 0;
      // A number that runs to the block's start is taken as read.
      Read_Posting_Number_Through(nybbles, position, value);
      if (pending == 0) {
        // Stored values 50 then 40 give documents 50 and 10; the running document carries across
        // blocks.
        document = have_document ? document - value : value;
        have_document = true;
        triple.document = document;
        pending = 2;
      } else if (pending == 2) {
        triple.paragraph = value;
        pending = 1;
      } else {
        triple.word = value;
        out.push_back(triple);
        pending = 0;
      }
    }
    // A chain that ends with a paragraph or word still pending fails the read.
    if (!walk.Step(head)) return pending == 0;
  }
}

void Free_Block_Chain(BlockManager& blocks, std::int32_t first, bool posting) {
  Chain_Loop_Guard seen;
  for (std::int32_t block = first; block > 0 && seen.Insert(block);) {
    const BlockRef ref = blocks.Get_Block(block);
    std::int32_t next = 0;
    // In a posting chain's first block bytes 2-5 are already nybbles, so taking them as a link
    // would free an unrelated block.
    if (ref.data != nullptr && ref.length >= kLinkedBlockHeadLength &&
        !(posting && Posting_Head_Word(ref.data).first))
      next = Older_Block_Of(ref.data);
    // The link is taken out before the block holding it is freed.
    blocks.Free_Block(block);
    block = next;
  }
}

}  // namespace brev::engine
