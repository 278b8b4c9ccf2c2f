// Posting blocks: per word a chain of blocks in TARQ.IXB holding all its
// references, the vocabulary entry naming the newest block.
//
// Block layout: int16 header (bits 0-14 the nybble count, bit 15 the first
// block of the chain), then, only in a block that is not the first, the int32
// number of the next older block, then the nybbles, two to a byte, the odd
// positions in the low half. Forwards a chain holds the references of
// ascending documents as (document difference, word, paragraph), the first
// reference without a difference, and the newest document's absolute number
// last; read backwards every block holds whole triples.
//
// Numbers are nybble numbers: octal digits from the most significant, the
// first with bit 3 set, so that a backwards reader stops at that digit.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/frame/block_manager.h"
#include "engine/frame/vocab_tree.h"

namespace brev::engine {

inline constexpr int kPostingBlockLength = 2172;
inline constexpr int kNextPostingBlockAt = 4260;     // nybbles after a document difference
inline constexpr int kMaxReferenceNybbles = 21;      // document above 2^24, paragraph and word above 32,767
inline constexpr std::uint16_t kFirstBlockBit = 0x8000;

// The nybbles of one number (at most 11). Inline, as the nybble helpers
// below: the concordance and the merge call them for every reference.
inline int Nybble_Digits(std::uint32_t value, std::uint8_t* digits) {
  std::uint8_t reversed[11];
  int n = 0;
  do {
    reversed[n++] = static_cast<std::uint8_t>(value & 7);
    value >>= 3;
  } while (value != 0);
  for (int i = 0; i < n; ++i) digits[i] = reversed[n - 1 - i];
  digits[0] |= 8;
  return n;
}

// A reference as the concordance packs it: word, paragraph and document as
// nybble numbers, two nybbles to a byte. Count is the number of nybbles.
struct PackedReference {
  std::uint8_t count = 0;
  std::uint8_t bytes[(kMaxReferenceNybbles + 1) / 2] = {};
};
PackedReference Pack_Reference(std::uint32_t word, std::uint32_t paragraph, std::uint32_t document);
// Position from 1; odd positions are the low half of their byte.
inline std::uint8_t Get_Nybble(const std::uint8_t* bytes, int position) {
  const std::uint8_t byte = bytes[(position + 1) / 2 - 1];
  return position % 2 == 1 ? (byte & 0x0F) : static_cast<std::uint8_t>(byte >> 4);
}
inline void Put_Nybble(std::uint8_t* bytes, int position, std::uint8_t value) {
  std::uint8_t& byte = bytes[(position + 1) / 2 - 1];
  if (position % 2 == 1) {
    byte = static_cast<std::uint8_t>((byte & 0xF0) | (value & 0x0F));
  } else {
    byte = static_cast<std::uint8_t>((byte & 0x0F) | (value << 4));
  }
}

// Appends references to the chains of the vocabulary's words through the
// block manager. Damage in a stored block is error 2029, never a read or
// write outside it.
class PostingWriter {
 public:
  PostingWriter(BlockManager& blocks, VocabTree& trees, TVtreeCursor& vocabulary, ErrorReport& report)
      : blocks_(blocks), trees_(trees), vocabulary_(vocabulary), report_(report) {}

  void Open_Word_Entry(const std::string& key);
  // The reference's nybbles, its document number last.
  bool Append_Posting(const std::uint8_t* nybble_bytes, int count);
  // The same for the reference packed by Pack_Reference, without packing it.
  bool Append_Reference(std::uint32_t word, std::uint32_t paragraph, std::uint32_t document);
  void Close_Word_Entry();

  std::int32_t references_merged = 0;
  std::int32_t new_words = 0;
  // When set, a closed chain is left for the caller to enter into the
  // vocabulary (its first block and reference count below), so that a rebuild
  // keeps reference blocks and tree pages in separate block ranges.
  bool defer_vocabulary = false;
  std::int32_t closed_chain = 0;
  std::int32_t closed_count = 0;

 private:
  void Append_Nybble_Number(std::uint32_t value);
  // Checks the document's order and writes its distance from the last one;
  // false (the reference taking no place) when it cannot follow.
  bool Begin_Reference(std::uint32_t document);
  void End_Reference(std::uint32_t document);
  void Start_Next_Posting_Block();
  int DataOffset() const { return first_ ? 2 : 6; }
  std::uint8_t* Nybbles() { return data_ + DataOffset(); }

  BlockManager& blocks_;
  VocabTree& trees_;
  TVtreeCursor& vocabulary_;
  ErrorReport& report_;
  std::string word_;  // empty when none
  std::int32_t block_ = 0;
  std::uint8_t* data_ = nullptr;
  int count_ = 0;
  bool first_ = false;
  std::uint32_t last_document_ = 0;
  std::int32_t added_ = 0;
};

// Frees a chain of blocks linked by the int32 at offset 2 (posting chains
// end at their first block); a loop ends the walk.
void Free_Block_Chain(BlockManager& blocks, std::int32_t first, bool posting);

// One reference read back from a chain: newest first.
struct PostingTriple {
  std::uint32_t document = 0;
  std::uint32_t paragraph = 0;
  std::uint32_t word = 0;
};
// Reads a word's whole chain from its newest block, newest reference first;
// false (error 2029 posted) when a block is damaged or the chain loops.
bool Read_Posting_Chain(BlockManager& blocks, ErrorReport& report, std::int32_t newest, std::vector<PostingTriple>& out);

}  // namespace brev::engine
