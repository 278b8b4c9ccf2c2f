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

bool Walk_Chain(BlockManager& blocks, std::int32_t newest, const ChainVisitor& visit) {
  std::unordered_set<std::int32_t> seen;
  std::uint32_t document = 0;
  bool have_document = false;
  for (std::int32_t number = newest; number > 0 && !Aborted();) {
    if (!seen.insert(number).second) return false;
    const BlockRef ref = blocks.Get_Block(number);
    if (ref.data == nullptr) return false;
    const std::vector<std::uint8_t> bytes(ref.data, ref.data + ref.length);
    std::uint16_t header = 0;
    if (bytes.size() >= 2) std::memcpy(&header, bytes.data(), 2);
    ChainBlock b{number, static_cast<int>(bytes.size()), header & 0x7FFF, (header & kFirstBlockBit) != 0};
    std::int32_t next = 0;
    if (!b.oldest && bytes.size() >= 6) std::memcpy(&next, bytes.data() + 2, 4);
    if (visit.block) visit.block(b);
    const std::size_t offset = b.oldest ? 2 : 6;
    const int available = bytes.size() > offset ? static_cast<int>(2 * (bytes.size() - offset)) : 0;
    int position = std::min(b.nybbles, available);
    auto nybble = [&](int at) {
      const std::uint8_t byte = bytes[offset + static_cast<std::size_t>((at + 1) / 2 - 1)];
      return at % 2 == 1 ? byte & 0x0F : byte >> 4;
    };
    while (position > 0) {
      ChainReference r;
      r.start = position;
      std::uint32_t values[3] = {};
      for (int which = 0; which < 3; ++which) {
        std::uint32_t value = 0;
        int shift = 0;
        bool ended = false;
        while (position > 0 && !ended) {
          const int group = nybble(position--);
          if (shift < 32) value |= static_cast<std::uint32_t>(group & 0x07) << shift;
          shift += 3;
          ended = (group & 0x08) != 0;
        }
        if (!ended) {
          if (visit.exhausted) visit.exhausted(b, which, position - 1);
          return true;
        }
        values[which] = value;
      }
      document = have_document ? document - values[0] : values[0];
      have_document = true;
      r.document = document;
      r.paragraph = values[1];
      r.word = values[2];
      r.end = position;
      if (visit.reference) visit.reference(b, r);
    }
    if (b.oldest) break;
    number = next;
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
