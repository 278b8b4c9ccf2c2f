/*
 * Checks that Huffman codes are built from byte counts in a fixed way, that records of three kinds
 * survive encoding and decoding, and that damaged trees or bits are refused or stay within limits.
 * Counts become a code with a table of lengths and a stored tree; decoders here are made from the
 * tree alone, so both halves of the code must agree. Walk_Tree_Decode is a second, slow decoder
 * that follows the tree bit by bit, against which the table-driven one is compared. Put16, Put32
 * and Page lay out the test records.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "engine/frame/huffman_code.h"

namespace brev::engine {
namespace {

Huffman_Code Build(const Huffman_Counts& counts) {
  Huffman_Code code;
  Huffman_Failure failure;
  EXPECT_TRUE(Huffman_Build_Code(counts, code, failure)) << failure.text;
  return code;
}

// A code with lengths from 1 to well over the decoder's 10-bit table.
Huffman_Code Skewed_Code() {
  Huffman_Counts counts{};
  for (int b = 0; b < 256; ++b) counts[b] = 1 + (b % 7 == 0 ? 4000 : 0) + (b == 'e' ? 100000 : 0);
  return Build(counts);
}

// Encodes, then decodes through the stored tree, and returns the decoded bytes. For kind 2 these
// are the packed page and may differ from the block passed in. bits_out lets a caller compare
// coded lengths.
std::vector<std::uint8_t> Round_Trip(const std::vector<std::uint8_t>& block, int kind, const Huffman_Code& code,
                                     int* bits_out = nullptr) {
  std::vector<std::uint8_t> coded, plain;
  Huffman_Failure failure;
  const int bits = Huffman_Encode_Record(block.data(), static_cast<int>(block.size()), kind, code, coded, failure);
  EXPECT_GE(bits, 0) << failure.text;
  if (bits_out) *bits_out = bits;
  EXPECT_EQ(static_cast<int>(coded.size()), Huffman_Stored_Bytes(bits));
  const auto decoder = Huffman_Decoder::From_Tree(code.tree.data(), kHuffmanTreeBytes);
  EXPECT_NE(decoder, nullptr);
  if (decoder) {
    EXPECT_TRUE(decoder->Decode(kind, coded.data(), bits, plain));
  }
  return plain;
}

// Stores the low 16 bits at an offset that need not be aligned. The vector must already reach at +
// 2.
void Put16(std::vector<std::uint8_t>& b, int at, int v) {
  const auto x = static_cast<std::int16_t>(v);
  std::memcpy(b.data() + at, &x, 2);
}
void Put32(std::vector<std::uint8_t>& b, int at, std::int32_t v) { std::memcpy(b.data() + at, &v, 4); }

// A tree page with items at the given positions (item kind 1, 3, 1), listed
// in the offset table in the given order.
std::vector<std::uint8_t> Page(const std::vector<int>& positions) {
  std::vector<std::uint8_t> page(300, 0);
  Put16(page, 0, static_cast<int>(positions.size()));
  Put32(page, 2, 4242);
  const char* keys[] = {"ALPHA", "BETA", "GAMMA"};
  const std::uint8_t kinds[] = {1, 3, 1};
  for (std::size_t i = 0; i < positions.size(); ++i) {
    int at = positions[i];
    // Offsets count from 125, so an item at 126 is stored as 1 and one at 240 as 115.
    Put16(page, 6 + 2 * static_cast<int>(i), at - 125);
    page[at] = kinds[i];
    if (kinds[i] == 3) Put32(page, at + 1, 777);
    // Kind 3 has four more bytes before its data and eight data bytes instead of four, so ALPHA
    // takes 1 + 4 + 1 + 5 = 11 bytes and BETA 1 + 4 + 8 + 1 + 4 = 18.
    const int data_at = at + (kinds[i] == 3 ? 5 : 1);
    Put32(page, data_at, 1000 + static_cast<int>(i));
    const int key_at = data_at + (kinds[i] == 3 ? 8 : 4);
    page[key_at] = static_cast<std::uint8_t>(std::strlen(keys[i]));
    std::memcpy(page.data() + key_at + 1, keys[i], std::strlen(keys[i]));
  }
  return page;
}

TEST(HuffmanCode, ConstructionFollowsTheSlotRules) {
  // Equal weights: the lower slot becomes child 0, so every byte's code is
  // the byte itself in 8 bits.
  Huffman_Counts equal{};
  equal.fill(1);
  const Huffman_Code balanced = Build(equal);
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(balanced.table[b].length, 8) << b;
    EXPECT_EQ(balanced.table[b].code, static_cast<std::uint32_t>(b)) << b;
  }
  std::int16_t root = 0;
  std::memcpy(&root, balanced.tree.data(), 2);
  // Joining 256 leaves takes 255 merges, so the last node made, the root, is number 255; the
  // tree's first two bytes hold it.
  EXPECT_EQ(root, 255);

  // All counts zero: a complete code, merged nodes taking the later slot
  // make a chain, so bytes 0 and 1 end 255 deep; it still decodes.
  const Huffman_Code empty = Build(Huffman_Counts{});
  EXPECT_EQ(empty.table[0].length, 255);
  EXPECT_EQ(empty.table[1].length, 255);
  EXPECT_EQ(empty.table[255].length, 1);
  EXPECT_NE(Huffman_Decoder::From_Tree(empty.tree.data(), kHuffmanTreeBytes), nullptr);
  std::vector<std::uint8_t> coded;
  Huffman_Failure failure;
  const std::vector<std::uint8_t> block(10, 0);
  // The first six bytes of a kind 3 record go out raw; the seventh needs the 255-bit code of byte
  // 0, which is refused. Building accepted that length because the byte's count was zero.
  EXPECT_EQ(Huffman_Encode_Record(block.data(), 10, 3, empty, coded, failure), -1);
  EXPECT_EQ(failure.code, 1003);
  EXPECT_EQ(failure.text, "Huff-05/255");

  // Fibonacci weights give a used byte a code over 32 bits.
  Huffman_Counts fibonacci{};
  std::uint64_t a = 1, c = 1;
  for (int b = 0; b < 40; ++b) {
    // The weights run 1, 1, 2, 3, 5 and so on. Each is close to the sum of the smaller ones, so
    // each merge adds a level, and 40 of them pass the 32-bit limit that holds for bytes with a
    // count.
    fibonacci[b] = a;
    const std::uint64_t next = a + c;
    a = c;
    c = next;
  }
  Huffman_Code deep;
  EXPECT_FALSE(Huffman_Build_Code(fibonacci, deep, failure));
  EXPECT_EQ(failure.code, 1003);
  EXPECT_EQ(failure.text, "HrHuff-01");
}

TEST(HuffmanCode, EachKindRoundTripsWithItsRawBytes) {
  const Huffman_Code code = Skewed_Code();
  std::vector<std::uint8_t> reference(200);
  for (std::size_t i = 0; i < reference.size(); ++i) reference[i] = static_cast<std::uint8_t>(i * 37 + 11);
  Put16(reference, 0, 390);  // a newer block: the pointer at 2 is raw
  int bits_a = 0, bits_b = 0;
  EXPECT_EQ(Round_Trip(reference, 1, code, &bits_a), reference);
  std::vector<std::uint8_t> moved = reference;
  Put32(moved, 2, 0x7F000001);  // a raw pointer's value does not change the length
  EXPECT_EQ(Round_Trip(moved, 1, code, &bits_b), moved);
  EXPECT_EQ(bits_a, bits_b);
  // 390 is 0x0186; with the top bit it is 0x8186, and the 0x80 bit in byte 1 tells the decoder
  // that no raw pointer follows.
  Put16(reference, 0, 390 | 0x8000);  // the chain's oldest block: coded from byte 2
  EXPECT_EQ(Round_Trip(reference, 1, code), reference);

  std::vector<std::uint8_t> checkpoints(6 + 24 * 3);
  for (std::size_t i = 0; i < checkpoints.size(); ++i) checkpoints[i] = static_cast<std::uint8_t>(i * i);
  EXPECT_EQ(Round_Trip(checkpoints, 3, code), checkpoints);
  const std::vector<std::uint8_t> short_block = {3, 0, 9, 9};
  int bits = 0;
  EXPECT_EQ(Round_Trip(short_block, 3, code, &bits), short_block);
  EXPECT_EQ(bits, 32);  // raw bytes only

  // Items laid out against the offset order decode packed in offset order.
  const std::vector<std::uint8_t> scattered = Page({240, 126, 180});
  const std::vector<std::uint8_t> packed = Round_Trip(scattered, 2, code);
  const std::vector<std::uint8_t> expected = [&] {
    std::vector<std::uint8_t> page = Page({126, 137, 155});
    // Items of 11 + 18 + 11 bytes from 126 end at 166. The decoded page stops there, so gaps and
    // the unused tail of the 300-byte page are not reproduced.
    page.resize(126 + 11 + 18 + 11);
    return page;
  }();
  EXPECT_EQ(packed, expected);
}

TEST(HuffmanCode, AcceptsThreeThousandCodedBytesButNotOneMore) {
  Huffman_Counts counts{};
  counts.fill(1);
  counts['a'] = 1u << 30;  // one bit
  for (int b = 0; b < 6; ++b) counts[b] = 0;  // a chain of zero weights: long codes
  const Huffman_Code code = Build(counts);
  ASSERT_EQ(code.table['a'].length, 1);
  int longest = 0;
  for (int b = 0; b < 256; ++b)
    if (code.table[b].length <= 32 && code.table[b].length > code.table[longest].length) longest = b;
  const int long_length = code.table[longest].length;
  // Twelve bits keep the block within 2172 bytes: 23952 / 12 = 1996 codes and 6 raw bytes make
  // 2002, while 11-bit codes would need 6 + 2177 + 5 = 2188.
  ASSERT_GE(long_length, 12);
  // Six raw bytes, then long codes, topped up with one-bit codes to 24,000 bits.
  const int longs = (24000 - 48) / long_length;
  const int ones = 24000 - 48 - longs * long_length;
  std::vector<std::uint8_t> block(6, 0);
  block.insert(block.end(), static_cast<std::size_t>(longs), static_cast<std::uint8_t>(longest));
  block.insert(block.end(), static_cast<std::size_t>(ones), 'a');
  ASSERT_LE(block.size(), 2172u);
  std::vector<std::uint8_t> coded;
  Huffman_Failure failure;
  EXPECT_EQ(Huffman_Encode_Record(block.data(), static_cast<int>(block.size()), 3, code, coded, failure), 24000);
  EXPECT_EQ(coded.size(), 3000u);
  block.push_back('a');
  EXPECT_EQ(Huffman_Encode_Record(block.data(), static_cast<int>(block.size()), 3, code, coded, failure), -1);
  EXPECT_EQ(failure.code, 1003);
  EXPECT_EQ(failure.text, "HrHuff-02");
}

TEST(HuffmanCode, DamagedTreesAndBitsNeverReadOrWriteOutOfBounds) {
  const Huffman_Code code = Skewed_Code();
  // A cycle and a child out of range are refused before any decoding.
  auto tree = code.tree;
  const std::int16_t loop = 255;
  // Entry 2 * node - 1 + bit holds a child, so this makes the root's child 0 the root itself.
  // Entry 7 below is child 0 of node 4, and 300 is above the highest node, 255.
  std::memcpy(tree.data() + 2 * (2 * 255 - 1), &loop, 2);
  EXPECT_EQ(Huffman_Decoder::From_Tree(tree.data(), kHuffmanTreeBytes), nullptr);
  tree = code.tree;
  const std::int16_t outside = 300;
  std::memcpy(tree.data() + 2 * 7, &outside, 2);
  EXPECT_EQ(Huffman_Decoder::From_Tree(tree.data(), kHuffmanTreeBytes), nullptr);
  EXPECT_EQ(Huffman_Decoder::From_Tree(code.tree.data(), 100), nullptr);

  std::mt19937 random(32);
  const std::vector<std::uint8_t> page = Page({126, 137, 159});
  std::vector<std::uint8_t> reference(400);
  for (auto& b : reference) b = static_cast<std::uint8_t>(random());
  Put16(reference, 0, 790);
  int decoded = 0;
  for (int round = 0; round < 500; ++round) {
    const int kind = 1 + round % 3;
    const std::vector<std::uint8_t>& block = kind == 2 ? page : reference;
    std::vector<std::uint8_t> coded, plain;
    Huffman_Failure failure;
    int bits = Huffman_Encode_Record(block.data(), static_cast<int>(block.size()), kind, code, coded, failure);
    ASSERT_GT(bits, 0);
    auto flipped_tree = code.tree;
    for (int f = 0; f < 3; ++f) {
      const auto at = random() % (round % 2 ? coded.size() : flipped_tree.size());
      if (round % 2) coded[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
      else flipped_tree[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
    }
    if (round % 5 == 0) bits = static_cast<int>(random() % (8 * coded.size()));
    const auto decoder = Huffman_Decoder::From_Tree(flipped_tree.data(), kHuffmanTreeBytes);
    if (!decoder) continue;
    // Refusing the damaged record is as good an answer as decoding it; on success only the output
    // size is checked. The count at the end shows that some rounds did decode.
    if (decoder->Decode(kind, coded.data(), bits, plain)) {
      EXPECT_LE(plain.size(), static_cast<std::size_t>(kHuffmanWorkBuffer));
      ++decoded;
    }
  }
  EXPECT_GT(decoded, 0);
}

// The decoding rules read straight off the stored tree, one bit at a time:
// what the table-driven decoder must answer, bytes and failures alike.
bool Walk_Tree_Decode(const std::array<std::uint8_t, kHuffmanTreeBytes>& tree, int kind,
                      const std::vector<std::uint8_t>& coded, int bit_count, std::vector<std::uint8_t>& plain) {
  plain.clear();
  int position = 0;
  // Bits are taken from the top of each byte down: position 10 is byte 1, shifted right by 5.
  auto bit = [&] { return (coded[static_cast<std::size_t>(position >> 3)] >> (7 - (position++ & 7))) & 1; };
  auto symbol = [&] {
    int node = 255;
    for (;;) {
      if (position >= bit_count) return false;
      std::int16_t child = 0;
      std::memcpy(&child, tree.data() + 2 * (2 * node - 1 + bit()), 2);
      // A positive child is a node number, and zero or below is a leaf holding the negated byte.
      // Byte 0 fits as 0 because nodes are numbered from 1.
      if (child <= 0) {
        if (plain.size() >= static_cast<std::size_t>(kHuffmanWorkBuffer)) return false;
        plain.push_back(static_cast<std::uint8_t>(-child));
        return true;
      }
      node = child;
    }
  };
  // Does not test the output size, so the item loop below tests it before each call.
  auto raw = [&] {
    if (bit_count - position < 8) return false;
    int byte = 0;
    for (int i = 0; i < 8; ++i) byte = byte << 1 | bit();
    plain.push_back(static_cast<std::uint8_t>(byte));
    return true;
  };
  auto symbols_to_end = [&] {
    // Succeeds only if the last code ends exactly at bit_count; a code cut short fails in
    // symbol().
    while (position < bit_count)
      if (!symbol()) return false;
    return true;
  };
  auto raw_while_bits = [&](int count) {
    for (int i = 0; i < count && position < bit_count; ++i)
      if (!raw()) return false;
    return true;
  };
  if (kind == 1) {
    for (int i = 0; i < 2 && position < bit_count; ++i)
      if (!symbol()) return false;
    if (plain.size() == 2 && !(plain[1] & 0x80) && !raw_while_bits(4)) return false;
    return symbols_to_end();
  }
  if (kind == 3) return raw_while_bits(6) && symbols_to_end();
  if (!symbol()) return false;
  plain.push_back(0);
  for (int i = 0; i < 4; ++i)
    if (!raw()) return false;
  const int count = plain[0];
  // Sixty offsets of two bytes after the six header bytes end at 126, where the items begin, so a
  // larger count would run the table into them.
  if (count > 60) return false;
  plain.resize(126, 0);
  for (int i = 0; i < count; ++i) {
    const int offset = static_cast<int>(plain.size()) - 125;
    if (!symbol()) return false;
    const int item = plain.back();
    if (item < 1 || item > 3) return false;
    Put16(plain, 6 + 2 * i, offset);
    for (int r = 0; r < (item == 3 ? 4 : 0); ++r)
      if (plain.size() >= static_cast<std::size_t>(kHuffmanWorkBuffer) || !raw()) return false;
    // These counts include the key length byte, 4 + 1 or 8 + 1, so plain.back() is the key length
    // afterwards.
    for (int c = 0; c < (item == 1 ? 5 : 9); ++c)
      if (!symbol()) return false;
    for (int k = plain.back(); k > 0; --k)
      if (!symbol()) return false;
  }
  return true;
}

TEST(HuffmanCode, TableDecodingAnswersAsAWalkOfTheTree) {
  std::mt19937 random(3232);
  // Codes from flat to very skewed (long codes past the table, several short
  // codes per lookup), blocks of every kind and length, cut and damaged bits.
  int compared = 0, failures = 0;
  for (int round = 0; round < 300; ++round) {
    Huffman_Counts counts{};
    // Skew 0 gives flat counts. Otherwise about a quarter are 0 and the rest run from 1 to 2 to
    // the power 3 * skew, at most 32768.
    const int skew = round % 6;
    for (int b = 0; b < 256; ++b)
      counts[b] = skew == 0 ? 1 : (random() % 4 == 0 ? 0 : 1 + (random() % (1u << (3 * skew))));
    const Huffman_Code code = Build(counts);
    const auto decoder = Huffman_Decoder::From_Tree(code.tree.data(), kHuffmanTreeBytes);
    ASSERT_NE(decoder, nullptr);
    std::vector<std::uint8_t> used;
    for (int b = 0; b < 256; ++b)
      if (code.table[b].length >= 1 && code.table[b].length <= 32) used.push_back(static_cast<std::uint8_t>(b));
    const int kind = 1 + round % 3;
    std::vector<std::uint8_t> block;
    if (kind == 2) {
      block = Page({126, 137, 159});
    } else {
      block.resize(1 + random() % 2172);
      for (auto& b : block) b = used[random() % used.size()];
    }
    // Odd rounds set the bit that makes a kind 1 record have no raw pointer, so both branches are
    // compared.
    if (kind == 1 && block.size() >= 2 && round % 2) block[1] |= 0x80;
    std::vector<std::uint8_t> coded;
    Huffman_Failure failure;
    const int bits = Huffman_Encode_Record(block.data(), static_cast<int>(block.size()), kind, code, coded, failure);
    if (bits < 0) continue;  // a used byte of kind 2's fixed bytes has no code
    // Variant 3 may read 64 bits past the record; these eight bytes keep that inside the buffer.
    coded.resize(coded.size() + 8, 0);
    for (int variant = 0; variant < 4; ++variant) {
      std::vector<std::uint8_t> damaged = coded;
      int count = bits;
      if (variant == 1) count = static_cast<int>(random() % (bits + 1));
      if (variant >= 2)
        for (int f = 0; f < 4; ++f) damaged[random() % Huffman_Stored_Bytes(bits)] ^= 1u << (random() % 8);
      if (variant == 3) count = std::min(8 * Huffman_Stored_Bytes(bits) + 64, 8 * 2400);
      std::vector<std::uint8_t> expected, plain;
      const bool expected_ok = Walk_Tree_Decode(code.tree, kind, damaged, count, expected);
      ASSERT_EQ(decoder->Decode(kind, damaged.data(), count, plain), expected_ok) << round << "/" << variant;
      if (expected_ok) {
        EXPECT_EQ(plain, expected) << round << "/" << variant;
        if (variant == 0) {
          EXPECT_EQ(plain.size(), kind == 2 ? 126u + 11 + 18 + 11 : block.size());
        }
      }
      ++compared;
      failures += expected_ok ? 0 : 1;
    }
  }
  // Each round not skipped adds four, 1200 at most, so more than half of the rounds must have been
  // compared.
  EXPECT_GT(compared, 600);
  EXPECT_GT(failures, 50);
}

}  // namespace
}  // namespace brev::engine
