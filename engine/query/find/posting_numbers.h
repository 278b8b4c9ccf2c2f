// The numbers of a posting block, read backwards.
//
// A block's data is a run of nybbles, position 1 the low half of its first
// byte, position 2 the high half, and so on. A number is written forwards as
// its octal digits from the most significant, the first of them with bit 3
// set; read backwards from a position, its digits come least significant
// first up to the digit with bit 3 set. A number has at most 11 digits; only
// its low 32 bits are kept.
//
// The digits are read one nybble per step. Reading a 64-bit word of 16
// nybbles at a time (the number's end found by counting trailing zeros of
// the end bits) measured two to three times slower on a chain's short
// numbers: each number's read then waits on the one before it, where the
// step per nybble runs ahead on predicted branches.
#pragma once

#include <cstdint>

namespace brev::engine {

// The most digits a number of a block has.
inline constexpr int kMostPostingDigits = 11;

// A number read backwards from `position` (the caller keeps the position
// within the block's data); the position moves past its digits. False when
// the block holds no whole number there: the position is then where reading
// gave up (eleven digits on, or the start of the data).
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

}  // namespace brev::engine
