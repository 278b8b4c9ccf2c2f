/*
 * Checks a set of document numbers held as pages of 131072 bits. Creation takes a fill byte and
 * the highest number, and the tests then probe single bits at page edges, inside one word and
 * outside the pages.
 */
#include "engine/query/indexing/document_bit_set.h"

#include <gtest/gtest.h>

namespace brev::engine {
namespace {

// Numbers start at 0, so 131071 is the last bit of the first page and 131072 needs a second.
// Creating again replaces the earlier pages, and a highest number of -1 leaves none.
TEST(DocumentBitSet, PagesFollowTheHighestNumber) {
  Document_Bit_Set set;
  set.Create_Document_Bit_Set(0, 131071);
  EXPECT_EQ(set.Pages_Allocated(), 1);
  set.Create_Document_Bit_Set(0, 131072);
  EXPECT_EQ(set.Pages_Allocated(), 2);
  set.Create_Document_Bit_Set(0, -1);
  EXPECT_EQ(set.Pages_Allocated(), 0);
}

// The fill covers whole pages: with a highest number of 10, bit 131071 is still set.
TEST(DocumentBitSet, FullSetHasEveryBitOfItsPages) {
  Document_Bit_Set set;
  set.Create_Document_Bit_Set(255, 10);
  EXPECT_TRUE(set.Test_Document_Bit(0));
  EXPECT_TRUE(set.Test_Document_Bit(131071));
  EXPECT_FALSE(set.Test_Document_Bit(131072));
}

TEST(DocumentBitSet, ClearingLeavesTheOtherBitsOfItsWord) {
  Document_Bit_Set set;
  set.Create_Document_Bit_Set(255, 100);
  set.Clear_Document_Bit(37);
  for (int n = 32; n < 48; ++n) EXPECT_EQ(set.Test_Document_Bit(n), n != 37) << n;
  set.Set_Document_Bit(37);
  EXPECT_TRUE(set.Test_Document_Bit(37));
}

TEST(DocumentBitSet, NumbersOutsideItsPagesAreNoMembersAndChangeNothing) {
  Document_Bit_Set set;
  set.Create_Document_Bit_Set(0, 5);
  for (std::int32_t n : {-1, 131072, 33554432, 2147483647}) {
    set.Set_Document_Bit(n);
    set.Clear_Document_Bit(n);
    EXPECT_FALSE(set.Test_Document_Bit(n)) << n;
  }
  EXPECT_EQ(set.Pages_Allocated(), 1);
  // A copy has bits of its own, so setting 3 afterwards must not show in it.
  Document_Bit_Set copy = set;
  set.Set_Document_Bit(3);
  EXPECT_FALSE(copy.Test_Document_Bit(3));
}

}  // namespace
}  // namespace brev::engine
