// Small codings shared by the index store and the indexing code: numbers
// stored backwards in 4-bit groups, the 10-bit name hash and 1,024-bit sets.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/frame/store_report.h"

namespace brev::engine {

inline constexpr int kMaxNybblePosition = 4344;  // two groups per byte of a 2,172-byte block

// Reads a number stored as 3-bit groups from `position` downwards; the group
// with bit 3 set is the last. Positions count nybbles from 1: odd = low half,
// even = high half of byte (position + 1) / 2. `position` is left on the next
// unread group. Groups beyond the end of `block` are a damaged block (2029).
std::int32_t Read_Nybble_Number(std::span<const std::uint8_t> block, std::int32_t& position,
                                ErrorReport& report);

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
