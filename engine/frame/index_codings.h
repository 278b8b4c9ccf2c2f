// Small codings shared by the index store and the indexing code: the 10-bit
// name hash and 1,024-bit sets.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace brev::engine {

// 10-bit hash of the first ten characters of a name.
std::int16_t Name_Hash(std::string_view name);

// A 1,024-bit set: bit n is bit (n mod 8) of byte n div 8.
using BitSet1024 = std::array<std::uint8_t, 128>;
void Set_Bit(BitSet1024& set, int n);
// The same on a set held in a record.
void Set_Bit(std::span<std::uint8_t, 128> set, int n);
bool Test_Bit(const BitSet1024& set, int n);
void Or_Bit_Set(BitSet1024& destination, const BitSet1024& source);
void Clear_Bit_Set(BitSet1024& set);

// File space of a block: its length rounded up to whole 6-byte units (a
// length of 0 still takes one unit).
constexpr std::int32_t Round_Block_Size(std::int32_t length) { return ((length - 1) / 6) * 6 + 6; }

}  // namespace brev::engine
