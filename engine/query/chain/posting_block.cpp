// Moving nybbles within a block and packing a reference for the runs.
#include "engine/query/chain/posting_block.h"

#include <bit>

namespace brev::engine {

void Copy_Nybbles(std::uint8_t* to, int after, const std::uint8_t* from, int n) {
  if (after % 2 == 0) {
    // Both start in the low half of a byte: whole bytes go as they are.
    std::memcpy(to + after / 2, from, static_cast<std::size_t>(n / 2));
    if (n % 2 == 1) Put_Nybble(to, after + n, from[n / 2] & 0x0F);
    return;
  }
  for (int i = 1; i <= n; ++i) Put_Nybble(to, after + i, Get_Nybble(from, i));
}

// Whole bytes move when the cut keeps the halves where they are; otherwise
// each byte is joined from the halves of two.
int Cut_Nybbles(std::uint8_t* nybbles, int count, int from, int to) {
  int source = to + 1, target = from + 1;
  for (; source <= count && target % 2 == 0; ++source, ++target) Put_Nybble(nybbles, target, Get_Nybble(nybbles, source));
  if (source <= count) {
    int t = (target - 1) / 2, s = (source - 1) / 2;
    if (source % 2 == 1) {
      std::memmove(nybbles + t, nybbles + s, static_cast<std::size_t>((count - source + 2) / 2));
    } else {
      // The source starts in a byte's high half, the target at a byte:
      // eight bytes at a time are shifted down by a nybble while sixteen
      // source nybbles and one beyond remain, then byte by byte.
      static_assert(std::endian::native == std::endian::little);
      int left = count - source + 1;
      for (; left >= 17; left -= 16, t += 8, s += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, nybbles + s, 8);
        word = (word >> 4) | (static_cast<std::uint64_t>(nybbles[s + 8]) << 60);
        std::memcpy(nybbles + t, &word, 8);
      }
      for (; left > 0; left -= 2, ++t, ++s) {
        const int high = left > 1 ? (nybbles[s + 1] & 0x0F) << 4 : nybbles[t] & 0xF0;
        nybbles[t] = static_cast<std::uint8_t>(high | nybbles[s] >> 4);
      }
    }
  }
  return count - (to - from);
}

PackedReference Pack_Reference(std::uint32_t word, std::uint32_t paragraph, std::uint32_t document) {
  PackedReference out;
  std::uint8_t digits[3 * kMostPostingDigits];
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

}  // namespace brev::engine
