// The posting writer: a word's chain is opened at its newest block (or a
// new first block), references go on at its end, and a full block is
// written out and linked below a fresh one.
#include "engine/query/indexing/posting_blocks.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/frame/store_report.h"

namespace brev::engine {

// Opening the word that is already open does nothing, so equal keys from several runs go on in one
// chain. Another word closes the open one first. On failure an error is posted or the block call
// gave no data, and word_ is left empty, which makes the append methods return false.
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
    Posting_Block_Head head;
    const bool whole = Decode_Posting_Block_Head(ref.data, ref.length, head);
    first_ = head.first;
    count_ = head.nybbles;
    const int stored = ref.length;
    if (count_ > kMostStoredNybbles || !whole || count_ == 0) {
      const std::uint16_t word = static_cast<std::uint16_t>(count_ | (first_ ? kFirstBlockBit : 0));
      const std::string detail = "HwIndex-704/" + std::to_string(word) + "/" + std::to_string(block) + "/" +
                                 std::to_string(stored) + "/" + key + " Index file corruption detected";
      // A count within the writer's own limit is read from as it stands:
      // one past the last nybble of any block is the nybble reader's error.
      if (count_ > kMostStoredNybbles || count_ == 0) {
        report_.Post(err::kCorrupt, detail);
      } else {
        Report_Posting_Head_Damage(report_, head, detail);
      }
      word_.clear();
      return;
    }
    // The stored block was cut to its nybbles by Store_Block; it gets its full length back here so
    // that new references have room.
    data_ = blocks_.Resize_Block(block, kPostingBlockLength);
    if (data_ == nullptr) {
      word_.clear();
      return;
    }
    block_ = block;
    std::int32_t position = count_;
    // A closed chain ends with its last document as a plain number. It is read backwards here and
    // count_ is then set to where it began, so that the next distance is written over it.
    Read_Posting_Number_Through(Nybbles(), position, last_document_);
    if (last_document_ == 0) {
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
  // There is no test for room here: Begin_Reference moves to a new block once count_ reaches
  // kNextPostingBlockAt, before a reference's word and paragraph are written.
  count_ = Write_Posting_Number(Nybbles(), count_, value);
}

// Each document is stored as its distance from the one before, written when the next reference
// arrives. Documents 5, 5 and 8 give: reference, 0, reference, 3, reference, and on closing 8.
// From the end, 8 - 3 = 5 and 5 - 0 = 5 bring them back. Document 0 and a falling order are
// refused, as neither can be written this way.
bool PostingWriter::Begin_Reference(std::uint32_t document) {
  if (document == 0 || (last_document_ != 0 && document < last_document_)) {
    report_.Post(err::kCorrupt, "run reference of " + word_);
    return false;
  }
  if (last_document_ != 0) {
    Append_Nybble_Number(document - last_document_);
    // The distance belongs to the reference before it, so it goes into the old block, and the new
    // block begins with a whole reference.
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
  std::uint32_t document = 0;
  Read_Posting_Number_Through(nybbles, position, document);
  // Position is now the number of nybbles in front of the document. Word and paragraph take at
  // least one each, so fewer than two means a damaged reference.
  if (position < 2) {
    report_.Post(err::kCorrupt, "run reference of " + word_);
    return false;
  }
  if (!Begin_Reference(document)) return false;
  // Only word and paragraph are copied; the document follows later as a distance, or as the
  // closing number of the chain.
  Copy_Nybbles(Nybbles(), count_, nybbles, position);
  count_ += position;
  End_Reference(document);
  return true;
}

bool PostingWriter::Append_Reference(std::uint32_t word, std::uint32_t paragraph, std::uint32_t document) {
  // A nybble carries three bits of a number, and zero still takes one: 7 needs one nybble, while 8
  // has four bits and needs (4 + 2) / 3 = 2.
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
  // The old block is stored first, while first_, count_ and block_ still describe it. If no new
  // block can be had, data_ stays null and the append methods refuse from then on.
  Store_Block();
  const std::int32_t older = block_;
  const NewBlockRef fresh = blocks_.New_Block(kPostingBlockLength);
  data_ = fresh.data;
  if (data_ == nullptr) return;
  block_ = fresh.number;
  std::memset(data_, 0, kPostingBlockLength);
  // The link must follow the clearing, which would wipe it out. first_ turns false with it,
  // because Nybbles() finds the start of the data from that flag.
  Set_Older_Block(data_, older);
  first_ = false;
  count_ = 0;
}

void PostingWriter::Close_Word_Entry() {
  if (word_.empty()) return;
  if (data_ != nullptr && !report_.Aborted()) {
    // Ends the chain with the plain document number that Open_Word_Entry reads back when the word
    // is opened again.
    Append_Nybble_Number(last_document_);
    if (count_ > kMostFirstBlockNybbles) {
      report_.Post(err::kCorrupt, "HwIndex-51 " + std::to_string(count_));
    } else {
      Store_Block();
      // block_ is the newest block of the chain, the one the vocabulary entry has to name, since
      // older blocks are reached from it.
      closed_chain = block_;
      closed_count = added_;
      std::string key = word_;
      if (!defer_vocabulary) trees_.Tree_Insert(vocabulary_, block_, added_, key);
    }
  }
  word_.clear();
  data_ = nullptr;
}

// The head is encoded while the buffer is still held, and the block is cut to its used length
// before it is flushed. The buffer is given up at the end, so data_ must not be used afterwards:
// one caller replaces it and the other clears it.
void PostingWriter::Store_Block() {
  Encode_Posting_Head_Word(data_, first_, count_);
  blocks_.Resize_Block(block_, static_cast<std::int16_t>(Posting_Block_Size(first_, count_)));
  blocks_.Mark_Block_Dirty(block_);
  blocks_.Flush_Block(block_);
  blocks_.Release_Block_Buffer(block_);
}

}  // namespace brev::engine
