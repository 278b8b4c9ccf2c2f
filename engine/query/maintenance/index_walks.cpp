// Walks over an open index. The chain walker decodes the posting block layout
// itself rather than through the posting reader, because it must go on past
// what that reader refuses and tell its visitor where a block went wrong.
#include "engine/query/maintenance/index_walks.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "engine/frame/errors.h"
#include "engine/query/indexing/posting_blocks.h"

namespace brev::engine {

namespace {

// A block's shape from its int16 header: the nybble count and the bit that
// marks the chain's first block.
ChainBlock Shape_Of(std::int32_t number, const std::vector<std::uint8_t>& bytes) {
  std::uint16_t header = 0;
  if (bytes.size() >= 2) std::memcpy(&header, bytes.data(), 2);
  return {number, static_cast<int>(bytes.size()), header & 0x7FFF, (header & kFirstBlockBit) != 0};
}

// The next older block's number; 0 when the block is too short to hold it.
std::int32_t Next_Block(const std::vector<std::uint8_t>& bytes) {
  std::int32_t next = 0;
  if (bytes.size() >= 6) std::memcpy(&next, bytes.data() + 2, 4);
  return next;
}

// One number read backwards from `position`: octal digits from the least
// significant up to the one with bit 3 set; false when the block's nybbles
// ran out first.
bool Read_Number_Backwards(const std::uint8_t* nybbles, int& position, std::uint32_t& value) {
  value = 0;
  for (int shift = 0; position > 0; shift += 3) {
    const std::uint8_t group = Get_Nybble(nybbles, position--);
    if (shift < 32) value |= static_cast<std::uint32_t>(group & 0x07) << shift;
    if ((group & 0x08) != 0) return true;
  }
  return false;
}

// Decodes a chain's references block by block, newest first. Documents are
// stored as differences from the newer reference, the newest absolute, so the
// document number carries over from block to block.
class Reference_Decoder {
 public:
  explicit Reference_Decoder(const ChainVisitor& visit) : visit_(visit) {}

  // False when a number ran out of the block (told to the visitor).
  bool Visit_References(const ChainBlock& b, const std::vector<std::uint8_t>& bytes) {
    const std::size_t offset = b.oldest ? 2 : 6;
    const int available = bytes.size() > offset ? static_cast<int>(2 * (bytes.size() - offset)) : 0;
    const std::uint8_t* nybbles = available > 0 ? bytes.data() + offset : nullptr;
    int position = std::min(b.nybbles, available);
    while (position > 0) {
      ChainReference r;
      r.start = position;
      std::uint32_t values[3] = {};
      for (int which = 0; which < 3; ++which) {
        if (!Read_Number_Backwards(nybbles, position, values[which])) {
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
  std::unordered_set<std::int32_t> seen;
  Reference_Decoder references(visit);
  for (std::int32_t number = newest; number > 0 && !Aborted();) {
    if (!seen.insert(number).second) return false;
    const BlockRef ref = blocks.Get_Block(number);
    if (ref.data == nullptr) return false;
    const std::vector<std::uint8_t> bytes(ref.data, ref.data + ref.length);
    const ChainBlock b = Shape_Of(number, bytes);
    if (visit.block) visit.block(b);
    if (!references.Visit_References(b, bytes)) return true;
    if (b.oldest) break;
    number = Next_Block(bytes);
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
