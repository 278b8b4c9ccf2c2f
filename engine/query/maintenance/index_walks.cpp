// Walks over an open index. The chain walker reads blocks as they are
// stored rather than through the find's reader, because it must go on past
// what that reader refuses and tell its visitor where a block went wrong.
#include "engine/query/maintenance/index_walks.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/frame/errors.h"
#include "engine/query/chain/posting_block.h"
#include "engine/query/chain/posting_chain.h"

namespace brev::engine {

namespace {

// A block's shape from its head as stored, however short the block is.
ChainBlock Shape_Of(std::int32_t number, const std::vector<std::uint8_t>& bytes) {
  const Posting_Block_Head head = bytes.size() >= 2 ? Posting_Head_Word(bytes.data()) : Posting_Block_Head{};
  return {number, static_cast<int>(bytes.size()), head.nybbles, head.first};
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
  Chain_Loop_Guard seen;
  Reference_Decoder references(visit);
  for (std::int32_t number = newest; number > 0 && !Aborted();) {
    if (!seen.Insert(number)) return false;
    const BlockRef ref = blocks.Get_Block(number);
    if (ref.data == nullptr) return false;
    const std::vector<std::uint8_t> bytes(ref.data, ref.data + ref.length);
    const ChainBlock b = Shape_Of(number, bytes);
    if (visit.block) visit.block(b);
    if (!references.Visit_References(b, bytes.data())) return true;
    if (b.oldest) break;
    // A block too short for its older link ends the walk.
    number = b.length >= kLinkedBlockHeadLength ? Older_Block_Of(bytes.data()) : 0;
  }
  return true;
}

void For_Each_Word(IndexStore& store, const std::function<void(const TreeNextResult&)>& visit) {
  store.trees.Reset_Tree_Cursor(store.vocabulary);
  for (auto e = store.trees.Tree_Find_Or_Next(store.vocabulary, ""); e && !Aborted();
       e = store.trees.Tree_Next(store.vocabulary))
    visit(*e);
}

void For_Each_Document(IndexStore& store, const std::function<void(std::int32_t, const TDocumentRecord&)>& visit) {
  DocCatalogue& catalogue = store.catalogue;
  const std::int32_t last = catalogue.Record_Count();
  for (std::int32_t d = 1; d <= last && !Aborted(); ++d) {
    TDocumentRecord record{};
    catalogue.Read(d, record);
    visit(d, record);
  }
}

}  // namespace brev::engine
