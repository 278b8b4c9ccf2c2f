/*
 * Exercises term vectors from the bit level up: the four bits that stand for a record, walking and
 * combining vectors, the two compressed forms, reading stored parts back, and decoding several
 * vectors at once. The fixtures come from seeded generators, so a failing case can be run again.
 * The splay reader and the batch decoder are each held against a plainer way to the same answer, a
 * bit-by-bit reader and one-at-a-time decoding. Damaged input is tested as closely as good input,
 * because the exact error codes are part of what callers see. The batch test changes helper and
 * cache settings that outlive it and puts them back at its end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "brantel32/brantel32.h"
#include "fake_records.h"
#include "helper_threads.h"
#include "vector_cache.h"
#include "vectors.h"

using namespace brev::indexlib;

namespace {

TermVector zeros() {
  TermVector v;
  v.fill(0);
  return v;
}

// The walk starts after record 0 and takes a result of 0 as the end, so record 0 can never be in
// the list. Members above `highest` end the walk and are not collected.
std::vector<int32_t> members(const TermVector& v, int32_t highest) {
  std::vector<int32_t> out;
  for (int32_t r = vector_next(v, 0); r != 0 && r <= highest; r = vector_next(v, r)) out.push_back(r);
  return out;
}

std::string last_error() {
  char text[1000];
  GetError(text, sizeof text);
  return text;
}

}  // namespace

// The positions come from b = record / 457 and i = record % 58,039. Record 58,039 gives b = 127
// and i = 0, so its block bit stands 127 above that of block 0. Its sum b + i and distance |b - i|
// are both 127, which puts both check bits 127 below those of record 0.
TEST(TermVector, BitPositionsFollowTheFourBitRule) {
  // Records 0 and 58,039 share the in-block bit but not the block or check bits.
  const MemberBits zero = member_bits(0), wrap = member_bits(58039);
  EXPECT_EQ(zero.in_block, 0);
  EXPECT_EQ(wrap.in_block, 0);
  EXPECT_EQ(zero.block, 58039);
  EXPECT_EQ(wrap.block, 58039 + 127);
  EXPECT_EQ(zero.first_check, 7615);
  EXPECT_EQ(zero.second_check, 4431);
  EXPECT_EQ(wrap.first_check, 7615 - 127);
  EXPECT_EQ(wrap.second_check, 4431 - 127);
  // Record 1000: b = 2, i = 1000.
  const MemberBits m = member_bits(1000);
  // The first check bit counts down by b + i = 1,002, the second by |b - i| = 998; neither has
  // reached the point where check positions wrap round.
  EXPECT_EQ(m.first_check, 7615 - 1002);
  EXPECT_EQ(m.second_check, 4431 - 998);
}

TEST(TermVector, MemberEdges) {
  TermVector v = zeros();
  vector_set_member(v, 0);
  // vector_next looks from the record after its argument, and 0 is also its answer for "no more
  // members", so record 0 can be entered but not walked to.
  EXPECT_EQ(vector_next(v, 0), 0) << "record 0 is never found";

  v = zeros();
  vector_set_member(v, 58039);
  EXPECT_EQ(vector_next(v, 0), 58039);
  // Both records use in-block bit 0, but only the block bit of block 127 is set, so the lookup for
  // record 0 fails there.
  EXPECT_FALSE(vector_is_member(v, 0));

  v = zeros();
  vector_set_member(v, 1);
  EXPECT_EQ(vector_next(v, 0), 1);
  EXPECT_EQ(vector_next(v, 1), 0);

  v = zeros();
  // The block bits run from 58,039 up to 66,784, which leaves 8,745 blocks of 457 records: the
  // last record that fits is 8,745 x 457 - 1 = 3,996,464.
  vector_set_member(v, kHighestEnterable);
  EXPECT_EQ(vector_next(v, 0), kHighestEnterable);
  EXPECT_EQ(vector_count(v, kHighestEnterable), 1);

  v = zeros();
  vector_set_member(v, kHighestEnterable + 1);
  // Comparing the whole vector also shows that no part of the four bits was written: the block is
  // checked before the first bit is set.
  EXPECT_EQ(v, zeros()) << "beyond the last block nothing is entered";
  // A start beyond the last block must give 0 without testing a block bit, since that position
  // lies outside the used bits.
  EXPECT_EQ(vector_next(v, kHighestEnterable + 5000), 0);
}

// With every bit set each check passes, so the walk must give each record once. Records 1 to 3,000
// reach into block 6 (3,000 / 457), so the step from one block to the next is covered too.
TEST(TermVector, AllOnesHoldsEveryRecordInOrder) {
  TermVector v;
  v.fill(0xFF);
  const auto all = members(v, 3000);
  ASSERT_EQ(all.size(), 3000u);
  for (int32_t k = 0; k < 3000; ++k) ASSERT_EQ(all[size_t(k)], k + 1);
  EXPECT_EQ(vector_count(v, 3000), 3000);
}

// Bits of different records can together make up the four bits of a record that was never entered.
// The walk may therefore find more than was entered, and the test asks only that nothing entered
// is missing. Each record found must also pass vector_is_member, which tests single bits where the
// walk tests 64 at a time.
TEST(TermVector, EnteredRecordsAreAlwaysFoundAndWalkedInOrder) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int32_t> pick(1, kHighestEnterable);
  TermVector v = zeros();
  std::vector<int32_t> entered;
  for (int k = 0; k < 400; ++k) {
    entered.push_back(pick(rng));
    vector_set_member(v, entered.back());
  }
  const auto found = members(v, kHighestEnterable);
  EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
  EXPECT_EQ(std::adjacent_find(found.begin(), found.end()), found.end());
  for (int32_t r : entered) EXPECT_TRUE(std::binary_search(found.begin(), found.end(), r)) << r;
  for (int32_t r : found) EXPECT_TRUE(vector_is_member(v, r)) << r;
}

TEST(TermVector, SetOperationsRebuildFromMembers) {
  TermVector a = zeros(), b = zeros(), scratch = zeros(), out = zeros();
  for (int32_t r : {5, 9, 700, 90000}) vector_set_member(a, r);
  for (int32_t r : {9, 12, 90000}) vector_set_member(b, r);

  TermVector both = a;
  EXPECT_TRUE(vector_and_bytes(both.data(), b.data(), kVectorBytes));
  EXPECT_EQ(members(both, 100000), (std::vector<int32_t>{9, 90000}));

  // The limit is inclusive and applies to the source's members: 90,000 lies above 1,000 and is not
  // entered in the target.
  vector_add_members(a, out, 1000);
  EXPECT_EQ(members(out, 100000), (std::vector<int32_t>{5, 9, 700}));

  // The union enters the members of both vectors afresh in scratch and copies that back. Joining
  // the bytes directly could let bits from a and b combine into a record that is in neither.
  TermVector u = a;
  vector_or(u, b, scratch, 1000);  // members above the highest record are dropped
  EXPECT_EQ(members(u, 100000), (std::vector<int32_t>{5, 9, 12, 700}));

  TermVector none = zeros();
  EXPECT_FALSE(vector_and_bytes(none.data(), a.data(), kVectorBytes));
}

// The AND over a length that is no multiple of eight: every byte, and
// whether any bit is left, also when the only one is in the last byte.
TEST(TermVector, AndOfBytesCoversEveryLength) {
  // The lengths fall on both sides of the eight-byte step: 7 uses only the byte loop, 8 only the
  // word loop, 17 leaves one byte over and 9,143 leaves seven.
  for (int length : {0, 1, 7, 8, 9, 17, 9143, kVectorBytes}) {
    // One byte more than the length is allocated. An AND that ran on would turn the target's 0xF0
    // into 0x30 (0xF0 & 0x3C), which the comparison below would show.
    std::vector<uint8_t> target(size_t(length) + 1, 0xF0), source(size_t(length) + 1, 0x3C);
    if (length > 0) target[size_t(length - 1)] = 0x01, source[size_t(length - 1)] = 0x01;
    // Neither 0x03 nor 0x0F shares a bit with 0xF0, so every byte before the last becomes zero and
    // the result hangs on the last byte's 0x01 alone.
    for (int n = 0; n + 1 < length; ++n) source[size_t(n)] = uint8_t(n % 2 ? 0x0F : 0x03);
    std::vector<uint8_t> expected = target;
    for (int n = 0; n < length; ++n) expected[size_t(n)] &= source[size_t(n)];
    EXPECT_EQ(vector_and_bytes(target.data(), source.data(), length), length > 0) << length;
    EXPECT_EQ(target, expected) << length << ": the byte past the length is left alone";
    if (length > 0) {
      std::fill(source.begin(), source.end(), 0);
      EXPECT_FALSE(vector_and_bytes(target.data(), source.data(), length)) << length;
    }
  }
}

// --- compressed forms ------------------------------------------------------------

namespace {

// Seven records set at most three bits each below the block bits, so at most 21 of the first 50
// byte pairs are touched. At least 29 stay zero, enough for compress_vector to choose zero runs.
TermVector sparse_vector() {
  TermVector v = zeros();
  for (int32_t r : {1, 2, 3, 457, 5000, 100000, 2000000}) vector_set_member(v, r);
  return v;
}

// The density is the share of bytes that are drawn at all; a drawn byte can still come out as 0.
// The same seed gives the same vector on every run.
TermVector noisy_vector(unsigned seed, int density_percent) {
  std::mt19937 rng(seed);
  TermVector v = zeros();
  for (auto& byte : v)
    if (int(rng() % 100) < density_percent) byte = uint8_t(rng() % 256);
  return v;
}

}  // namespace

TEST(VectorCodec, BothFormsRoundTrip) {
  const std::vector<TermVector> cases = {zeros(), sparse_vector(), noisy_vector(1, 20), noisy_vector(2, 90)};
  for (const TermVector& v : cases) {
    for (const auto& packed : {compress_zero_runs(v.data(), kVectorBytes), compress_splay(v.data(), kVectorBytes)}) {
      TermVector out;
      // The buffer starts with 0xAA so that a reader which skipped over a zero run instead of
      // writing it would leave a visible difference.
      out.fill(0xAA);
      ASSERT_EQ(expand_vector(packed.data(), out.data(), int(packed.size()), kVectorBytes), 0) << int(packed[0]);
      EXPECT_EQ(out, v) << "form " << int(packed[0]);
    }
  }
}

namespace {

// The splay code read as plainly as it is written: the writer's tree with its
// parent links, walked one bit at a time and updated from the leaf upwards.
// The library's reader must give exactly its answers, damaged data included.
int reference_expand_splay(const uint8_t* in, uint8_t* out, int in_len, int out_len) {
  constexpr int kLeaves = 257, kEnd = 256;
  // Inner node n starts with children 2n and 2n + 1, and nodes 257 to 513 are the leaves. The left
  // child of root 0 is thus 0 itself: on a fresh tree a 0 bit stays at the root, and only a 1 bit
  // leads into the tree.
  int16_t up[2 * kLeaves], child[2][kLeaves];
  for (int n = 0; n < 2 * kLeaves; ++n) up[n] = int16_t(n / 2);
  for (int n = 0; n < kLeaves; ++n) child[0][n] = int16_t(2 * n), child[1][n] = int16_t(2 * n + 1);
  int o = 0;
  bool run_follows = false;
  // Reading starts at bit 8, past the coding byte, and takes the highest bit of each byte first.
  for (int bit = 8;;) {
    int node = 0;
    do {
      // The check comes before every bit, as damaged data can keep the walk among inner nodes
      // until the input runs out.
      if (bit / 8 >= in_len) return -3;
      node = child[(in[bit / 8] >> (7 - bit % 8)) & 1][node];
      ++bit;
    } while (node < kLeaves);
    const int symbol = node - kLeaves;
    // Each round lifts node a into the place of its parent's sibling b and hangs b where a was. On
    // a fresh tree symbol 0 is leaf 257 below 128 and 64: it trades places with 129 and comes to
    // hang directly under 64. Carried on to the root, this shortens its code from nine bits to
    // five.
    for (int a = node;;) {
      const int c = up[a];
      if (c == 0) break;
      const int d = up[c];
      const int c_side = child[0][d] != c;
      const int b = child[c_side ^ 1][d];
      child[c_side ^ 1][d] = int16_t(a);
      child[child[0][c] != a][c] = int16_t(b);
      up[a] = int16_t(d);
      up[b] = int16_t(c);
      // The climb must end at the root. When a path has an even number of steps, as the ten of
      // symbol 255 on a fresh tree, the last round moves the root's own slot, and node 0 then has
      // a parent link that would lead round in a circle.
      if ((a = d) == 0) break;
    }
    // A symbol after a 0 is the length of a zero run; else 0 announces one,
    // 256 ends the data and the rest stand for themselves.
    const bool is_run = std::exchange(run_follows, false);
    if (!is_run && symbol == kEnd) break;
    if (!is_run && symbol == 0) {
      run_follows = true;
      continue;
    }
    // The writer stores runs of 1 to 255. Damaged data can also give a run of 0, which writes
    // nothing, or of 256, which in this place is a length and not the end mark.
    const int count = is_run ? symbol : 1;
    if (o + count > out_len) return -1;
    std::memset(out + o, is_run ? 0 : symbol, size_t(count));
    o += count;
  }
  // The end mark alone is not success: the output must also be filled exactly.
  return o == out_len ? 0 : -2;
}

}  // namespace

// Vectors of every density and of skewed byte values (long codes, deep
// trees), written by the writer, then read whole, with bits flipped, cut
// short and all zero.
TEST(VectorCodec, SplayReaderAnswersAsTheWritersTreeReadsIt) {
  std::mt19937 rng(5);
  int compared = 0, failed = 0;
  for (int round = 0; round < 1200; ++round) {
    TermVector v = zeros();
    const int per_mille = int(rng() % 1001);
    for (auto& byte : v) {
      if (int(rng() % 1000) >= per_mille) continue;
      // The value pattern follows round % 4 and the damage round % 5, so every pairing of the two
      // comes up once in 20 rounds, 60 times in all.
      switch (round % 4) {
        case 0: byte = uint8_t(rng()); break;
        case 1: byte = uint8_t(1u << (rng() % 8)); break;
        case 2: byte = rng() % 50 == 0 ? uint8_t(rng()) : 0xFF; break;
        default: byte = uint8_t(rng() % 3 + 1); break;
      }
    }
    std::vector<uint8_t> stored = compress_splay(v.data(), kVectorBytes);
    switch (round % 5) {
      case 1:
        // Byte 0 is left out so that the data still go to the splay reader. The stored form has at
        // least two bytes, because the end mark is always written, so the remainder is never taken
        // by zero.
        for (int k = 0; k < 3; ++k) stored[1 + rng() % (stored.size() - 1)] ^= uint8_t(1u << (rng() % 8));
        break;
      // The new size lies between 1 and the old one: sometimes only the coding byte is left, and
      // sometimes nothing is cut.
      case 2: stored.resize(1 + rng() % stored.size()); break;
      // On a fresh tree zero bits never leave the root, so the 0x00 filling ends in -3. The 0xFF
      // filling does reach leaves and keeps changing the tree.
      case 3: std::fill(stored.begin() + 1, stored.end(), round % 2 ? 0x00 : 0xFF); break;
      default: break;
    }
    TermVector expected = zeros(), out = zeros();
    const int want = reference_expand_splay(stored.data(), expected.data(), int(stored.size()), kVectorBytes);
    ASSERT_EQ(expand_vector(stored.data(), out.data(), int(stored.size()), kVectorBytes), want) << "round " << round;
    // The result code must agree in every round, but the bytes are compared only on success; what
    // a failed read leaves in the buffer is not promised.
    if (want == 0) {
      EXPECT_EQ(out, expected) << "round " << round;
    }
    if (want == 0 && round % 5 == 0) {
      EXPECT_EQ(out, v) << "round " << round;
    }
    ++compared;
    failed += want != 0;
  }
  EXPECT_GT(failed, 100) << "damaged data among the cases";
  EXPECT_LT(failed, compared - 100) << "good data among the cases";
}

TEST(VectorCodec, WriterPicksTheFormByLeadingZeroPairs) {
  EXPECT_EQ(compress_vector(sparse_vector())[0], 0);
  TermVector dense = noisy_vector(3, 100);
  EXPECT_EQ(compress_vector(dense)[0], 1);
  // Exactly 25 of the first 50 pairs zero is not more than a quarter.
  TermVector edge;
  edge.fill(1);
  // Pairs 0 to 24 are bytes 0 to 49. The writer needs more than 100 / 4 = 25 zero pairs for zero
  // runs, so 25 still gives the splay form, and clearing bytes 50 and 51 makes the 26th.
  for (int pair = 0; pair < 25; ++pair) edge[size_t(2 * pair)] = edge[size_t(2 * pair + 1)] = 0;
  EXPECT_EQ(compress_vector(edge)[0], 1);
  edge[50] = edge[51] = 0;
  EXPECT_EQ(compress_vector(edge)[0], 0);
}

TEST(VectorCodec, TruncatedAndOversizedDataAreErrorsNotOverruns) {
  TermVector out;
  const TermVector v = noisy_vector(4, 30);
  const auto splay = compress_splay(v.data(), kVectorBytes);
  const auto runs = compress_zero_runs(v.data(), kVectorBytes);
  // The splay form carries an end mark, so a cut shows as running out of bits (-3). Zero runs have
  // none: their cut data simply fill too little of the vector (-2), unless the cut parts a zero
  // from its count.
  EXPECT_EQ(expand_vector(splay.data(), out.data(), int(splay.size()) / 2, kVectorBytes), -3);
  EXPECT_EQ(expand_vector(splay.data(), out.data(), int(splay.size()), kVectorBytes - 1), -1);
  EXPECT_EQ(expand_vector(runs.data(), out.data(), int(runs.size()) / 2, kVectorBytes), -2);
  EXPECT_EQ(expand_vector(runs.data(), out.data(), int(runs.size()), kVectorBytes - 10), -1);

  // Zero runs of 255 that stop short of 9,144 bytes.
  std::vector<uint8_t> zero_runs{0};
  // 35 runs of 255 make 8,925 zeros, 219 short of the vector, which the last pair added below
  // supplies.
  for (int k = 0; k < 35; ++k) zero_runs.insert(zero_runs.end(), {0, 255});
  EXPECT_EQ(expand_vector(zero_runs.data(), out.data(), int(zero_runs.size()), kVectorBytes), -2);
  zero_runs.insert(zero_runs.end(), {0, 219});  // 36 x 255 - 36 = 9,144
  EXPECT_EQ(expand_vector(zero_runs.data(), out.data(), int(zero_runs.size()), kVectorBytes), 0);
  EXPECT_EQ(out, zeros());

  const uint8_t unknown_form[] = {7, 1, 2};
  EXPECT_EQ(expand_vector(unknown_form, out.data(), 3, kVectorBytes), -2);
  // The 5 is a literal, and the 0 after it lacks its count. That is reported as -3, before the
  // short output could be reported as -2.
  const uint8_t dangling_zero[] = {0, 5, 0};
  EXPECT_EQ(expand_vector(dangling_zero, out.data(), 3, kVectorBytes), -3);
}

// --- reading stored vectors ---------------------------------------------------------

class MatrixRead : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_records::reset();
    fake_records::define("MATR", 5);
    matr_ = fake_records::block("MATR");
  }
  void store(const std::vector<MatrixRecord>& parts) {
    for (const auto& rec : parts) fake_records::put("MATR", std::string(reinterpret_cast<const char*>(&rec), sizeof rec));
  }
  FileControlBlock matr_;
};

TEST_F(MatrixRead, CompressedVectorReadsOnlyItsParts) {
  const TermVector v = noisy_vector(5, 12);
  const auto parts = matrix_records_for(42, v);
  ASSERT_EQ(parts.size(), 3u) << "fixture should take three parts";
  // Only the last part carries a length; zero in the parts before it tells the reader to go on.
  EXPECT_EQ(parts[0].matr_len[0] | parts[0].matr_len[1], 0);
  store(parts);
  TermVector out;
  const int before = fake_records::reads();
  EXPECT_EQ(read_term_vector(out, matr_, 42, 0), 3);
  // The reader stops at the part that carries the length, so a three-part vector costs three reads
  // and not nine.
  EXPECT_EQ(fake_records::reads() - before, 3);
  EXPECT_EQ(out, v);
}

TEST_F(MatrixRead, RawVectorIsCopiedUnchanged) {
  const TermVector v = noisy_vector(6, 100);
  const auto parts = matrix_records_for(6283, v);
  ASSERT_EQ(parts.size(), 9u) << "incompressible data is stored raw";
  EXPECT_EQ((parts[8].matr_len[0] << 8) | parts[8].matr_len[1], kVectorBytes);
  store(parts);
  TermVector out;
  EXPECT_EQ(read_term_vector(out, matr_, 6283, 0), 9);
  EXPECT_EQ(out, v);

  // Nine parts without any stored length also read as raw.
  auto unmarked = parts;
  unmarked[8].matr_len[0] = unmarked[8].matr_len[1] = 0;
  store(unmarked);
  // With no length found the part count stays at its starting value of one more than the maximum,
  // 10, which still counts as raw.
  EXPECT_EQ(read_term_vector(out, matr_, 6283, 0), 10);
  EXPECT_EQ(out, v);
}

TEST_F(MatrixRead, MissingPartIsAReadError) {
  store(matrix_records_for(12, sparse_vector()));
  TermVector out;
  EXPECT_EQ(read_term_vector(out, matr_, 13, 0), -1);
  // The number at the end is the vector and the part run together: vector 13, part 1.
  EXPECT_EQ(last_error(), "I/O read error 4. Vector 131.");
}

TEST_F(MatrixRead, StoredLengthOutsideItsPartIsAFailedRead) {
  const TermVector v = noisy_vector(5, 12);
  struct Case { int part; int length; };
  // A stored length is a running total that must end inside its own part, and a part holds 1,016
  // bytes. 1,017 is one too many for part 1, while 1,000 and 1,016 in part 2 add nothing to the
  // 1,016 bytes already read. In part 3, 9,000 would need 6,968 bytes more.
  for (Case c : {Case{0, 60000}, Case{0, 1017}, Case{1, 1000}, Case{1, 1016}, Case{2, 9000}}) {
    auto parts = matrix_records_for(42, v);
    // The true length is cleared first, so that the wrong one is the only length in the set.
    parts.back().matr_len[0] = parts.back().matr_len[1] = 0;
    parts[size_t(c.part)].matr_len[0] = uint8_t(c.length >> 8);
    parts[size_t(c.part)].matr_len[1] = uint8_t(c.length);
    store(parts);
    TermVector out;
    EXPECT_EQ(read_term_vector(out, matr_, 42, 0), -1) << "length " << c.length << " in part " << c.part + 1;
  }
}

TEST_F(MatrixRead, CorruptCompressedDataIsADecompressionFailure) {
  auto parts = matrix_records_for(7, sparse_vector());
  parts[0].data[0] = 9;  // no such form
  store(parts);
  TermVector out;
  // Reading the parts succeeded, so the answer is -2, which keeps failed decoding apart from the
  // -1 of a failed read.
  EXPECT_EQ(read_term_vector(out, matr_, 7, 0), -2);
}

// --- decoding a word's vectors at once ----------------------------------------------

namespace {

StoredVector stored_from(const std::vector<uint8_t>& bytes) {
  StoredVector s;
  s.length = int(bytes.size());
  // The division rounds up: 3,000 bytes take three parts of 1,016. The count must stay below the
  // maximum, or the vector would be taken for a raw one.
  s.parts = (s.length + kMatrPartData - 1) / kMatrPartData;
  std::memcpy(s.bytes, bytes.data(), bytes.size());
  return s;
}

// What decoding one stored vector alone gives: its result and vector.
std::pair<int, TermVector> alone(const StoredVector& s) {
  TermVector out = zeros();
  if (s.raw()) {
    std::memcpy(out.data(), s.bytes, kVectorBytes);
    return {0, out};
  }
  return {expand_vector(s.bytes, out.data(), s.length, kVectorBytes) == 0 ? 0 : -2, out};
}

// Mostly one-bit bytes, as in a stored vector: a splay code of some
// thousands of bytes.
TermVector skewed_vector(unsigned seed, int density_percent) {
  std::mt19937 rng(seed);
  TermVector v = zeros();
  for (auto& byte : v)
    if (int(rng() % 100) < density_percent) byte = rng() % 4 == 0 ? uint8_t(rng()) : uint8_t(1u << (rng() % 8));
  return v;
}

}  // namespace

// Vectors decoded at once (long splay codes on helper threads, the rest in
// turn) answer as each decoded alone: every mix of three long and short
// codes, zero runs, a raw vector and damaged codes, helpers on and off, cache
// off and cold; and all of them in one call.
TEST(DecodeBatch, AnswersAsEachVectorDecodedAlone) {
  std::vector<StoredVector> cases;
  for (unsigned density : {90, 50}) cases.push_back(stored_from(compress_splay(skewed_vector(density, int(density)).data(), kVectorBytes)));
  cases.push_back(stored_from(compress_splay(skewed_vector(7, 2).data(), kVectorBytes)));  // short code
  cases.push_back(stored_from(compress_zero_runs(noisy_vector(8, 20).data(), kVectorBytes)));
  std::vector<uint8_t> cut = compress_splay(skewed_vector(9, 80).data(), kVectorBytes);
  // Cutting the tail removes the end mark, so the reader runs out of bits.
  cut.resize(cut.size() - 40);
  cases.push_back(stored_from(cut));
  std::vector<uint8_t> flipped = compress_splay(skewed_vector(10, 80).data(), kVectorBytes);
  for (size_t k = 100; k < flipped.size(); k += 700) flipped[k] ^= 0x24;
  cases.push_back(stored_from(flipped));
  StoredVector raw;
  // It is the part count, not the length, that marks a vector as raw.
  raw.parts = kMatrMaxParts;
  raw.length = kVectorBytes;
  const TermVector raw_vector = noisy_vector(11, 100);
  std::memcpy(raw.bytes, raw_vector.data(), kVectorBytes);
  cases.push_back(raw);
  for (size_t k : {size_t(0), size_t(1), size_t(4), size_t(5)}) {
    ASSERT_FALSE(cases[k].raw()) << k;
    // Splay codes of 1,500 bytes or more are handed to the helpers, so these four take that way,
    // while the short code of case 2 is decoded by the caller.
    ASSERT_GE(cases[k].length, 3000) << "long codes among the cases";
  }
  ASSERT_LT(cases[2].length, 1000) << "a short code among them";

  std::vector<std::pair<int, TermVector>> expected;
  for (const StoredVector& s : cases) expected.push_back(alone(s));
  EXPECT_EQ(expected[4].first, -2) << "the cut code is damaged";
  EXPECT_EQ(expected[5].first, -2) << "the flipped code is damaged";

  for (const bool helpers : {true, false}) {
    set_helper_threads(helpers);
    for (const size_t limit : {size_t(0), kVectorCacheLimit}) {
      set_vector_cache_limit(limit);
      // The first two places run through all seven cases and the third through every other one: 7
      // x 7 x 4 = 196 mixes for each setting of helpers and cache.
      for (size_t a = 0; a < cases.size(); ++a)
        for (size_t b = 0; b < cases.size(); ++b)
          for (size_t c = 0; c < cases.size(); c += 2) {
            // Without this an earlier mix would leave its decodings behind, and later ones would
            // be answered from the cache instead of being decoded.
            clear_vector_cache();
            const size_t picked[] = {a, b, c};
            const StoredVector* in[] = {&cases[a], &cases[b], &cases[c]};
            TermVector out[3] = {zeros(), zeros(), zeros()};
            TermVector* outs[] = {&out[0], &out[1], &out[2]};
            bool any_failed = false;
            for (size_t p : picked) any_failed |= expected[p].first != 0;
            const std::string which = std::to_string(a) + std::to_string(b) + std::to_string(c) +
                                      (helpers ? " helpers" : " alone") + (limit ? " cached" : "");
            // One damaged vector makes the whole call return -2, but the others must still be
            // decoded, which the loop below checks.
            ASSERT_EQ(decode_stored_vectors(in, outs, 3), any_failed ? -2 : 0) << which;
            for (int k = 0; k < 3; ++k)
              if (expected[picked[k]].first == 0) {
                EXPECT_EQ(out[k], expected[picked[k]].second) << which << " vector " << k;
              }
          }
    }
  }
  // All of them in one call, more than one batch.
  std::vector<const StoredVector*> in;
  std::vector<TermVector> out(cases.size(), zeros());
  std::vector<TermVector*> outs;
  for (size_t k = 0; k < cases.size(); ++k) in.push_back(&cases[k]), outs.push_back(&out[k]);
  // The loops above end with the helpers off and the cache on, and this call runs under those
  // settings.
  clear_vector_cache();
  EXPECT_EQ(decode_stored_vectors(in.data(), outs.data(), int(cases.size())), -2);
  for (size_t k = 0; k < cases.size(); ++k)
    if (expected[k].first == 0) {
      EXPECT_EQ(out[k], expected[k].second) << "vector " << k << " of all";
    }
  // Only the inputs are shortened, so from here on they no longer line up with `outs` and
  // `expected`; just the result of the call is checked.
  in.erase(in.begin() + 4, in.begin() + 6);  // the damaged ones
  EXPECT_EQ(decode_stored_vectors(in.data(), outs.data(), int(in.size())), 0);

  // The cache belongs to the whole process, so its limit and contents would otherwise carry over
  // into later tests.
  set_helper_threads(true);
  set_vector_cache_limit(kVectorCacheLimit);
  clear_vector_cache();
}
