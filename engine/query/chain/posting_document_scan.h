// Reading a block's references downwards for their documents alone, as a
// removal does over every reference of every chain its words name: the
// numbers are bounded by their stop marks (bit 3 of a number's first
// digit) found sixteen nybbles at a time rather than digit by digit.
//
// These readers take positions within the block's nybbles and no bound:
// the caller has checked the block's head against its length
// (Decode_Posting_Block_Head) and keeps every position within its count.
// A number without a stop mark below it runs to the block's first nybble.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/query/chain/posting_block.h"

namespace brev::engine {

// The highest nybble position at or below `position` that holds a stop mark;
// 0 when none does. Sixteen nybbles are tested at once: the stream is
// little-endian, nybble q at bit 4 (q - 1).
inline std::int32_t Stop_At_Or_Below(const std::uint8_t* nybbles, std::int32_t position) {
  static_assert(std::endian::native == std::endian::little);
  constexpr std::uint64_t kStopMarks = 0x8888888888888888ULL;
  while (position > 0) {
    const std::int32_t last_byte = (position - 1) >> 1;
    const std::int32_t first_byte = std::max(0, last_byte - 7);
    std::uint64_t word = 0;
    if (last_byte - first_byte == 7) std::memcpy(&word, nybbles + first_byte, 8);
    else std::memcpy(&word, nybbles + first_byte, static_cast<std::size_t>(last_byte - first_byte + 1));
    const int top_bit = 4 * (position - 1) - 8 * first_byte + 3;
    std::uint64_t stops = word & kStopMarks;
    if (top_bit < 63) stops &= (std::uint64_t{2} << top_bit) - 1;
    if (stops != 0) return (63 - std::countl_zero(stops) - 3) / 4 + 1 + 2 * first_byte;
    position = 2 * first_byte;
  }
  return 0;
}

// The number that ends at `position`, read downwards (digits past 32 bits
// dropped); `position` is left before its first nybble.
inline std::uint32_t Number_Before(const std::uint8_t* nybbles, std::int32_t& position) {
  if (position <= 0) return 0;
  const std::int32_t stop = Stop_At_Or_Below(nybbles, position);
  const std::int32_t first = std::max(stop, 1);
  std::uint32_t value = 0;
  for (int shift = 0; position >= first && shift < 32; --position, shift += 3)
    value |= static_cast<std::uint32_t>(Get_Nybble(nybbles, position) & 7) << shift;
  position = first - 1;
  return value;
}

// Steps over the number that ends at `position`.
inline void Skip_Number_Before(const std::uint8_t* nybbles, std::int32_t& position) {
  if (position > 0) position = std::max(Stop_At_Or_Below(nybbles, position) - 1, 0);
}

// Reads a block's references downwards, the document of each. Most
// references lie within sixteen nybbles, whose stop marks give the three
// numbers' bounds at once: an 8-byte window is turned around nybble by
// nybble, so that reading downwards is taking its stop marks from the lowest
// bit up, and serves the references below its top until fewer than three
// marks are left.
class Posting_Document_Reader {
 public:
  explicit Posting_Document_Reader(const std::uint8_t* nybbles) : nybbles_(nybbles) {}

  // The document field of the reference that ends at `position`, with
  // `position` left before the reference.
  std::uint32_t Document_Before(std::int32_t& position) {
    if (position >= 15) {
      if (position != next_) Fill(position);
      if (!Three_Or_More(stops_) && 2 * first_byte_ + 16 - position > 1) Fill(position);
      if (Three_Or_More(stops_)) {
        const int top = 4 * (2 * first_byte_ + 16 - position);  // bit of the top nybble, turned
        const int document_stop = std::countr_zero(stops_);
        stops_ &= stops_ - 1;
        stops_ &= stops_ - 1;
        const int word_stop = std::countr_zero(stops_);
        stops_ &= stops_ - 1;
        std::uint32_t value = 0;
        for (int bit = top, shift = 0; bit < document_stop && shift < 32; bit += 4, shift += 3)
          value |= static_cast<std::uint32_t>((turned_ >> bit) & 7) << shift;
        position = 2 * first_byte_ + 15 - word_stop / 4;
        next_ = position;
        return value;
      }
    }
    next_ = 0;
    const std::uint32_t document = Number_Before(nybbles_, position);
    Skip_Number_Before(nybbles_, position);  // paragraph
    Skip_Number_Before(nybbles_, position);  // word
    return document;
  }

  // The nybbles were rewritten: the window is read again.
  void Forget() { next_ = 0; }

 private:
  static constexpr std::uint64_t kStopMarks = 0x8888888888888888ULL;

  // The window of the sixteen nybbles that end at `position` (at least 15),
  // the highest nybble first; its stop marks from `position` down.
  void Fill(std::int32_t position) {
    static_assert(std::endian::native == std::endian::little);
    first_byte_ = ((position - 1) >> 1) - 7;
    std::uint64_t word = 0;
    std::memcpy(&word, nybbles_ + first_byte_, 8);
    word = __builtin_bswap64(word);
    turned_ = ((word >> 4) & 0x0F0F0F0F0F0F0F0FULL) | ((word & 0x0F0F0F0F0F0F0F0FULL) << 4);
    const int top = 4 * (2 * first_byte_ + 16 - position);
    stops_ = turned_ & kStopMarks & ~((std::uint64_t{1} << top) - 1);
    next_ = position;
  }
  static bool Three_Or_More(std::uint64_t stops) {
    const std::uint64_t above_lowest = stops & (stops - 1);
    return (above_lowest & (above_lowest - 1)) != 0;
  }

  const std::uint8_t* nybbles_;
  std::int32_t first_byte_ = 0;
  std::int32_t next_ = 0;        // the position the window's marks continue at; 0: none
  std::uint64_t turned_ = 0;     // the window, nybble 16 - k at bits 4k to 4k + 3
  std::uint64_t stops_ = 0;      // its stop marks not yet read
};

}  // namespace brev::engine
