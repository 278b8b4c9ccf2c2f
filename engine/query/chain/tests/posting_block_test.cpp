// The posting chain's layout: heads written and read back, numbers written
// and read back by every reader, blocks decoded and cut, and the walk from
// block to block, with the damage each of them must refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/query/chain/posting_block.h"
#include "engine/query/chain/posting_block_decode.h"
#include "engine/query/chain/posting_chain.h"
#include "engine/query/chain/posting_document_scan.h"

namespace brev::engine {
namespace {

struct Head_Case {
  const char* name;
  Posting_Block_Head head;
  int length_change;  // the stored length against the head's own size
  bool decodes;
};

TEST(PostingBlockHead, WrittenHeadsReadBackAndShortBlocksAreRefused) {
  const Head_Case cases[] = {
      {"first block, even count", {true, 4340, 0}, 0, true},
      {"first block, odd count", {true, 3, 0}, 0, true},
      {"linked block", {false, 4260, 123456}, 0, true},
      {"linked block, no nybbles", {false, 0, 7}, 0, true},
      {"longer than its nybbles", {false, 10, 9}, 4, true},
      {"first block one byte short", {true, 5, 0}, -1, false},
      {"linked block one byte short", {false, 6, 9}, -1, false},
  };
  for (const Head_Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> bytes(kPostingBlockLength, 0);
    Encode_Posting_Head_Word(bytes.data(), c.head.first, c.head.nybbles);
    if (!c.head.first) Set_Older_Block(bytes.data(), c.head.older);
    const int length = Posting_Block_Size(c.head.first, c.head.nybbles) + c.length_change;
    Posting_Block_Head read;
    ASSERT_EQ(Decode_Posting_Block_Head(bytes.data(), length, read), c.decodes);
    EXPECT_EQ(read.first, c.head.first);
    EXPECT_EQ(read.nybbles, c.head.nybbles);
    if (c.decodes) {
      EXPECT_EQ(read.older, c.head.older);
    }
    EXPECT_EQ(read.Data_Offset(), c.head.first ? 2 : 6);
  }
}

TEST(PostingBlockHead, BlocksTooShortForAHeadAreRefused) {
  const std::uint8_t linked_no_nybbles[2] = {0x00, 0x00};  // a linked block needs six bytes
  const std::uint8_t first_no_nybbles[2] = {0x00, 0x80};
  Posting_Block_Head head;
  EXPECT_FALSE(Decode_Posting_Block_Head(linked_no_nybbles, 0, head));
  EXPECT_FALSE(Decode_Posting_Block_Head(linked_no_nybbles, 1, head));
  EXPECT_FALSE(Decode_Posting_Block_Head(linked_no_nybbles, 2, head));
  EXPECT_TRUE(Decode_Posting_Block_Head(first_no_nybbles, 2, head));
  EXPECT_TRUE(head.first);
  EXPECT_EQ(head.nybbles, 0);
}

TEST(PostingBlockHead, ARewrittenHeadClearsTheHalfByteAfterAnOddCount) {
  std::vector<std::uint8_t> bytes(16, 0xFF);
  Encode_Rewritten_Head_Word(bytes.data(), false, 5);
  EXPECT_EQ(bytes[6 + 2], 0x0F);  // nybble 5 kept, the stale sixth cleared
  EXPECT_EQ(bytes[6 + 3], 0xFF);
  EXPECT_EQ(bytes[0] | bytes[1] << 8, 5);
}

// Every value at every alignment, written by the writer and read back by the
// find's strict reader, the rebuild's and checker's reader and the removal's
// stop-mark reader.
TEST(PostingNumbers, WrittenNumbersReadBackTheSameThroughEveryReader) {
  const std::uint32_t values[] = {0, 1, 7, 8, 63, 64, 4095, 32767, 65535, 1u << 24, (1u << 30) - 1,
                                  1u << 30, std::numeric_limits<std::uint32_t>::max()};
  for (int lead = 0; lead < 2; ++lead) {
    std::uint8_t nybbles[64] = {};
    int end = lead;
    for (int i = 0; i < lead; ++i) Put_Nybble(nybbles, i + 1, 8);  // a one-digit zero before the run
    for (const std::uint32_t v : values) end = Write_Posting_Number(nybbles, end, v);
    std::int32_t strict = end, through = end, scan = end;
    for (auto v = std::rbegin(values); v != std::rend(values); ++v) {
      SCOPED_TRACE(std::to_string(*v) + " after " + std::to_string(lead));
      std::uint32_t got = 0;
      ASSERT_TRUE(Read_Posting_Number(nybbles, strict, got));
      EXPECT_EQ(got, *v);
      ASSERT_TRUE(Read_Posting_Number_Through(nybbles, through, got));
      EXPECT_EQ(got, *v);
      EXPECT_EQ(Number_Before(nybbles, scan), *v);
      EXPECT_EQ(strict, through);
      EXPECT_EQ(strict, scan);
    }
    EXPECT_EQ(strict, lead);
  }
}

TEST(PostingNumbers, StoredNybblesReadAsTheLayoutSays) {
  // 43 = octal 53 from position 4 down: position 4 (the high half of byte 2)
  // holds the low digit 3, position 3 (its low half) the digit 5 with the
  // mark; position 5 (the low half of byte 3, 0xF) is a one-digit 7.
  const std::uint8_t bytes[] = {0x00, 0x3D, 0x7F};
  std::int32_t position = 4;
  std::uint32_t value = 0;
  ASSERT_TRUE(Read_Posting_Number_Through(bytes, position, value));
  EXPECT_EQ(value, 43u);
  EXPECT_EQ(position, 2);
  position = 5;
  ASSERT_TRUE(Read_Posting_Number(bytes, position, value));
  EXPECT_EQ(value, 7u);
  EXPECT_EQ(position, 4);
  std::uint8_t written[3] = {0x00, 0x00, 0x70};
  EXPECT_EQ(Write_Posting_Number(written, 2, 43), 4);
  EXPECT_EQ(written[1], 0x3D);
  EXPECT_EQ(written[2], 0x70);
}

TEST(PostingNumbers, ANumberWithoutItsFirstDigitIsDamageToTheStrictReaderOnly) {
  // Twelve digits, none marked: more than a number holds.
  std::uint8_t nybbles[8] = {};
  for (int p = 1; p <= 12; ++p) Put_Nybble(nybbles, p, 1);
  std::int32_t position = 12;
  std::uint32_t value = 0;
  EXPECT_FALSE(Read_Posting_Number(nybbles, position, value));
  EXPECT_EQ(position, 12 - kMostPostingDigits);
  position = 12;
  EXPECT_FALSE(Read_Posting_Number_Through(nybbles, position, value));
  EXPECT_EQ(position, 0);
  EXPECT_EQ(value, 011111111111u & 0xFFFFFFFFu);
  position = 12;
  Number_Before(nybbles, position);  // runs to the block's first nybble
  EXPECT_EQ(position, 0);
}

TEST(PostingNumbers, APackedReferenceIsTheWrittenNumbersInOrder) {
  const PackedReference packed = Pack_Reference(5, 70000, 1234567);
  std::uint8_t written[16] = {};
  int end = Write_Posting_Number(written, 0, 5);
  end = Write_Posting_Number(written, end, 70000);
  end = Write_Posting_Number(written, end, 1234567);
  ASSERT_EQ(packed.count, end);
  for (int p = 1; p <= end; ++p) EXPECT_EQ(Get_Nybble(packed.bytes, p), Get_Nybble(written, p)) << p;
  // Longer than a reference may be: cut at its most nybbles.
  EXPECT_EQ(Pack_Reference(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu).count, kMaxReferenceNybbles);
}

// A block's nybbles for references given newest first, written forwards as
// the writer does: (document difference, word, paragraph), the newest
// document absolute last.
struct Reference {
  std::int32_t document;
  std::uint16_t paragraph;
  std::uint16_t word;
  bool operator==(const Reference&) const = default;
};
int Write_References(std::uint8_t* nybbles, const std::vector<Reference>& newest_first) {
  int end = 0;
  for (std::size_t i = newest_first.size(); i-- > 0;) {
    const Reference& r = newest_first[i];
    if (i + 1 < newest_first.size())
      end = Write_Posting_Number(nybbles, end, static_cast<std::uint32_t>(r.document - newest_first[i + 1].document));
    end = Write_Posting_Number(nybbles, end, r.word);
    end = Write_Posting_Number(nybbles, end, r.paragraph);
  }
  return Write_Posting_Number(nybbles, end, static_cast<std::uint32_t>(newest_first.front().document));
}

TEST(PostingBlockDecode, ReferencesComeBackNewestFirst) {
  const std::vector<Reference> refs = {{900, 3, 65535}, {900, 1, 2}, {17, 65535, 0}, {1, 0, 1}};
  std::uint8_t nybbles[128] = {};
  const int count = Write_References(nybbles, refs);
  Reference out[64];
  const Posting_Block_Decoding got = Decode_Posting_References(nybbles, count, -1, 900, out);
  EXPECT_EQ(got.damage, Posting_Block_Decoding::Damage::kNone);
  ASSERT_EQ(got.references, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], refs[static_cast<std::size_t>(i)]) << i;
  EXPECT_EQ(got.previous, 1);
}

TEST(PostingBlockDecode, DamageEndsTheBlockAfterTheReferencesBeforeIt) {
  struct Damage_Case {
    const char* name;
    std::int32_t most_document;
    std::uint32_t paragraph;  // of the second reference
    bool cut_short;           // the block's oldest number loses its first digit
    Posting_Block_Decoding::Damage damage;
    std::int32_t references;
  };
  const Damage_Case cases[] = {
      {"document beyond the catalogue", 40, 2, false, Posting_Block_Decoding::Damage::kDocument, 0},
      {"paragraph beyond 65,535", 50, 65536, false, Posting_Block_Decoding::Damage::kDocument, 1},
      {"number cut at the block's start", 50, 2, true, Posting_Block_Decoding::Damage::kNumber, 1},
  };
  for (const Damage_Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint8_t nybbles[64] = {};
    // Forwards: word 9, paragraph p of document 10; difference 40, word 1, paragraph 1; document 50.
    int end = Write_Posting_Number(nybbles, 0, 9);
    end = Write_Posting_Number(nybbles, end, c.paragraph);
    end = Write_Posting_Number(nybbles, end, 40);
    end = Write_Posting_Number(nybbles, end, 1);
    end = Write_Posting_Number(nybbles, end, 1);
    end = Write_Posting_Number(nybbles, end, 50);
    if (c.cut_short) Put_Nybble(nybbles, 1, 1);  // the word 9 (digits 9, 1) loses its mark
    Reference out[16];
    const Posting_Block_Decoding got = Decode_Posting_References(nybbles, end, -1, c.most_document, out);
    EXPECT_EQ(got.damage, c.damage);
    EXPECT_EQ(got.references, c.references);
  }
}

TEST(PostingBlockDecode, DocumentsCarryOverFromTheNewerBlock) {
  std::uint8_t nybbles[32] = {};
  // An older block's references: its newest number is the difference from the newer block's oldest.
  int end = Write_Posting_Number(nybbles, 0, 4);
  end = Write_Posting_Number(nybbles, end, 2);
  end = Write_Posting_Number(nybbles, end, 5);  // difference from document 12
  Reference out[8];
  const Posting_Block_Decoding got = Decode_Posting_References(nybbles, end, 12, 100, out);
  ASSERT_EQ(got.references, 1);
  EXPECT_EQ(out[0], (Reference{7, 2, 4}));
  // A difference below document 1 is damage, not a wrapped number.
  EXPECT_EQ(Decode_Posting_References(nybbles, end, 5, 100, out).damage, Posting_Block_Decoding::Damage::kDocument);
}

// The removal's document reader takes the window path from position 15 on:
// over a long block of every width it agrees with the strict reader.
TEST(PostingDocumentScan, DocumentsOfALongBlockAgreeWithTheFindsDecoder) {
  std::mt19937 random(73);
  std::vector<Reference> refs;
  std::int32_t document = 5'000'000;
  while (refs.size() < 300) {
    // 300 steps of at most 2^14 stay above document 1.
    const std::uint32_t widths[] = {1, 7, 64, 4096, 1u << 14};
    document -= static_cast<std::int32_t>(random() % widths[random() % 5]);
    refs.push_back({document, static_cast<std::uint16_t>(random()), static_cast<std::uint16_t>(random() % 300)});
  }
  std::vector<std::uint8_t> nybbles(4096, 0);
  const int count = Write_References(nybbles.data(), refs);
  std::vector<Reference> decoded(static_cast<std::size_t>(count / 3));
  const Posting_Block_Decoding got = Decode_Posting_References(nybbles.data(), count, -1, 5'000'000, decoded.data());
  ASSERT_EQ(got.references, 300);
  Posting_Document_Reader reader(nybbles.data());
  std::int32_t position = count;
  std::uint32_t previous = 0;
  for (std::size_t i = 0; i < refs.size(); ++i) {
    const std::uint32_t field = reader.Document_Before(position);
    previous = i == 0 ? field : previous - field;
    ASSERT_EQ(previous, static_cast<std::uint32_t>(decoded[i].document)) << i;
  }
  EXPECT_EQ(position, 0);
}

TEST(PostingNybbles, CutsKeepEveryNybbleAroundThemAtBothAlignments) {
  std::vector<std::uint8_t> original(40);
  for (std::size_t i = 0; i < original.size(); ++i) original[i] = static_cast<std::uint8_t>(i * 37 + 11);
  const int count = 2 * static_cast<int>(original.size()) - 1;
  for (const auto& [from, to] : {std::pair{0, 3}, {1, 3}, {2, 4}, {3, 40}, {4, 61}, {10, count}}) {
    SCOPED_TRACE(std::to_string(from) + ".." + std::to_string(to));
    std::vector<std::uint8_t> bytes = original;
    const int left = Cut_Nybbles(bytes.data(), count, from, to);
    ASSERT_EQ(left, count - (to - from));
    for (int p = 1; p <= left; ++p)
      ASSERT_EQ(Get_Nybble(bytes.data(), p), Get_Nybble(original.data(), p <= from ? p : p + (to - from))) << p;
  }
  // Copies into a block end where they started, the rest of its bytes kept.
  for (const int after : {0, 1, 6, 7}) {
    std::vector<std::uint8_t> to(24, 0xAA);
    Copy_Nybbles(to.data(), after, original.data(), 9);
    for (int p = 1; p <= 9; ++p) EXPECT_EQ(Get_Nybble(to.data(), after + p), Get_Nybble(original.data(), p));
    EXPECT_EQ(Get_Nybble(to.data(), after + 10), 0x0A);
    if (after > 0) {
      EXPECT_EQ(Get_Nybble(to.data(), after), 0x0A);
    }
  }
}

TEST(PostingChainWalk, TheWalkEndsAtTheFirstBlockAndRefusesLoopsAndBrokenLinks) {
  // Blocks by number: their heads. 9 -> 4 -> 2 (first); 7 -> 3 -> 7 loops; 6 -> 0 breaks.
  std::vector<Posting_Block_Head> heads(12);
  heads[9] = {false, 3, 4};
  heads[4] = {false, 3, 2};
  heads[2] = {true, 3, 0};
  heads[7] = {false, 3, 3};
  heads[3] = {false, 3, 7};
  heads[6] = {false, 3, 0};
  const auto walk_from = [&heads](std::int32_t newest, bool bounded) {
    std::string path;
    Posting_Chain_Walk walk(newest);
    for (;;) {
      const std::int32_t block = walk.Block();
      if (!(bounded ? walk.Enter_Within(static_cast<std::int64_t>(heads.size())) : walk.Enter()))
        return path + "refused " + std::to_string(block);
      path += std::to_string(block) + " ";
      if (!walk.Step(heads[static_cast<std::size_t>(block)])) return path + "end";
    }
  };
  for (const bool bounded : {false, true}) {
    SCOPED_TRACE(bounded ? "bounded by the block count" : "remembering the blocks");
    EXPECT_EQ(walk_from(9, bounded), "9 4 2 end");
    EXPECT_EQ(walk_from(6, bounded), "6 refused 0");
    EXPECT_EQ(walk_from(-3, bounded), "refused -3");
  }
  EXPECT_EQ(walk_from(7, false), "7 3 refused 7");
  // Bounded by the count, a loop ends once it has taken more steps than the index has blocks.
  const std::string looped = walk_from(7, true);
  EXPECT_EQ(looped.substr(looped.size() - 9), "refused 7");
  EXPECT_EQ(std::count(looped.begin(), looped.end(), ' '), 12 + 1);
  // A block outside the index is refused at once when the count is known.
  heads[5] = {false, 3, 40};
  EXPECT_EQ(walk_from(5, true), "5 refused 40");
}

TEST(PostingChainWalk, TheLoopGuardRemembersLongChains) {
  Chain_Loop_Guard seen;
  for (std::int32_t block = 1; block <= 1000; ++block) ASSERT_TRUE(seen.Insert(block));
  EXPECT_FALSE(seen.Insert(3));
  EXPECT_FALSE(seen.Insert(999));
  EXPECT_TRUE(seen.Insert(1001));
}

}  // namespace
}  // namespace brev::engine
