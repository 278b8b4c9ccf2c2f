// Decoded posting chains kept between finds: every answer is the one a fresh
// decoding gives (cache off, first find, later finds), a change to the index
// by another process is seen, and the cache stays within its bound. Phrase
// joins of frequent and rare words give exactly the phrase's occurrences.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cctype>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/frame/clock.h"
#include "engine/frame/database_state.h"
#include "engine/query/find/find.h"
#include "engine/query/find/find_state.h"
#include "engine/query/find/found_documents.h"
#include "engine/query/find/posting_cache.h"
#include "engine/query/find/term_lookup.h"
#include "find_fixture.h"

namespace brev::engine {
namespace {

using testing::Fixture_Document;
using testing::Fixture_Index;
using testing::Fixture_Options;
using testing::FindTest;

// Documents of a small skewed vocabulary: "alpha" is in almost every
// sentence (its chain spans many blocks), "omega" is rare.
Fixture_Index Skewed_Index(unsigned seed, int documents) {
  static const char* const kWords[] = {"alpha", "beta", "alpha", "gamma", "alpha", "beta",
                                       "delta", "alpha", "epsilon", "beta", "omega"};
  std::mt19937 random(seed);
  Fixture_Index index;
  for (int d = 1; d <= documents; ++d) {
    std::string text;
    const int words = 20 + static_cast<int>(random() % 60);
    for (int w = 0; w < words; ++w) {
      const std::size_t pick = random() % std::size(kWords);
      // "omega" in one word of twenty-odd of its draws only.
      text += (pick == std::size(kWords) - 1 && random() % 23 != 0) ? "alpha" : kWords[pick];
      text += (w % 17 == 16) ? "\n\n" : " ";
    }
    index.Add_Document({"D" + std::to_string(d), "", 0, text});
  }
  return index;
}

// Documents of `words` words each, every word `stem` and two of the first
// `letters` letters drawn at random; a paragraph every twenty words.
Fixture_Index Stem_Index(unsigned seed, int documents, int words, const std::string& stem, int letters) {
  std::mt19937 random(seed);
  Fixture_Index index;
  for (int d = 1; d <= documents; ++d) {
    std::string text;
    for (int w = 0; w < words; ++w) {
      const auto pick = static_cast<int>(random() % static_cast<unsigned>(letters * letters));
      text += stem + static_cast<char>('a' + pick / letters) + static_cast<char>('a' + pick % letters);
      text += (w % 20 == 19) ? "\n\n" : " ";
    }
    index.Add_Document({"D" + std::to_string(d), "", 0, text});
  }
  return index;
}

struct Answer {
  std::vector<Hit_Reference> references;
  QRB_Record summary{};
  bool expanded = false, common = false;
  std::int16_t group_width = 0, phrase_length = 0;
  std::uint16_t pages = 0;
  std::string message;
  std::string find_lines;  // each term's line and count
  // The found-document list: the score range and every entry's document,
  // references, hit count and runs and relevance.
  std::int32_t score_maximum = 0, score_minimum = 0;
  std::vector<std::int32_t> entries;

  bool operator==(const Answer& o) const {
    return references == o.references && std::memcmp(&summary, &o.summary, sizeof summary) == 0 &&
           expanded == o.expanded && common == o.common && group_width == o.group_width &&
           phrase_length == o.phrase_length && pages == o.pages && message == o.message && find_lines == o.find_lines &&
           score_maximum == o.score_maximum && score_minimum == o.score_minimum && entries == o.entries;
  }
};

Answer Find_Answer(const std::string& query) {
  Begin_Export_Call();
  Perform_Find_Query(query);
  const Rlist& result = Find().current_result;
  Answer answer;
  for (std::int32_t n = 1; n <= result.Live_Count(); ++n) answer.references.push_back(result.At(n));
  answer.summary = Rlist_Summary(result);
  answer.expanded = result.expanded;
  answer.common = result.common;
  answer.group_width = result.group_width;
  answer.phrase_length = result.phrase_length;
  answer.pages = result.Page_Count();
  answer.message = Message_Area_Text();
  for (const Find_Message& line : Find().messages) answer.find_lines += line.text + "\t" + std::to_string(line.count) + "\n";
  for (const Found_Document_Entry& entry : Found_Documents().Found_Document_Entries(Found_Document_Count(), false))
    answer.entries.insert(answer.entries.end(), {entry.document_number, entry.first_reference, entry.last_reference,
                                                 entry.hit_count, entry.hit_runs, entry.relevance});
  // The range as the entries' relevance was worked out with (the find leaves it until then).
  answer.score_maximum = result.score_maximum;
  answer.score_minimum = result.score_minimum;
  Close_Find_Results();
  return answer;
}

const char* const kQueries[] = {
    "alpha", "omega", "beta", "alpha beta", "beta alpha", "omega alpha", "alpha omega", "alpha alpha",
    "alpha beta alpha", "beta alpha omega", "alpha AND omega", "omega AND alpha", "alpha OR omega",
    "alpha AND NOT omega", "alpha /2/ omega", "omega /3/ alpha", "(beta OR gamma) AND omega", "al*", "a*",
    "*", "zeta", "alpha zeta", "delta epsilon beta", "alpha ... omega",
    // A rare word before a frequent one: the frequent word is wanted only in the rare word's documents.
    "omega alpha beta", "omega AND alpha beta", "omega AND alpha OR beta", "omega AND alpha /2/ beta",
    "(omega) AND alpha", "omega AND (alpha)", "omega AND alpha AND beta", "omega AND alp*", "omega AND alpha AND zeta",
    "omega alpha alpha AND beta",
    // A rare word's references merged into a frequent word's kept chain.
    "omega OR alpha", "(alpha OR omega) AND beta", "alpha OR omega OR zeta"};

// How far the wall clock that judges the index files' stamps runs ahead of the real one.
std::atomic<std::int64_t> g_clock_ahead{0};

std::int64_t Clock_Ahead() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec + g_clock_ahead.load();
}

class PostingCacheTest : public FindTest {
 protected:
  void TearDown() override {
    Set_Wall_Clock_Source(nullptr);
    g_clock_ahead = 0;
    Posting_Chains().Set_Limit(Posting_Chain_Cache::kDefaultLimit);
    Posting_Chains().Clear();
    FindTest::TearDown();
  }

  // Moves the wall clock on past the time a file stamp takes to settle, as
  // if that long had passed since the index files were last written.
  static void Let_Stamps_Settle() {
    g_clock_ahead += kStampSettleNanoseconds + 100'000'000;
    Set_Wall_Clock_Source(Clock_Ahead);
  }

  // Every query's answer with the cache off (the cache is on again afterwards).
  static std::vector<Answer> Uncached_Answers() {
    Posting_Chains().Set_Limit(0);
    std::vector<Answer> uncached;
    for (const char* query : kQueries) uncached.push_back(Find_Answer(query));
    EXPECT_EQ(Posting_Chains().Bytes_Held(), 0u);
    Posting_Chains().Set_Limit(Posting_Chain_Cache::kDefaultLimit);
    return uncached;
  }

  static void Expect_Uncached_Answers(const std::vector<Answer>& uncached, int rounds) {
    for (int round = 0; round < rounds; ++round)
      for (std::size_t q = 0; q < std::size(kQueries); ++q)
        EXPECT_TRUE(Find_Answer(kQueries[q]) == uncached[q]) << kQueries[q] << " round " << round;
  }
};

TEST_F(PostingCacheTest, AnswersAreTheSameWithTheCacheOffColdAndWarm) {
  Open(Skewed_Index(7, 500));
  const std::vector<Answer> uncached = Uncached_Answers();
  Expect_Uncached_Answers(uncached, 2);
  EXPECT_GT(Posting_Chains().Bytes_Held(), 0u);
  EXPECT_GT(uncached[0].references.size(), 5000u);  // "alpha" spans several blocks
}

// A chain read cold is decoded once: the find's list shares the chain the
// cache keeps, as a warm find's does, and answers as a read without the cache.
TEST_F(PostingCacheTest, AColdReadSharesTheChainItKeeps) {
  Open(Skewed_Index(7, 500));
  Posting_Chains().Set_Limit(0);
  const Answer uncached = Find_Answer("alpha");
  Posting_Chains().Set_Limit(Posting_Chain_Cache::kDefaultLimit);
  Posting_Chains().Clear();
  Begin_Export_Call();
  Perform_Find_Query("alpha");
  const std::vector<Hit_Reference>* shared = Find().current_result.Shared_References();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(*shared, uncached.references);
  EXPECT_GT(Posting_Chains().Bytes_Held(), 0u);
  Close_Find_Results();
  EXPECT_TRUE(Find_Answer("alpha") == uncached);
}

// The cache keeps within its limit (least recently used chains leave) and
// answers the same when chains come and go.
TEST_F(PostingCacheTest, StaysWithinItsLimit) {
  Open(Skewed_Index(8, 300));
  const char* const kWords[] = {"alpha", "beta", "gamma", "delta", "epsilon"};
  std::vector<Answer> answers;
  std::size_t alpha_size = 0, total = 0;
  for (const char* word : kWords) {
    Posting_Chains().Clear();
    answers.push_back(Find_Answer(word));
    if (alpha_size == 0) alpha_size = Posting_Chains().Bytes_Held();
    total += Posting_Chains().Bytes_Held();
  }
  // "alpha" has the longest chain; every chain fits, all of them do not.
  const std::size_t limit = 2 * alpha_size;
  ASSERT_GT(total, limit);
  Posting_Chains().Clear();
  Posting_Chains().Set_Limit(limit);
  for (int round = 0; round < 2; ++round) {
    for (std::size_t w = 0; w < std::size(kWords); ++w) {
      EXPECT_TRUE(Find_Answer(kWords[w]) == answers[w]) << kWords[w];
      EXPECT_LE(Posting_Chains().Bytes_Held(), limit);
    }
  }
  EXPECT_LT(Posting_Chains().Bytes_Held(), total);
  EXPECT_GE(Posting_Chains().Bytes_Held(), alpha_size / 8);
}

// Threads keep, find and drop chains at once; what a thread finds is what
// was kept under its key, whole, and the bound holds.
TEST(PostingChainCache, ThreadsShareItSafely) {
  Posting_Chain_Cache& cache = Posting_Chains();
  const std::size_t limit = 256 * 1024;
  cache.Set_Limit(limit);
  const auto chain_for = [](std::int32_t key) {
    auto chain = std::make_shared<Cached_Chain>();
    chain->references.assign(static_cast<std::size_t>(100 + key % 900), Hit_Reference{key, 1, 1});
    chain->blocks.push_back({key, 0, static_cast<std::uint32_t>(chain->references.size()), key});
    return chain;
  };
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      std::mt19937 random(static_cast<unsigned>(t));
      for (int i = 0; i < 4000; ++i) {
        const std::int32_t key = static_cast<std::int32_t>(random() % 300) + 1;
        const std::string index = (key % 2) ? "A/TARQ" : "B/TARQ";
        if (const auto found = cache.Find(index, key).chain) {
          if (found->blocks.size() != 1 || found->blocks[0].number != key ||
              found->references.size() != static_cast<std::size_t>(100 + key % 900) ||
              !(found->references.back() == Hit_Reference{key, 1, 1}))
            ++wrong;
        } else {
          cache.Keep(index, key, chain_for(key), std::nullopt);
        }
        if (cache.Bytes_Held() > limit) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_GT(cache.Bytes_Held(), 0u);
  cache.Set_Limit(Posting_Chain_Cache::kDefaultLimit);
  cache.Clear();
}

// A kept chain is found by its references only when they are the same
// throughout: a list with the same count, first and last reference but one
// reference changed inside is not its chain's, nor a shorter one; a chain
// gone from the cache is found no more.
TEST(PostingChainCache, AChainIsFoundByReferencesEqualThroughout) {
  Posting_Chain_Cache& cache = Posting_Chains();
  cache.Clear();
  auto chain = std::make_shared<Cached_Chain>();
  for (std::int32_t n = 0; n < 600; ++n)
    chain->references.push_back(Hit_Reference{1000 - n / 3, static_cast<std::uint16_t>(n % 3), 7});
  chain->blocks.push_back({5, 0, static_cast<std::uint32_t>(chain->references.size()), -1});
  cache.Keep("A/TARQ", 5, chain, std::nullopt);
  const std::vector<Hit_Reference> same = chain->references;
  EXPECT_EQ(cache.Find_Holding(same), chain);
  for (const std::size_t at : {std::size_t{0}, std::size_t{299}, same.size() - 1}) {
    std::vector<Hit_Reference> changed = same;
    changed[at].word = 8;
    EXPECT_EQ(cache.Find_Holding(changed), nullptr) << "reference " << at;
  }
  std::vector<Hit_Reference> inside = same;
  inside[299].document = inside[300].document;  // same count, first and last
  EXPECT_EQ(cache.Find_Holding(inside), nullptr);
  EXPECT_EQ(cache.Find_Holding(std::span(same).first(599)), nullptr);
  EXPECT_EQ(cache.Find_Holding({}), nullptr);
  cache.Keep("A/TARQ", 5, std::make_shared<Cached_Chain>(), std::nullopt);  // another chain under its key
  EXPECT_EQ(cache.Find_Holding(same), nullptr);
  cache.Keep("A/TARQ", 6, chain, std::nullopt);
  cache.Clear();
  EXPECT_EQ(cache.Find_Holding(same), nullptr);
}

// Another process writes a different index over the one the cache holds
// chains of (same names, the word's chain starting at the same block); the
// next open's finds answer from the new bytes.
TEST_F(PostingCacheTest, AChangeByAnotherProcessIsSeen) {
  const Fixture_Index before = Skewed_Index(9, 400), after = Skewed_Index(10, 400);
  Open(before);
  const Answer old_alpha = Find_Answer("alpha"), old_phrase = Find_Answer("alpha beta");
  ASSERT_GT(Posting_Chains().Bytes_Held(), 0u);
  Close_Database_Worker();  // the index's files are this open's alone while it is open
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    after.Write("IDX");
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  Open_Database_Worker("IDX", false);
  ASSERT_EQ(Message_Area_Text(), "");
  const Answer new_alpha = Find_Answer("alpha"), new_phrase = Find_Answer("alpha beta");
  EXPECT_FALSE(new_alpha == old_alpha);
  Posting_Chains().Set_Limit(0);
  EXPECT_TRUE(Find_Answer("alpha") == new_alpha);
  EXPECT_TRUE(Find_Answer("alpha beta") == new_phrase);
  EXPECT_FALSE(new_phrase == old_phrase);
}

// Chains are taken without reading their blocks only while the index files
// keep the identity they had, settled, when every byte was read: not while
// their stamps have not settled (a write within the same clock tick could
// keep them), and no longer once anyone writes to them. Answers are the
// ones of a fresh decoding throughout.
TEST_F(PostingCacheTest, KeptChainsAreTakenUnreadOnlyWhileTheSettledFilesAreUnchanged) {
  // Stamps that have not settled (here a modification time ahead of the clock, as a write in the same
  // tick would leave it) give no identity, however long the finds go on.
  Skewed_Index(13, 400).Write("IDX");
  const timespec ahead[2] = {{::time(nullptr) + 3600, 0}, {::time(nullptr) + 3600, 0}};
  for (const char* file : {"IDX/TARQ.IXA", "IDX/TARQ.IXB"}) ASSERT_EQ(::utimensat(AT_FDCWD, file, ahead, 0), 0);
  Open_Database_Worker("IDX", false);
  ASSERT_EQ(Message_Area_Text(), "");
  const std::vector<Answer> uncached = Uncached_Answers();
  const std::uint64_t takes = Posting_Chains().Unread_Takes();
  Expect_Uncached_Answers(uncached, 2);
  EXPECT_EQ(Posting_Chains().Unread_Takes(), takes) << "unsettled stamps are not trusted";

  const timespec before[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  for (const char* file : {"IDX/TARQ.IXA", "IDX/TARQ.IXB"}) ASSERT_EQ(::utimensat(AT_FDCWD, file, before, 0), 0);

  Let_Stamps_Settle();
  // The first find after the stamps settle refills the pool from the files and reads the chains once more.
  Expect_Uncached_Answers(uncached, 2);
  const std::uint64_t trusted = Posting_Chains().Unread_Takes();
  EXPECT_GT(trusted, takes);

  // Another process changes one byte of the blocks file in place (same name,
  // same size); the open index is no longer trusted.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int fd = ::open("IDX/TARQ.IXB", O_RDWR);
    char byte = 0;
    const bool ok = fd >= 0 && ::pread(fd, &byte, 1, 100) == 1 && ::pwrite(fd, &byte, 1, 100) == 1;
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(Find_Answer("alpha") == uncached[0]);
  EXPECT_TRUE(Find_Answer("alpha beta") == uncached[3]);
  EXPECT_EQ(Posting_Chains().Unread_Takes(), trusted);
}

// Chains whose references of a document are stored out of order (every
// chain here): a join takes another way for a list out of order, and over
// kept chains taken unread it must take it as over fresh reads.
TEST_F(PostingCacheTest, ChainsOutOfOrderAnswerFromKeptChainsAsFreshlyRead) {
  Fixture_Options options;
  options.places_as_added = true;
  Skewed_Index(21, 200).Write("IDX", options);
  Let_Stamps_Settle();
  Open_Database_Worker("IDX", false);
  ASSERT_EQ(Message_Area_Text(), "");
  const std::vector<Answer> uncached = Uncached_Answers();
  const std::uint64_t takes = Posting_Chains().Unread_Takes();
  Expect_Uncached_Answers(uncached, 2);
  EXPECT_GT(Posting_Chains().Unread_Takes(), takes);
}

// A prefix matching hundreds of keys of a few references each: once the
// files have settled, later finds take every one of those chains unread and
// answer as fresh reads do.
TEST_F(PostingCacheTest, APrefixTakesItsSmallChainsUnreadOnceSettled) {
  Stem_Index(16, 60, 30, "sm", 20).Write("SMALL");
  Let_Stamps_Settle();
  Open_Database_Worker("SMALL", false);
  ASSERT_EQ(Message_Area_Text(), "");
  const char* const kPrefixes[] = {"sm*", "sma*", "smt*", "smz*", "sm*a"};
  Posting_Chains().Set_Limit(0);
  std::vector<Answer> uncached;
  for (const char* query : kPrefixes) uncached.push_back(Find_Answer(query));
  Posting_Chains().Set_Limit(Posting_Chain_Cache::kDefaultLimit);
  ASSERT_GT(uncached[0].summary.references, 1000);
  std::uint64_t takes = 0;
  for (int round = 0; round < 3; ++round) {
    takes = Posting_Chains().Unread_Takes();
    for (std::size_t q = 0; q < std::size(kPrefixes); ++q)
      EXPECT_TRUE(Find_Answer(kPrefixes[q]) == uncached[q]) << kPrefixes[q] << " round " << round;
  }
  // The last round took every key of "sm*" (about 400, each under 16 references) and the others' unread.
  EXPECT_GE(Posting_Chains().Unread_Takes() - takes, 400u);
}

// Two indexes chained by INCLUDE (the second's documents numbered after the
// first's): kept chains taken unread, whole or in the other word's
// documents, answer as fresh reads do.
TEST_F(PostingCacheTest, ChainedIndexesAnswerTheSameFromSettledKeptChains) {
  Skewed_Index(14, 300).Write("CHAIN/FIRST");
  Skewed_Index(15, 200).Write("CHAIN/SECOND");
  std::ofstream("CHAIN/TARQ.CFG", std::ios::binary) << "INCLUDE FIRST\r\nINCLUDE SECOND\r\n";
  Let_Stamps_Settle();
  Open_Database_Worker("CHAIN", false);
  ASSERT_EQ(Message_Area_Text(), "");
  ASSERT_EQ(Database().links.size(), 2u);
  const std::vector<Answer> uncached = Uncached_Answers();
  const std::uint64_t takes = Posting_Chains().Unread_Takes();
  Expect_Uncached_Answers(uncached, 3);
  EXPECT_GT(Posting_Chains().Unread_Takes(), takes);
  EXPECT_GT(uncached[0].summary.documents, 300);  // "alpha" is found in both indexes
}

// The phrase join gives every occurrence of the phrase and only those,
// whichever word is frequent (the rare word's groups are searched for among
// the frequent word's).
TEST_F(PostingCacheTest, PhrasesGiveExactlyTheirOccurrences) {
  const Fixture_Index index = Skewed_Index(11, 300);
  Open(index);
  const auto& words = index.Words();
  const auto references_of = [&](const std::string& word) {
    std::string key = word;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const auto found = words.find(key);
    return found == words.end() ? std::vector<Hit_Reference>{} : found->second;
  };
  const std::vector<std::vector<std::string>> phrases = {
      {"alpha", "omega"}, {"omega", "alpha"}, {"alpha", "beta"}, {"beta", "alpha"}, {"alpha", "alpha"},
      {"alpha", "beta", "alpha"}, {"omega", "alpha", "alpha"}, {"gamma", "omega"}, {"delta", "epsilon"}};
  for (const auto& phrase : phrases) {
    std::vector<Hit_Reference> expected;
    for (const Hit_Reference& first : references_of(phrase[0])) {
      std::vector<Hit_Reference> occurrence{first};
      for (std::size_t k = 1; k < phrase.size(); ++k) {
        const Hit_Reference next{first.document, first.paragraph, static_cast<std::uint16_t>(first.word + k)};
        const auto refs = references_of(phrase[k]);
        if (std::find(refs.begin(), refs.end(), next) == refs.end()) break;
        occurrence.push_back(next);
      }
      if (occurrence.size() == phrase.size()) expected.insert(expected.end(), occurrence.begin(), occurrence.end());
    }
    std::sort(expected.begin(), expected.end(),
              [](const Hit_Reference& a, const Hit_Reference& b) { return Compare_References(a, b) == 2; });
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    std::string query;
    for (const std::string& word : phrase) query += (query.empty() ? "" : " ") + word;
    EXPECT_EQ(Find_Answer(query).references, expected) << query;
  }
}

// Each query answers the same with the merges of its expansions done at
// once and with them done in turn (a curfew that is never reached takes
// the merges one after another).
void Expect_At_Once_As_In_Turn(std::initializer_list<const char*> queries) {
  for (const char* query : queries) {
    Find().curfew = 0;
    const Answer at_once = Find_Answer(query);
    Find().curfew = INT32_MAX;
    const Answer in_turn = Find_Answer(query);
    Find().curfew = 0;
    EXPECT_TRUE(at_once == in_turn) << query;
  }
}

// Wide expansions merge many batches at once.
TEST_F(PostingCacheTest, WideExpansionsAnswerAsMergesInTurnDo) {
  Open(Stem_Index(12, 400, 60, "pre", 26));
  Expect_At_Once_As_In_Turn({"pre*", "p*", "prea*", "prez*", "q*", "*ea*", "prea TO prem", "pre*z", "pre* AND prea*",
                             "prem* OR preb*"});
  EXPECT_EQ(Find_Answer("pre*").references.size(), 400u * 60u);
}

// Keys of an expansion holding the same references (one place indexed
// under two keys, or twice under one): each is kept as often as the batch
// holding it most often holds it, as merging the sorted batches in turn
// keeps it (a curfew that is never reached takes that way).
TEST_F(PostingCacheTest, KeysSharingReferencesAnswerAsMergesInTurnDo) {
  std::mt19937 random(17);
  Fixture_Index index;
  for (int d = 1; d <= 80; ++d) index.Add_Document({"D" + std::to_string(d), "", 0, "filler"});
  std::vector<Hit_Reference> firsts;
  for (int k = 0; k < 300; ++k) {
    const std::string word = std::string("SH") + static_cast<char>('A' + k / 20) + static_cast<char>('A' + k % 20);
    for (int n = 0; n < 25; ++n) {
      const Hit_Reference r{1 + static_cast<std::int32_t>(random() % 80), static_cast<std::uint16_t>(1 + random() % 3),
                            static_cast<std::uint16_t>(1 + random() % 40)};
      index.Add_Reference(word, r);
      if (n == 0) firsts.push_back(r);
    }
    // Every seventh key also holds the first place of a key some way before it (in its batch or an earlier one).
    if (k % 7 == 6) index.Add_Reference(word, firsts[static_cast<std::size_t>(k) * 5 / 7]);
  }
  Open(index);
  Expect_At_Once_As_In_Turn({"sh*", "sha*", "sh*a", "shb* OR shc*", "sha* AND shb*"});
  EXPECT_GT(Find_Answer("sh*").references.size(), 3u * kExpansionBatchLimit);  // several batches
}

}  // namespace
}  // namespace brev::engine
