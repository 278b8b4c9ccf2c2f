/*
 * Computes a 10-bit hash of a name's first ten characters and handles 1,024-bit sets held as 128
 * bytes, whose bit numbers wrap at 1,024.
 */
#include "engine/frame/index_codings.h"


namespace brev::engine {

std::int16_t Name_Hash(std::string_view name) {
  int h = 0;
  const std::size_t n = name.size() < 10 ? name.size() : 10;
  // Masking at each step keeps h within 0..1023: "AB" gives 65, then 130 ^ 66 = 192.
  for (std::size_t i = 0; i < n; ++i) h = ((h * 2) ^ static_cast<std::uint8_t>(name[i])) & 1023;
  return static_cast<std::int16_t>(h);
}

void Set_Bit(std::span<std::uint8_t, 128> set, int n) {
  set[(n >> 3) & 127] |= static_cast<std::uint8_t>(1u << (n & 7));
}
void Set_Bit(BitSet1024& set, int n) { Set_Bit(std::span<std::uint8_t, 128>(set), n); }
bool Test_Bit(const BitSet1024& set, int n) { return (set[(n >> 3) & 127] >> (n & 7)) & 1; }
void Or_Bit_Set(BitSet1024& destination, const BitSet1024& source) {
  for (std::size_t i = 0; i < destination.size(); ++i) destination[i] |= source[i];
}
void Clear_Bit_Set(BitSet1024& set) { set.fill(0); }


}  // namespace brev::engine
