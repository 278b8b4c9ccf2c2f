#include "engine/frame/checked_pages.h"

#include <gtest/gtest.h>

#include <vector>

namespace brev::engine {
namespace {

std::vector<std::uint8_t> Page_Bytes(int seed, int length) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
  for (int i = 0; i < length; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(seed * 31 + i);
  return bytes;
}

// A page is known only with the very bytes it was noted with, and only the
// last kPages pages noted are kept.
TEST(CheckedPages, KnownOnlyWithTheNotedBytesAndBounded) {
  CheckedPages checked;
  std::vector<std::uint8_t> page = Page_Bytes(1, 300);
  EXPECT_FALSE(checked.Known(7, page.data(), 300));
  checked.Note(7, page.data(), 300);
  EXPECT_TRUE(checked.Known(7, page.data(), 300));
  EXPECT_FALSE(checked.Known(8, page.data(), 300));  // another block with the same bytes
  EXPECT_FALSE(checked.Known(7, page.data(), 299));  // a shorter page
  page[299] ^= 1;
  EXPECT_FALSE(checked.Known(7, page.data(), 300));  // one byte changed
  checked.Note(7, page.data(), 300);                  // noted again: takes the block's place
  EXPECT_TRUE(checked.Known(7, page.data(), 300));

  const int more = static_cast<int>(CheckedPages::kPages);
  for (int block = 100; block < 100 + more; ++block) {
    const std::vector<std::uint8_t> bytes = Page_Bytes(block, 200);
    checked.Note(block, bytes.data(), 200);
  }
  EXPECT_FALSE(checked.Known(7, page.data(), 300));  // the earliest noted gave way
  for (int block = 100; block < 100 + more; ++block) {
    const std::vector<std::uint8_t> bytes = Page_Bytes(block, 200);
    EXPECT_TRUE(checked.Known(block, bytes.data(), 200)) << block;
  }
}

}  // namespace
}  // namespace brev::engine
