// The process's cache of decoded vectors, the helpers that decode a word's
// vectors at once, and the member list of the walk: every query kind answers
// the same cold, warm, with the cache off and with the helpers off; the cache
// keeps to its limit, never keeps damaged data, and serves eight searching
// threads at once.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <thread>

#include "helper_threads.h"
#include "index_fixture.h"
#include "vector_cache.h"

using namespace brev::indexlib;

namespace {

// Records over a small vocabulary, with one word in most of them, so that
// both compressed forms and vectors of several parts are stored: 300 records
// numbered 1 to 300 by default; spread (every `step`-th number) and with more
// words each, the vectors are dense and their splay codes long.
std::vector<FixtureRecord> generated_records(int32_t count = 300, int32_t step = 1, int words_each = 6) {
  // Just "charlie" and "common" start with C, so the prefix query c* has two words to join.
  const char* words[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel",
                         "india", "juliet", "kilo", "lima", "mike", "november", "oscar", "papa"};
  // The fixed seed gives the same records in every run, since the standard lays down the sequence
  // of mt19937.
  std::mt19937 rng(41);
  std::vector<FixtureRecord> records;
  for (int32_t n = 1; n <= count; ++n) {
    // Every fourth record goes without the word, so 225 of the 300 hold it.
    std::string text = n % 4 != 0 ? "common " : "";
    for (int k = 0; k < words_each; ++k) text += std::string(words[rng() % 16]) + " ";
    records.push_back({n * step, 1, text});
  }
  return records;
}

// Holds both ways of walking, because an estimate leaves a member list for the walk to follow
// while a walk without one reads the bits. The defaulted comparison covers the count and both
// lists.
struct Answer {
  int32_t estimate;
  std::vector<int32_t> listed;  // the walk after the estimate
  std::vector<int32_t> bits;    // the walk of a fresh search without estimate
  bool operator==(const Answer&) const = default;
};

// The cache limit and the helper switch belong to the process, so they are reset around each test;
// otherwise one that fails halfway would pass its settings on to the next.
class VectorCache : public IndexTest {
 protected:
  void SetUp() override {
    IndexTest::SetUp();
    set_vector_cache_limit(kVectorCacheLimit);
    clear_vector_cache();
  }
  void TearDown() override {
    set_helper_threads(true);
    set_vector_cache_limit(kVectorCacheLimit);
    clear_vector_cache();
    IndexTest::TearDown();
  }

  struct Query {
    const char* name;
    std::vector<std::string> lines;
    short phrase;
    short (*join)();
  };

  // Kept apart from answer() because ASSERT macros need a function that returns void. A failed
  // ASSERT leaves run() alone, and the caller goes on.
  void run(const Query& q) {
    index_start(highest_);
    for (const std::string& line : q.lines) ASSERT_EQ(search(line, 1, q.phrase), 0) << q.name;
    if (q.join) {
      ASSERT_EQ(q.join(), 0) << q.name;
    }
  }
  Answer answer(const Query& q) {
    Answer a;
    run(q);
    a.estimate = estimate();
    a.listed = walk();
    // The query is run afresh, since the estimate above has already changed how the first result
    // is walked.
    run(q);
    a.bits = walk();
    return a;
  }

  // Every query kind answers the same without the cache, cold, warm, and
  // decoded on the calling thread alone.
  void expect_the_same_answers() {
    const Query queries[] = {
        {"one word", {"golf"}, 0, nullptr},
        {"common word", {"common"}, 0, nullptr},
        {"AND", {"alpha bravo"}, 0, nullptr},
        {"three words", {"alpha bravo common"}, 0, nullptr},
        {"OR", {"kilo", "lima"}, 0, index_or},
        {"NOT", {"common", "echo"}, 0, index_not},
        {"phrase", {"hotel india"}, -1, nullptr},
        {"prefix", {"c*"}, 0, nullptr},
    };
    for (const Query& q : queries) {
      // With nothing kept, both of the next answers have to decode their vectors, first with the
      // helpers and then on this thread alone. The cache is then switched on and emptied, so the
      // third answer fills it and the fourth can read from it.
      set_vector_cache_limit(0);
      const Answer uncached = answer(q);
      set_helper_threads(false);
      const Answer alone = answer(q);
      set_helper_threads(true);
      set_vector_cache_limit(kVectorCacheLimit);
      clear_vector_cache();
      const Answer cold = answer(q);
      const Answer warm = answer(q);
      // Empty results would agree with one another and prove nothing.
      EXPECT_FALSE(uncached.listed.empty()) << q.name;
      EXPECT_EQ(uncached.estimate, int32_t(uncached.listed.size())) << q.name;
      EXPECT_EQ(uncached.listed, uncached.bits) << q.name;
      EXPECT_EQ(alone, uncached) << q.name;
      EXPECT_EQ(cold, uncached) << q.name;
      EXPECT_EQ(warm, uncached) << q.name;
    }
    // Shows that the warm answers had something to find in the cache.
    EXPECT_GT(vector_cache_entries(), 0u);
  }

  int32_t highest_ = 300;
};

TEST_F(VectorCache, EveryQueryKindAnswersTheSameColdWarmAndWithoutTheCache) {
  build(generated_records());
  expect_the_same_answers();
}

// Dense vectors: a word's three long splay codes are decoded at once.
TEST_F(VectorCache, LongCodesAnswerTheSameDecodedAtOnceAndAlone) {
  // The numbers run up to 5000 * 11 = 55000, so the highest record must lie above that or the walk
  // would cut the results short.
  highest_ = 60000;
  build(generated_records(5000, 11, 10));
  FileControlBlock matr = fake_records::block("MATR");
  // Counts the stored codes of 3000 bytes or more, so that the test fails, and does not quietly
  // lose its point, if the generated data stop producing them.
  int long_codes = 0;
  for (int number = 1; number <= kMatrVectorCount; ++number) {
    StoredVector stored;
    if (read_stored_vector(stored, matr, number, 0) > 0 && !stored.raw() && stored.bytes[0] == 1)
      long_codes += stored.length >= 3000;
  }
  EXPECT_GE(long_codes, 30) << "the words' vectors hold long splay codes";
  expect_the_same_answers();
}

TEST_F(VectorCache, AWalkFromAnyRecordAfterTheEstimateMatchesTheBits) {
  build(generated_records());
  run({"common", {"common"}, 0, nullptr});
  // Walked before the estimate, so this list comes from the bits and can serve as the measure for
  // the walks after it.
  const std::vector<int32_t> all = walk();
  ASSERT_GT(all.size(), 10u);
  estimate();
  // The starting points are below the first member, on a member, just past one, on the last and
  // above the highest record. A walk goes on strictly after its start, which is what upper_bound
  // gives.
  for (int32_t from : {-5, 0, all[3], all[3] + 1, all.back(), 299, 300, 5000}) {
    int32_t r = from;
    const short rc = index_next(&r);
    const auto next = std::upper_bound(all.begin(), all.end(), from);
    if (next == all.end()) {
      EXPECT_EQ(rc, -1) << from;
      EXPECT_EQ(r, 0) << from;
    } else {
      EXPECT_EQ(rc, 0) << from;
      EXPECT_EQ(r, *next) << from;
    }
  }
}

TEST_F(VectorCache, KeepsToItsLimitDroppingTheLeastRecentlyUsed) {
  constexpr size_t kLimit = 256 * 1024;
  set_vector_cache_limit(kLimit);
  TermVector v{};
  std::vector<std::vector<uint8_t>> keys;
  for (int k = 0; k < 100; ++k) {
    std::vector<uint8_t> stored(2000, uint8_t(k));
    // The first byte is the same in every key; the rest are filled with k and tell the keys apart.
    stored[0] = 1;
    v[0] = uint8_t(k);
    cache_vector(stored.data(), int(stored.size()), v);
    keys.push_back(stored);
    TermVector probe;
    // This lookup renews the first entry in each round, so the second key becomes the least
    // recently used and is the first to go.
    ASSERT_TRUE(find_cached_vector(keys.front().data(), 2000, probe)) << "the oldest is used, so it stays";
    EXPECT_LE(vector_cache_bytes(), kLimit);
  }
  EXPECT_LT(vector_cache_entries(), 100u);
  EXPECT_GT(vector_cache_entries(), 5u);
  TermVector out;
  EXPECT_TRUE(find_cached_vector(keys.back().data(), 2000, out));
  EXPECT_EQ(out[0], 99);
  EXPECT_FALSE(find_cached_vector(keys[1].data(), 2000, out)) << "least recently used";
  // Lowering the limit drops what is already kept, not just what comes later.
  set_vector_cache_limit(0);
  EXPECT_EQ(vector_cache_entries(), 0u);
  cache_vector(keys[2].data(), 2000, v);
  EXPECT_EQ(vector_cache_entries(), 0u) << "a limit of 0 keeps nothing";
}

TEST_F(VectorCache, DamagedDataIsNeverKeptAndAGoodCopyIsReadAfresh) {
  fake_records::define("MATR", 5);
  FileControlBlock matr = fake_records::block("MATR");
  TermVector v{};
  // Members 1, 4, 7 and so on up to 3997.
  for (int32_t r = 1; r < 4000; r += 3) vector_set_member(v, r);
  auto good = matrix_records_for(7, v);
  ASSERT_LT(good.size(), 9u);
  auto store = [](const std::vector<MatrixRecord>& parts) {
    for (const auto& rec : parts) fake_records::put("MATR", std::string(reinterpret_cast<const char*>(&rec), sizeof rec));
  };
  auto damaged = good;
  MatrixRecord& last = damaged.back();
  // The length is stored high byte first. If it were 300, the bytes 01 2C would become 01 27,
  // which is 295.
  const int length = (last.matr_len[0] << 8) | last.matr_len[1];
  last.matr_len[0] = uint8_t((length - 5) >> 8);  // cut: the code ends early
  last.matr_len[1] = uint8_t((length - 5) & 0xFF);
  store(damaged);
  TermVector out;
  EXPECT_EQ(read_term_vector(out, matr, 7, 0), -2);
  // Had the first read kept a half-decoded vector, this one would find it in the cache and
  // succeed.
  EXPECT_EQ(read_term_vector(out, matr, 7, 0), -2) << "still a failed read";
  EXPECT_EQ(vector_cache_entries(), 0u);
  store(good);
  // A good read returns the number of parts it was put together from.
  EXPECT_EQ(read_term_vector(out, matr, 7, 0), int(good.size()));
  EXPECT_EQ(out, v);
  EXPECT_EQ(vector_cache_entries(), 1u);
}

TEST_F(VectorCache, EightThreadsSearchingFindWhatOneThreadFinds) {
  build(generated_records());
  const char* words[] = {"alpha", "bravo", "charlie", "common", "echo", "golf c*", "kilo lima", "papa"};
  std::vector<std::vector<int32_t>> expected;
  // The measure is taken on this thread before the others start, and the cache is then emptied so
  // that the eight threads fill it while they compete.
  for (const char* w : words) {
    index_start(300);
    ASSERT_EQ(search(w, 1), 0);
    estimate();
    expected.push_back(walk());
  }
  clear_vector_cache();
  const FileControlBlock matr = fake_records::block("MATR"), word = fake_records::block("WORD"),
                         thes = fake_records::block("THES");
  std::vector<std::thread> threads;
  // Each thread writes to its own element, so no lock is needed; -1 marks a thread that got no
  // workspace.
  std::vector<int> mismatches(8, 0);
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      if (index_open(&matr, &word, &thes) != 0) {
        mismatches[size_t(t)] = -1;
        return;
      }
      for (int round = 0; round < 40; ++round) {
        // In a given round the eight threads search eight different lines, and over 40 rounds each
        // thread takes each line five times. Thread 3 in round 6 takes 9 % 8 = 1, "bravo".
        const int k = (t + round) % 8;
        std::vector<char> text(words[k], words[k] + std::strlen(words[k]) + 1);
        index_start(300);
        index_search(text.data(), 1, 0);
        int32_t count = 0;
        // Even rounds walk the member list and odd ones the bits; both must give the expected
        // hits.
        if (round % 2 == 0) index_estimate(&count);
        std::vector<int32_t> hits;
        for (int32_t r = 0; index_next(&r) == 0;) hits.push_back(r);
        if (hits != expected[size_t(k)]) ++mismatches[size_t(t)];
      }
      index_close();
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(mismatches, std::vector<int>(8, 0));
}

}  // namespace
