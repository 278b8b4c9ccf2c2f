// Nybble numbers, packed references and the posting-block writer and reader.
#include "engine/query/indexing/posting_blocks.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_set>

#include "engine/frame/index_codings.h"
#include "engine/frame/store_report.h"

namespace brev::engine {

namespace {

constexpr int kMaxBlockNybbles = (kPostingBlockLength - 2) * 2;  // 4,340 in a first block

int BlockSize(bool first, int nybbles) { return (first ? 2 : 6) + (nybbles + 1) / 2; }

// Nybbles 1..n of `from` to positions after + 1 .. after + n of `to`, each
// as Put_Nybble puts it (the other half of a byte kept).
void Copy_Nybbles(std::uint8_t* to, int after, const std::uint8_t* from, int n) {
  if (after % 2 == 0) {
    // Both start in the low half of a byte: whole bytes go as they are.
    std::memcpy(to + after / 2, from, static_cast<std::size_t>(n / 2));
    if (n % 2 == 1) Put_Nybble(to, after + n, from[n / 2] & 0x0F);
    return;
  }
  for (int i = 1; i <= n; ++i) Put_Nybble(to, after + i, Get_Nybble(from, i));
}

}  // namespace

PackedReference Pack_Reference(std::uint32_t word, std::uint32_t paragraph, std::uint32_t document) {
  PackedReference out;
  std::uint8_t digits[33];
  int n = Nybble_Digits(word, digits);
  n += Nybble_Digits(paragraph, digits + n);
  n += Nybble_Digits(document, digits + n);
  n = std::min(n, kMaxReferenceNybbles);
  // Two to a byte, the odd positions (from 1) in the low half.
  for (int i = 0; i < n; i += 2)
    out.bytes[i / 2] = static_cast<std::uint8_t>(digits[i] | (i + 1 < n ? digits[i + 1] << 4 : 0));
  out.count = static_cast<std::uint8_t>(n);
  return out;
}

void PostingWriter::Open_Word_Entry(const std::string& key) {
  if (key == word_ && !word_.empty()) return;
  if (!word_.empty()) Close_Word_Entry();
  if (report_.Aborted()) return;
  word_ = key;
  added_ = 0;
  std::int32_t block = 0;
  std::int32_t field = 0;
  trees_.Tree_Find(vocabulary_, key, block, field);
  if (trees_.tree_found && block > 0) {
    const BlockRef ref = blocks_.Get_Block(block);
    if (ref.data == nullptr || ref.length < 2) {
      report_.Post(err::kCorrupt, "posting block " + std::to_string(block) + " of " + key);
      word_.clear();
      return;
    }
    std::uint16_t header = 0;
    std::memcpy(&header, ref.data, 2);
    first_ = (header & kFirstBlockBit) != 0;
    count_ = header & 0x7FFF;
    const int stored = ref.length;
    if (count_ > 4404 || BlockSize(first_, count_) > stored || count_ == 0) {
      report_.Post(err::kCorrupt, "HwIndex-704/" + std::to_string(header) + "/" + std::to_string(block) + "/" +
                           std::to_string(stored) + "/" + key + " Index file corruption detected");
      word_.clear();
      return;
    }
    data_ = blocks_.Resize_Block(block, kPostingBlockLength);
    if (data_ == nullptr) {
      word_.clear();
      return;
    }
    block_ = block;
    std::int32_t position = count_;
    FirstErrorReport local;
    last_document_ = static_cast<std::uint32_t>(
        Read_Nybble_Number(std::span<const std::uint8_t>(Nybbles(), static_cast<std::size_t>((count_ + 1) / 2)),
                           position, local));
    if (local.Aborted() || last_document_ == 0) {
      report_.Post(err::kCorrupt, "posting block " + std::to_string(block) + " of " + key + " ends without a document");
      word_.clear();
      return;
    }
    count_ = position;
  } else if (trees_.tree_found) {
    // A common word (block -1) or a damaged entry: it takes no references.
    report_.Post(err::kCorrupt, "vocabulary entry " + key + " names block " + std::to_string(block));
    word_.clear();
    return;
  } else {
    const NewBlockRef fresh = blocks_.New_Block(kPostingBlockLength);
    if (fresh.data == nullptr) {
      word_.clear();
      return;
    }
    block_ = fresh.number;
    data_ = fresh.data;
    std::memset(data_, 0, kPostingBlockLength);
    first_ = true;
    count_ = 0;
    last_document_ = 0;
    ++new_words;
  }
}

void PostingWriter::Append_Nybble_Number(std::uint32_t value) {
  std::uint8_t digits[11];
  const int n = Nybble_Digits(value, digits);
  for (int i = 0; i < n; ++i) Put_Nybble(Nybbles(), ++count_, digits[i]);
}

bool PostingWriter::Begin_Reference(std::uint32_t document) {
  if (document == 0 || (last_document_ != 0 && document < last_document_)) {
    report_.Post(err::kCorrupt, "run reference of " + word_);
    return false;
  }
  if (last_document_ != 0) {
    Append_Nybble_Number(document - last_document_);
    if (count_ >= kNextPostingBlockAt) Start_Next_Posting_Block();
    if (data_ == nullptr) return false;
  }
  return true;
}

void PostingWriter::End_Reference(std::uint32_t document) {
  last_document_ = document;
  ++added_;
  ++references_merged;
}

bool PostingWriter::Append_Posting(const std::uint8_t* nybbles, int count) {
  if (word_.empty() || data_ == nullptr) return false;
  // The document is the last number: read it backwards from the end.
  std::int32_t position = count;
  FirstErrorReport local;
  const auto document = static_cast<std::uint32_t>(
      Read_Nybble_Number(std::span<const std::uint8_t>(nybbles, static_cast<std::size_t>((count + 1) / 2)), position,
                         local));
  if (local.Aborted() || position < 2) {
    report_.Post(err::kCorrupt, "run reference of " + word_);
    return false;
  }
  if (!Begin_Reference(document)) return false;
  Copy_Nybbles(Nybbles(), count_, nybbles, position);
  count_ += position;
  End_Reference(document);
  return true;
}

bool PostingWriter::Append_Reference(std::uint32_t word, std::uint32_t paragraph, std::uint32_t document) {
  const auto digits = [](std::uint32_t value) { return std::max(1, (static_cast<int>(std::bit_width(value)) + 2) / 3); };
  if (digits(word) + digits(paragraph) + digits(document) > kMaxReferenceNybbles) {
    // Too long for a packed reference, which is cut: the packed form's way.
    const PackedReference packed = Pack_Reference(word, paragraph, document);
    return Append_Posting(packed.bytes, packed.count);
  }
  if (word_.empty() || data_ == nullptr || !Begin_Reference(document)) return false;
  Append_Nybble_Number(word);
  Append_Nybble_Number(paragraph);
  End_Reference(document);
  return true;
}

void PostingWriter::Start_Next_Posting_Block() {
  const int size = BlockSize(first_, count_);
  const std::uint16_t header = static_cast<std::uint16_t>(count_ | (first_ ? kFirstBlockBit : 0));
  std::memcpy(data_, &header, 2);
  blocks_.Resize_Block(block_, static_cast<std::int16_t>(size));
  blocks_.Mark_Block_Dirty(block_);
  blocks_.Flush_Block(block_);
  blocks_.Release_Block_Buffer(block_);
  const std::int32_t older = block_;
  const NewBlockRef fresh = blocks_.New_Block(kPostingBlockLength);
  data_ = fresh.data;
  if (data_ == nullptr) return;
  block_ = fresh.number;
  std::memset(data_, 0, kPostingBlockLength);
  std::memcpy(data_ + 2, &older, 4);
  first_ = false;
  count_ = 0;
}

void PostingWriter::Close_Word_Entry() {
  if (word_.empty()) return;
  if (data_ != nullptr && !report_.Aborted()) {
    Append_Nybble_Number(last_document_);
    if (count_ > kMaxBlockNybbles) {
      report_.Post(err::kCorrupt, "HwIndex-51 " + std::to_string(count_));
    } else {
      const int size = BlockSize(first_, count_);
      const std::uint16_t header = static_cast<std::uint16_t>(count_ | (first_ ? kFirstBlockBit : 0));
      std::memcpy(data_, &header, 2);
      blocks_.Resize_Block(block_, static_cast<std::int16_t>(size));
      blocks_.Mark_Block_Dirty(block_);
      blocks_.Flush_Block(block_);
      blocks_.Release_Block_Buffer(block_);
      closed_chain = block_;
      closed_count = added_;
      std::string key = word_;
      if (!defer_vocabulary) trees_.Tree_Insert(vocabulary_, block_, added_, key);
    }
  }
  word_.clear();
  data_ = nullptr;
}

void Free_Block_Chain(BlockManager& blocks, std::int32_t first, bool posting) {
  std::unordered_set<std::int32_t> seen;
  for (std::int32_t block = first; block > 0 && seen.insert(block).second;) {
    const BlockRef ref = blocks.Get_Block(block);
    std::int32_t next = 0;
    if (ref.data != nullptr && ref.length >= 6) {
      std::uint16_t header = 0;
      std::memcpy(&header, ref.data, 2);
      if (!posting || (header & kFirstBlockBit) == 0) std::memcpy(&next, ref.data + 2, 4);
    }
    blocks.Free_Block(block);
    block = next;
  }
}

bool Read_Posting_Chain(BlockManager& blocks, ErrorReport& report, std::int32_t newest, std::vector<PostingTriple>& out) {
  std::unordered_set<std::int32_t> seen;
  std::int32_t block = newest;
  bool first_seen = false;
  std::uint32_t document = 0;
  bool have_document = false;
  int pending = 0;  // numbers of the current triple still to read: doc diff, paragraph, word
  PostingTriple triple;
  while (!first_seen) {
    if (block <= 0 || !seen.insert(block).second) {
      report.Post(err::kCorrupt, "posting chain of block " + std::to_string(newest) + " loops or breaks");
      return false;
    }
    const BlockRef ref = blocks.Get_Block(block);
    if (ref.data == nullptr || ref.length < 2) return false;
    std::vector<std::uint8_t> copy(ref.data, ref.data + ref.length);
    std::uint16_t header = 0;
    std::memcpy(&header, copy.data(), 2);
    first_seen = (header & kFirstBlockBit) != 0;
    const int count = header & 0x7FFF;
    const int offset = first_seen ? 2 : 6;
    if (BlockSize(first_seen, count) > ref.length) {
      report.Post(err::kCorrupt, "posting block " + std::to_string(block) + " holds more nybbles than bytes");
      return false;
    }
    std::int32_t next = 0;
    if (!first_seen) std::memcpy(&next, copy.data() + 2, 4);
    const std::span<const std::uint8_t> nybbles(copy.data() + offset, copy.size() - static_cast<std::size_t>(offset));
    std::int32_t position = count;
    FirstErrorReport local;
    while (position > 0) {
      const auto value = static_cast<std::uint32_t>(Read_Nybble_Number(nybbles, position, local));
      if (local.Aborted()) {
        report.Post(err::kCorrupt, "posting block " + std::to_string(block));
        return false;
      }
      if (pending == 0) {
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
    block = next;
  }
  return pending == 0;
}

}  // namespace brev::engine
