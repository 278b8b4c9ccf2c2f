#include "engine/frame/decoded_block_cache.h"

#include <gtest/gtest.h>

#include <vector>

namespace brev::engine {
namespace {

using Bytes = std::vector<std::uint8_t>;

// What the cache answers for the block, or "none".
std::optional<Bytes> Found(Decoded_Block_Cache& cache, std::int32_t address, int bits, const Bytes& coded) {
  const auto plain = cache.Find(address, bits, coded);
  if (!plain) return std::nullopt;
  return Bytes(plain->begin(), plain->end());
}

TEST(DecodedBlockCache, AnswersOnlyForTheSameCodedBytes) {
  Decoded_Block_Cache cache;
  const Bytes coded = {0xA5, 0x0F, 0x80}, plain = {'p', 'l', 'a', 'i', 'n'};
  cache.Keep(3400, 17, coded, plain);
  EXPECT_EQ(Found(cache, 3400, 17, coded), plain);
  EXPECT_EQ(Found(cache, 3400, 17, coded), plain);
  EXPECT_EQ(cache.Hits(), 2);
  // Another block, another bit count, one changed bit, a shorter form: none
  // is this entry's.
  EXPECT_EQ(Found(cache, 3500, 17, coded), std::nullopt);
  EXPECT_EQ(Found(cache, 3400, 18, coded), std::nullopt);
  EXPECT_EQ(Found(cache, 3400, 17, Bytes{0xA5, 0x0F, 0x81}), std::nullopt);
  EXPECT_EQ(Found(cache, 3400, 17, Bytes{0xA5, 0x0F}), std::nullopt);
  EXPECT_EQ(cache.Hits(), 2);

  // A new decoding of the address takes the old one's place; an empty block
  // is an answer too.
  const Bytes recoded = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99}, replot = {'n', 'e', 'w'};
  cache.Keep(3400, 72, recoded, replot);
  EXPECT_EQ(Found(cache, 3400, 17, coded), std::nullopt);
  EXPECT_EQ(Found(cache, 3400, 72, recoded), replot);
  EXPECT_EQ(cache.Bytes(), Decoded_Block_Cache::Entry_Bytes(9, 3));
  cache.Keep(3600, 0, Bytes{}, Bytes{});
  EXPECT_EQ(Found(cache, 3600, 0, Bytes{}), Bytes{});
  cache.Clear();
  EXPECT_EQ(cache.Hits(), 0);
  EXPECT_EQ(Found(cache, 3400, 72, recoded), std::nullopt);
  EXPECT_EQ(cache.Bytes(), 0u);
  // The ring is reused after Clear.
  cache.Keep(3400, 17, coded, plain);
  EXPECT_EQ(Found(cache, 3400, 17, coded), plain);
}

TEST(DecodedBlockCache, KeepsWithinItsLimitDroppingTheOldest) {
  const Bytes coded(100, 7), plain(400, 9);
  const std::size_t entry = Decoded_Block_Cache::Entry_Bytes(coded.size(), plain.size());

  // Room for three and a half entries: the fourth wraps to the start and
  // takes the oldest's place.
  Decoded_Block_Cache cache(3 * entry + entry / 2);
  for (std::int32_t a : {10, 20, 30}) cache.Keep(a, 800, coded, plain);
  EXPECT_EQ(cache.Bytes(), 3 * entry);
  cache.Keep(40, 800, coded, plain);
  EXPECT_EQ(cache.Bytes(), 3 * entry);
  EXPECT_EQ(Found(cache, 10, 800, coded), std::nullopt);
  for (std::int32_t a : {20, 30, 40}) EXPECT_EQ(Found(cache, a, 800, coded), plain) << a;
  // A smaller entry after 40 fits beside 20's space only once 20 has gone.
  const Bytes small_plain(10, 3);
  cache.Keep(50, 80, Bytes(10, 1), small_plain);
  EXPECT_EQ(Found(cache, 20, 800, coded), std::nullopt);
  for (std::int32_t a : {30, 40}) EXPECT_EQ(Found(cache, a, 800, coded), plain) << a;
  EXPECT_EQ(Found(cache, 50, 80, Bytes(10, 1)), small_plain);
  // Each entry's bytes are its own after the ring has wrapped several times.
  for (std::int32_t a = 100; a < 130; ++a) cache.Keep(a, 800, coded, Bytes(400, static_cast<std::uint8_t>(a)));
  for (std::int32_t a = 127; a < 130; ++a) EXPECT_EQ(Found(cache, a, 800, coded), Bytes(400, static_cast<std::uint8_t>(a)));
  EXPECT_EQ(Found(cache, 126, 800, coded), std::nullopt);
  EXPECT_LE(cache.Bytes(), 3 * entry + entry / 2);

  cache.Set_Limit(0);
  EXPECT_EQ(cache.Bytes(), 0u);
  cache.Keep(60, 800, coded, plain);
  EXPECT_EQ(Found(cache, 60, 800, coded), std::nullopt);
  // A block bigger than the whole limit is not kept and leaves the rest.
  cache.Set_Limit(entry + 10);
  cache.Keep(60, 800, coded, plain);
  cache.Keep(70, 800, coded, Bytes(500, 1));
  EXPECT_EQ(Found(cache, 60, 800, coded), plain);
  EXPECT_EQ(Found(cache, 70, 800, coded), std::nullopt);
}

}  // namespace
}  // namespace brev::engine
