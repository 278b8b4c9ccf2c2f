// The word index's answers after the re-check, held against answers computed
// from the records' own words, on a generated file large enough for the
// superimposed codes to collide: for every query kind the walk never misses
// a record that holds the words, and the records index_check passes are
// exactly those that do.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <sstream>

#include "index_fixture.h"

namespace {

constexpr int32_t kFileRecords = 9000;
constexpr int kVocabulary = 400;

// Distinct words of letters only, so that none reads as a code.
std::string word_for(int rank) {
  static const char* syllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "ti", "vo"};
  std::string w;
  for (int n = rank + 8; n > 0; n /= 8) w += syllables[n % 8];
  std::transform(w.begin(), w.end(), w.begin(), [](char c) { return char(c - 'a' + 'A'); });
  return w;
}

// Abstracts of 8 to 16 words with Zipf frequencies: the frequent words'
// vectors fill up, and records test as members of words they do not hold.
std::vector<FixtureRecord> generated_file() {
  std::vector<double> weights;
  for (int k = 0; k < kVocabulary; ++k) weights.push_back(1.0 / (k + 1));
  std::discrete_distribution<int> zipf(weights.begin(), weights.end());
  std::uniform_int_distribution<int> length(8, 16);
  std::mt19937 rng(64);
  std::vector<FixtureRecord> records;
  for (int32_t n = 1; n <= kFileRecords; ++n) {
    std::string text;
    for (int k = length(rng); k > 0; --k) text += word_for(zipf(rng)) + " ";
    records.push_back({n, 1, text});
  }
  return records;
}

std::vector<std::string> words_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

bool holds(const std::vector<std::string>& words, const std::string& w) {
  return std::find(words.begin(), words.end(), w) != words.end();
}

}  // namespace

class WordIndexExact : public IndexTest {
 protected:
  struct Query {
    const char* name;
    std::vector<std::string> lines;
    short phrase;
    std::vector<short (*)()> joins;
    std::function<bool(const std::vector<std::string>&)> exact;
  };

  void SetUp() override {
    IndexTest::SetUp();
    records_ = generated_file();
    build(records_);
    index_option(0, 0, 0, 0);
  }

  // The candidates of the query's walk.
  std::vector<int32_t> candidates(const Query& q) {
    index_start(kFileRecords);
    for (const std::string& line : q.lines) EXPECT_EQ(search(line, 1, q.phrase), 0) << q.name;
    for (auto join : q.joins) EXPECT_EQ(join(), 0) << q.name;
    return walk();
  }
  // The candidates that index_check passes.
  std::vector<int32_t> rechecked(const std::vector<int32_t>& walked, const char* name) {
    std::vector<int32_t> passed;
    for (int32_t r : walked) {
      std::string text = "\x02" + records_[size_t(r - 1)].text;
      const short check = index_check(text.data());
      EXPECT_GE(check, 0) << name << " record " << r;
      if (check == 1) passed.push_back(r);
    }
    return passed;
  }
  std::vector<int32_t> exact(const Query& q) const {
    std::vector<int32_t> out;
    for (const FixtureRecord& r : records_)
      if (q.exact(words_of(r.text))) out.push_back(r.number);
    return out;
  }

  std::vector<FixtureRecord> records_;
};

TEST_F(WordIndexExact, EveryQueryKindAnswersTheRecordsThatHoldItsWords) {
  const std::string a = word_for(12), b = word_for(0), c = word_for(30), d = word_for(3);
  const std::vector<std::string> first = words_of(records_[76].text);
  const std::string pa = first[0], pb = first[1];
  const std::string prefix = word_for(200).substr(0, 4);
  const Query queries[] = {
      {"one word", {a}, 0, {}, [&](auto& w) { return holds(w, a); }},
      {"AND in one line", {a + " " + c}, 0, {}, [&](auto& w) { return holds(w, a) && holds(w, c); }},
      {"AND of two lines", {a, d}, 0, {index_and}, [&](auto& w) { return holds(w, a) && holds(w, d); }},
      {"OR", {a, c}, 0, {index_or}, [&](auto& w) { return holds(w, a) || holds(w, c); }},
      {"NOT", {a, b}, 0, {index_not}, [&](auto& w) { return holds(w, a) && !holds(w, b); }},
      {"NOT of an OR", {a, b, c}, 0, {index_or, index_not},
       [&](auto& w) { return holds(w, a) && !(holds(w, b) || holds(w, c)); }},
      {"phrase", {pa + " " + pb}, -1, {},
       [&](auto& w) {
         for (size_t k = 0; k + 1 < w.size(); ++k)
           if (w[k] == pa && w[k + 1] == pb) return true;
         return false;
       }},
      {"prefix", {prefix + "*"}, 0, {},
       [&](auto& w) { return std::any_of(w.begin(), w.end(), [&](auto& x) { return x.rfind(prefix, 0) == 0; }); }},
  };
  for (const Query& q : queries) {
    const std::vector<int32_t> walked = candidates(q), wanted = exact(q);
    ASSERT_FALSE(wanted.empty()) << q.name;
    EXPECT_TRUE(std::includes(walked.begin(), walked.end(), wanted.begin(), wanted.end()))
        << q.name << ": the walk missed a record that holds the words";
    EXPECT_EQ(rechecked(walked, q.name), wanted) << q.name;
  }
}

// The file is one where the fault showed: records that hold the first word
// and not the second test as members of the second's vector, and NOT keeps
// them for the re-check.
TEST_F(WordIndexExact, NotKeepsRecordsWhoseCodesCollideWithTheSecondLine) {
  const std::string a = word_for(12), b = word_for(0);
  const Query only_b{"b", {b}, 0, {}, nullptr};
  const std::vector<int32_t> b_walk = candidates(only_b);
  const std::set<int32_t> b_members(b_walk.begin(), b_walk.end());

  const Query a_not_b{"NOT", {a, b}, 0, {index_not}, [&](auto& w) { return holds(w, a) && !holds(w, b); }};
  const std::vector<int32_t> wanted = exact(a_not_b);
  const auto collided = std::count_if(wanted.begin(), wanted.end(), [&](int32_t r) { return b_members.count(r) > 0; });
  ASSERT_GT(collided, 0) << "the codes of this file collide";
  EXPECT_EQ(rechecked(candidates(a_not_b), "NOT"), wanted);
}
