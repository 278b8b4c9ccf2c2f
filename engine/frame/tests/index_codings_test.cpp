#include "engine/frame/index_codings.h"

#include <gtest/gtest.h>

#include <vector>

namespace brev::engine {
namespace {

TEST(NybbleNumber, ReadsGroupsBackwardsUntilTheLastMark) {
  // Value 0b101'011 = 43 stored from position 4 down: position 4 (high half of
  // byte 2) holds the lowest group 3, position 3 (low half of byte 2) holds
  // group 5 with the end mark; position 2 starts an unrelated number.
  std::vector<std::uint8_t> block = {0x00, 0x3D, 0x7F};
  std::int32_t position = 4;
  FirstErrorReport report;
  EXPECT_EQ(Read_Nybble_Number(block, position, report), 43);
  EXPECT_EQ(position, 2);
  // A single group with the end mark.
  position = 5;  // low half of byte 3 = 0xF: value 7, last
  EXPECT_EQ(Read_Nybble_Number(block, position, report), 7);
  EXPECT_EQ(position, 4);
  EXPECT_FALSE(report.Aborted());
}

TEST(NybbleNumber, EdgesOfThePositionRange) {
  std::vector<std::uint8_t> block(2172, 0);
  FirstErrorReport report;
  std::int32_t position = 0;
  EXPECT_EQ(Read_Nybble_Number(block, position, report), 0);
  EXPECT_EQ(position, 0);
  // Without an end mark the reading stops at position 0.
  block[0] = 0x21;
  position = 2;
  EXPECT_EQ(Read_Nybble_Number(block, position, report), (1 << 3) | 2);
  EXPECT_EQ(position, 0);
  EXPECT_FALSE(report.Aborted());
  position = kMaxNybblePosition + 1;
  Read_Nybble_Number(block, position, report);
  EXPECT_EQ(report.first.code, err::kInternal);
  EXPECT_EQ(report.first.detail, "HwDb-16");
}

TEST(NybbleNumber, PositionBeyondAShortBlockIsDamageNotAnOverrun) {
  std::vector<std::uint8_t> block(4, 0);
  FirstErrorReport report;
  std::int32_t position = 100;
  EXPECT_EQ(Read_Nybble_Number(block, position, report), 0);
  EXPECT_EQ(report.first.code, err::kCorrupt);
}

TEST(NameHash, UsesTheFirstTenCharactersInTenBits) {
  EXPECT_EQ(Name_Hash(""), 0);
  EXPECT_EQ(Name_Hash("A"), 65);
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
  EXPECT_EQ(Round_Block_Size(0), 6);
  EXPECT_EQ(Round_Block_Size(6), 6);
  EXPECT_EQ(Round_Block_Size(7), 12);
  EXPECT_EQ(Round_Block_Size(3327), 3330);
  EXPECT_EQ(Round_Block_Size(2172), 2172);
}

}  // namespace
}  // namespace brev::engine
