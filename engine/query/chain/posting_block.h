// A posting block of TARQ.IXB: one link of a word's chain of references.
// Every reader, writer and checker of a chain takes the layout from here.
//
// Layout of a block (little-endian):
//   bytes 0-1  head: bits 0-14 the nybble count, bit 15 set in the chain's
//              first (oldest) block
//   bytes 2-5  only in a block that is not the first: the int32 number of
//              the next older block
//   then       the nybbles, two to a byte: position 1 is the low half of the
//              first data byte, position 2 its high half, and so on; an odd
//              count leaves the last byte's high half zero
// A block's stored length is its head (2 or 6 bytes) and its nybbles' bytes,
// and is at most kPostingBlockLength.
//
// Numbers are written forwards as their octal digits from the most
// significant, the first digit with bit 3 set, so that a reader going
// backwards stops at it. A number has at most 11 digits; readers keep its
// low 32 bits.
//
// A chain runs from the newest block (the one the vocabulary entry names)
// back to the first. Forwards it holds the references of ascending
// documents as (document difference, word, paragraph), the first reference
// without a difference, and the newest document's absolute number last.
// Read backwards each reference is (document, paragraph, word); the first
// document read is absolute and each later one is the previous minus the
// value read. The writer starts a new block only after a document
// difference, so read backwards every block holds whole references.
//
// Invariants kept by the code that reads blocks:
// - A head is checked against the block's stored length before any nybble
//   is read (Decode_Posting_Block_Head): no read past a block.
// - The walk from block to block ends at the first block, and a chain that
//   names a block twice is damage (Chain_Loop_Guard), never an endless walk.
// - Damage is error 2029 at the point it is found; a head counting nybbles
//   past the last position of any block is the internal error "HwDb-16"
//   (Report_Posting_Head_Damage).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace brev::engine {

inline constexpr int kPostingBlockLength = 2172;
// The writer starts the next block once a document difference ends past this nybble.
inline constexpr int kNextPostingBlockAt = 4260;
// The most nybbles a first block holds (4,340).
inline constexpr int kMostFirstBlockNybbles = (kPostingBlockLength - 2) * 2;
// The highest nybble position of any block (4,344): a head counting more is
// no block's damage but a count no writer makes.
inline constexpr int kMostNybblePosition = kPostingBlockLength * 2;
// The most nybbles the posting writer takes a stored block's head to count:
// above this (or none) the block is damage, whatever its length says.
inline constexpr int kMostStoredNybbles = 4404;
// A reference's nybbles at most: document above 2^24, paragraph and word above 32,767.
inline constexpr int kMaxReferenceNybbles = 21;
// The most digits a number of a block has.
inline constexpr int kMostPostingDigits = 11;
inline constexpr std::uint16_t kFirstBlockBit = 0x8000;
inline constexpr std::uint16_t kNybbleCountMask = 0x7FFF;
inline constexpr int kFirstBlockHeadLength = 2;
inline constexpr int kLinkedBlockHeadLength = 6;
// Where the next older block's number lies in a block that is not the first.
inline constexpr int kOlderBlockAt = 2;

// A block's head as stored.
struct Posting_Block_Head {
  bool first = false;         // the chain's first (oldest) block: no older link
  std::int32_t nybbles = 0;   // the nybble count
  std::int32_t older = 0;     // the next older block; 0 in the first block

  std::int32_t Data_Offset() const { return first ? kFirstBlockHeadLength : kLinkedBlockHeadLength; }
};

inline int Posting_Data_Offset(bool first) { return first ? kFirstBlockHeadLength : kLinkedBlockHeadLength; }

// The stored length of a block of `nybbles` nybbles.
inline int Posting_Block_Size(bool first, int nybbles) { return Posting_Data_Offset(first) + (nybbles + 1) / 2; }

// The head word alone (first bit and count) of a block at least two bytes long.
inline Posting_Block_Head Posting_Head_Word(const std::uint8_t* bytes) {
  std::uint16_t word = 0;
  std::memcpy(&word, bytes, 2);
  return {(word & kFirstBlockBit) != 0, word & kNybbleCountMask, 0};
}

// The next older block's number, read from a block at least six bytes long.
inline std::int32_t Older_Block_Of(const std::uint8_t* bytes) {
  std::int32_t older = 0;
  std::memcpy(&older, bytes + kOlderBlockAt, 4);
  return older;
}
inline void Set_Older_Block(std::uint8_t* bytes, std::int32_t older) { std::memcpy(bytes + kOlderBlockAt, &older, 4); }

// The head of a block of `length` stored bytes; false when the block is too
// short for its head or for the nybbles the head counts (`head` then still
// holds what the head word says).
inline bool Decode_Posting_Block_Head(const std::uint8_t* bytes, std::int32_t length, Posting_Block_Head& head) {
  head = length >= 2 ? Posting_Head_Word(bytes) : Posting_Block_Head{};
  if (length < 2 || length < head.Data_Offset() || Posting_Block_Size(head.first, head.nybbles) > length) return false;
  if (!head.first) head.older = Older_Block_Of(bytes);
  return true;
}

// Writes the head word. A block that is not the first keeps its older link
// in bytes 2-5, which the caller sets.
inline void Encode_Posting_Head_Word(std::uint8_t* bytes, bool first, int nybbles) {
  const auto word = static_cast<std::uint16_t>(nybbles | (first ? kFirstBlockBit : 0));
  std::memcpy(bytes, &word, 2);
}

// The head word of a block whose nybbles were just rewritten: the half byte
// after an odd count is cleared, so the block holds nothing stale after its
// last nybble.
inline void Encode_Rewritten_Head_Word(std::uint8_t* bytes, bool first, int nybbles) {
  Encode_Posting_Head_Word(bytes, first, nybbles);
  if (nybbles % 2 == 1) bytes[Posting_Data_Offset(first) + nybbles / 2] &= 0x0F;
}

// ---- nybbles ---------------------------------------------------------------

// The nybble at `position` (from 1: odd positions the low half of a byte).
inline std::uint8_t Get_Nybble(const std::uint8_t* bytes, int position) {
  const std::uint8_t byte = bytes[(position - 1) >> 1];
  return (position & 1) != 0 ? static_cast<std::uint8_t>(byte & 0x0F) : static_cast<std::uint8_t>(byte >> 4);
}
inline void Put_Nybble(std::uint8_t* bytes, int position, std::uint8_t value) {
  std::uint8_t& byte = bytes[(position + 1) / 2 - 1];
  if (position % 2 == 1) {
    byte = static_cast<std::uint8_t>((byte & 0xF0) | (value & 0x0F));
  } else {
    byte = static_cast<std::uint8_t>((byte & 0x0F) | (value << 4));
  }
}

// Nybbles 1..n of `from` to positions after + 1 .. after + n of `to`, each
// as Put_Nybble puts it (the other half of a byte kept).
void Copy_Nybbles(std::uint8_t* to, int after, const std::uint8_t* from, int n);

// Drops nybbles (from, to] of `count`, moving those above down; the new count.
int Cut_Nybbles(std::uint8_t* nybbles, int count, int from, int to);

// ---- writing numbers -------------------------------------------------------

// The digits of one number, most significant first, the first with bit 3
// set; their count (at most 11). Inline: the concordance and the merge call
// it for every reference.
inline int Nybble_Digits(std::uint32_t value, std::uint8_t* digits) {
  std::uint8_t reversed[kMostPostingDigits];
  int n = 0;
  do {
    reversed[n++] = static_cast<std::uint8_t>(value & 7);
    value >>= 3;
  } while (value != 0);
  for (int i = 0; i < n; ++i) digits[i] = reversed[n - 1 - i];
  digits[0] |= 8;
  return n;
}

// Writes `value` at positions after `at`; the position of its last nybble.
inline int Write_Posting_Number(std::uint8_t* nybbles, int at, std::uint32_t value) {
  std::uint8_t digits[kMostPostingDigits];
  const int n = Nybble_Digits(value, digits);
  for (int i = 0; i < n; ++i) Put_Nybble(nybbles, at + 1 + i, digits[i]);
  return at + n;
}

// A reference as the concordance packs it for the runs: word, paragraph and
// document as numbers, two nybbles to a byte. Count is the number of
// nybbles; a reference longer than kMaxReferenceNybbles is cut there.
struct PackedReference {
  std::uint8_t count = 0;
  std::uint8_t bytes[(kMaxReferenceNybbles + 1) / 2] = {};
};
PackedReference Pack_Reference(std::uint32_t word, std::uint32_t paragraph, std::uint32_t document);

// ---- reading numbers backwards ---------------------------------------------

// A number read backwards from `position` (the caller keeps the position
// within the block's nybbles); the position moves past its digits. False
// when the block holds no whole number there: the position is then where
// reading gave up (eleven digits on, or the start of the nybbles).
//
// The digits are read one nybble per step. Reading a 64-bit word of 16
// nybbles at a time (the number's end found by counting trailing zeros of
// the end bits) measured two to three times slower on a chain's short
// numbers: each number's read then waits on the one before it, where the
// step per nybble runs ahead on predicted branches.
[[gnu::always_inline]] inline bool Read_Posting_Number(const std::uint8_t* data, std::int32_t& position,
                                                       std::uint32_t& value) {
  std::uint32_t number = 0;
  std::int32_t at = position;
  for (int shift = 0; at >= 1 && shift < 3 * kMostPostingDigits; shift += 3) {
    // Odd positions are the low half of their byte, even ones the high half.
    const unsigned digit = (data[(at - 1) >> 1] >> (((at & 1) ^ 1) << 2)) & 0x0Fu;
    --at;
    number |= (digit & 7u) << shift;
    if (digit & 8u) {
      position = at;
      value = number;
      return true;
    }
  }
  position = at;
  return false;
}

// A number read backwards from `position` however many digits it has, for
// the readers that take a chain as it is stored (rebuild, the checker, the
// writer's last document): digits past the eleventh are stepped over. False
// when the nybbles ran out before its first digit; `value` then holds the
// digits read and `position` is 0.
inline bool Read_Posting_Number_Through(const std::uint8_t* data, std::int32_t& position, std::uint32_t& value) {
  value = 0;
  for (int shift = 0; position > 0; shift += 3) {
    const std::uint8_t digit = Get_Nybble(data, position--);
    if (shift < 32) value |= static_cast<std::uint32_t>(digit & 0x07) << shift;
    if ((digit & 0x08) != 0) return true;
  }
  return false;
}

}  // namespace brev::engine
