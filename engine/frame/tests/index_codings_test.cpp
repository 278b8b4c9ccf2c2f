/*
 * Checks the small codings of the index: a ten-bit name hash, a 1024-bit set and block size
 * rounding.
 */
#include "engine/frame/index_codings.h"

#include <gtest/gtest.h>

namespace brev::engine {
namespace {

TEST(NameHash, UsesTheFirstTenCharactersInTenBits) {
  EXPECT_EQ(Name_Hash(""), 0);
  EXPECT_EQ(Name_Hash("A"), 65);
  // The value so far is doubled and the next character XORed in: 130 ^ 66 = 192.
  EXPECT_EQ(Name_Hash("AB"), ((65 * 2) ^ 66) & 1023);
  EXPECT_EQ(Name_Hash("ABCDEFGHIJ"), Name_Hash("ABCDEFGHIJXYZ"));
  EXPECT_NE(Name_Hash("ABCDEFGHIJ"), Name_Hash("ABCDEFGHIK"));
  for (const char* word : {"\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff", "zebra", "QUERY"}) {
    EXPECT_GE(Name_Hash(word), 0);
    EXPECT_LT(Name_Hash(word), 1024);
  }
}

TEST(BitSet1024, BitsLieInByteOrder) {
  BitSet1024 a{}, b{};
  Set_Bit(a, 0);
  Set_Bit(a, 1023);
  Set_Bit(b, 9);
  // Bit n is bit n % 8 of byte n / 8: 1023 falls in byte 127 as 0x80.
  EXPECT_EQ(a[0], 0x01);
  EXPECT_EQ(a[127], 0x80);
  EXPECT_EQ(b[1], 0x02);
  Or_Bit_Set(a, b);
  EXPECT_TRUE(Test_Bit(a, 9));
  EXPECT_TRUE(Test_Bit(a, 1023));
  EXPECT_FALSE(Test_Bit(a, 8));
  Clear_Bit_Set(a);
  EXPECT_FALSE(Test_Bit(a, 0));
}

TEST(RoundBlockSize, WholeSixByteUnits) {
  // Even size 0 takes one unit; 3327 rounds up to 555 units.
  EXPECT_EQ(Round_Block_Size(0), 6);
  EXPECT_EQ(Round_Block_Size(6), 6);
  EXPECT_EQ(Round_Block_Size(7), 12);
  EXPECT_EQ(Round_Block_Size(3327), 3330);
  EXPECT_EQ(Round_Block_Size(2172), 2172);
}

}  // namespace
}  // namespace brev::engine
