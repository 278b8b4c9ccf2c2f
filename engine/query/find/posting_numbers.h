// The numbers of a posting block, read backwards.
//
// A block's data is a run of nybbles, position 1 the low half of its first
// byte, position 2 the high half, and so on. A number is written forwards as
// its octal digits from the most significant, the first of them with bit 3
// set; read backwards from a position, its digits come least significant
// first up to the digit with bit 3 set. A number has at most 11 digits; only
// its low 32 bits are kept.
//
// Reading goes a 64-bit word at a time: the 16 nybbles that end at the
// position are loaded in one, turned so that the position's nybble comes
// first, and a number's end is the next digit with bit 3 set; a word mostly
// holds a whole triple of a chain. Near the start of the data, where a word
// would reach before it, and where no digit ends a number within 11 (or
// within the word), the numbers are read a nybble at a time, which also
// gives the position where a damaged number was given up.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace brev::engine {

// The most digits a number of a block has.
inline constexpr int kMostPostingDigits = 11;

// A number read a nybble at a time from `position` (the caller keeps the
// position within the block's data); the position moves past its digits.
// False when the block holds no whole number there: the position is then
// where reading gave up.
[[gnu::always_inline]] inline bool Read_Posting_Number_By_Nybble(const std::uint8_t* data, std::int32_t& position,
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

namespace posting_numbers_detail {

// The 16 nybbles that end at `position` (at least 15), the position's first:
// nybble i of the result is position - i (a word for an odd position holds
// one nybble less, so its last is 0).
[[gnu::always_inline]] inline std::uint64_t Nybbles_Back_From(const std::uint8_t* data, std::int32_t position) {
  // Byte e holds positions 2e + 1 (low half) and 2e + 2 (high half); in a
  // little-endian load of bytes e - 7 .. e nybble k is position 2e - 13 + k.
  const std::int32_t last_byte = (position - 1) >> 1;
  std::uint64_t word = 0;
  std::memcpy(&word, data + last_byte - 7, 8);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  word <<= ((position & 1) << 2);  // an odd position is a low half: it moves up to the top
  // Reverse the nybbles: bytes first, then the two halves of each byte.
  word = __builtin_bswap64(word);
  return ((word >> 4) & 0x0F0F0F0F0F0F0F0Full) | ((word & 0x0F0F0F0F0F0F0F0Full) << 4);
}

// The low three bits of each of 16 nybbles packed side by side (48 bits).
[[gnu::always_inline]] inline std::uint64_t Octal_Digits(std::uint64_t nybbles) {
  std::uint64_t x = nybbles & 0x7777777777777777ull;
  x = (x & 0x0707070707070707ull) | ((x >> 1) & 0x3838383838383838ull);
  x = (x & 0x003F003F003F003Full) | ((x >> 2) & 0x0FC00FC00FC00FC0ull);
  x = (x & 0x00000FFF00000FFFull) | ((x >> 4) & 0x00FFF00000FFF000ull);
  return (x & 0x0000000000FFFFFFull) | ((x >> 8) & 0x0000FFFFFF000000ull);
}

}  // namespace posting_numbers_detail

// A number read backwards from `position`, as Read_Posting_Number_By_Nybble
// reads it, with the same position and the same answer on every input.
[[gnu::always_inline]] inline bool Read_Posting_Number(const std::uint8_t* data, std::int32_t& position,
                                                       std::uint32_t& value) {
  using namespace posting_numbers_detail;
  if (position < 15) return Read_Posting_Number_By_Nybble(data, position, value);
  const std::uint64_t nybbles = Nybbles_Back_From(data, position);
  // No end among the nybbles gives 17 digits.
  const int digits = std::countr_zero(nybbles & 0x8888888888888888ull) / 4 + 1;
  if (digits > kMostPostingDigits) return Read_Posting_Number_By_Nybble(data, position, value);
  value = static_cast<std::uint32_t>(Octal_Digits(nybbles) & ((std::uint64_t{1} << (3 * digits)) - 1));
  position -= digits;
  return true;
}

// Three numbers read backwards from `position` (a triple of a chain), as
// three calls of Read_Posting_Number read them; false, with the position
// where reading gave up, when the block holds no three whole numbers there.
[[gnu::always_inline]] inline bool Read_Posting_Triple(const std::uint8_t* data, std::int32_t& position,
                                                       std::uint32_t& first, std::uint32_t& second,
                                                       std::uint32_t& third) {
  using namespace posting_numbers_detail;
  if (position >= 15) {
    const std::uint64_t nybbles = Nybbles_Back_From(data, position);
    std::uint64_t ends = nybbles & 0x8888888888888888ull;
    // The end digits of the three numbers (64 where the word holds no more).
    const int end1 = std::countr_zero(ends) / 4;
    ends &= ends - 1;
    const int end2 = std::countr_zero(ends) / 4;
    ends &= ends - 1;
    const int end3 = std::countr_zero(ends) / 4;
    const int digits1 = end1 + 1, digits2 = end2 - end1, digits3 = end3 - end2;
    if (end3 < 16 && digits1 <= kMostPostingDigits && digits2 <= kMostPostingDigits && digits3 <= kMostPostingDigits) {
      const std::uint64_t octal = Octal_Digits(nybbles);
      const auto low_digits = [](std::uint64_t bits, int digits) {
        return static_cast<std::uint32_t>(bits & ((std::uint64_t{1} << (3 * digits)) - 1));
      };
      first = low_digits(octal, digits1);
      second = low_digits(octal >> (3 * digits1), digits2);
      third = low_digits(octal >> (3 * (end2 + 1)), digits3);
      position -= end3 + 1;
      return true;
    }
  }
  return Read_Posting_Number(data, position, first) && Read_Posting_Number(data, position, second) &&
         Read_Posting_Number(data, position, third);
}

}  // namespace brev::engine
