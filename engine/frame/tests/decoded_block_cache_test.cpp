#include "engine/decoded_block_cache.h"

#include <gtest/gtest.h>

namespace brev::engine {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(DecodedBlockCache, AnswersOnlyForTheSameCodedBytes) {
  Decoded_Block_Cache cache;
  const Bytes coded = {0xA5, 0x0F, 0x80}, plain = {'p', 'l', 'a', 'i', 'n'};
  cache.Keep(3400, 17, coded, plain);
  ASSERT_NE(cache.Find(3400, 17, coded), nullptr);
  EXPECT_EQ(*cache.Find(3400, 17, coded), plain);
  EXPECT_EQ(cache.Hits(), 2);
  // Another block, another bit count, one changed bit, a shorter form: none
  // is this entry's.
  EXPECT_EQ(cache.Find(3500, 17, coded), nullptr);
  EXPECT_EQ(cache.Find(3400, 18, coded), nullptr);
  EXPECT_EQ(cache.Find(3400, 17, Bytes{0xA5, 0x0F, 0x81}), nullptr);
  EXPECT_EQ(cache.Find(3400, 17, Bytes{0xA5, 0x0F}), nullptr);
  EXPECT_EQ(cache.Hits(), 2);

  // A new decoding of the address takes the old one's place.
  const Bytes recoded = {0x11}, replot = {'n', 'e', 'w'};
  const std::size_t one_entry = cache.Bytes();
  cache.Keep(3400, 8, recoded, replot);
  EXPECT_EQ(cache.Find(3400, 17, coded), nullptr);
  EXPECT_EQ(*cache.Find(3400, 8, recoded), replot);
  EXPECT_EQ(cache.Bytes(), one_entry - 4);
  cache.Clear();
  EXPECT_EQ(cache.Hits(), 0);
  EXPECT_EQ(cache.Find(3400, 8, recoded), nullptr);
  EXPECT_EQ(cache.Bytes(), 0u);
}

TEST(DecodedBlockCache, KeepsWithinItsLimitDroppingTheLeastRecentlyUsed) {
  const Bytes coded(100, 7), plain(400, 9);
  Decoded_Block_Cache probe;
  probe.Keep(1, 800, coded, plain);
  const std::size_t entry = probe.Bytes();

  Decoded_Block_Cache cache(3 * entry);
  for (std::int32_t a : {10, 20, 30}) cache.Keep(a, 800, coded, plain);
  EXPECT_EQ(cache.Bytes(), 3 * entry);
  ASSERT_NE(cache.Find(10, 800, coded), nullptr);  // 20 is now the least recently used
  cache.Keep(40, 800, coded, plain);
  EXPECT_EQ(cache.Bytes(), 3 * entry);
  EXPECT_EQ(cache.Find(20, 800, coded), nullptr);
  for (std::int32_t a : {10, 30, 40}) EXPECT_NE(cache.Find(a, 800, coded), nullptr) << a;

  cache.Set_Limit(entry);  // only the most recently used (40) stays
  EXPECT_EQ(cache.Bytes(), entry);
  EXPECT_NE(cache.Find(40, 800, coded), nullptr);
  EXPECT_EQ(cache.Find(30, 800, coded), nullptr);
  cache.Set_Limit(0);
  EXPECT_EQ(cache.Bytes(), 0u);
  cache.Keep(50, 800, coded, plain);
  EXPECT_EQ(cache.Find(50, 800, coded), nullptr);
  // A block bigger than the whole limit is not kept and leaves the rest.
  cache.Set_Limit(entry + 10);
  cache.Keep(60, 800, coded, plain);
  cache.Keep(70, 800, coded, Bytes(500, 1));
  EXPECT_NE(cache.Find(60, 800, coded), nullptr);
  EXPECT_EQ(cache.Find(70, 800, coded), nullptr);
}

}  // namespace
}  // namespace brev::engine
