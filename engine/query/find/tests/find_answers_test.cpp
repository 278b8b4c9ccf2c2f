// Term, phrase, AND and prefix finds against a plain answer worked out from the
// fixture's own word places: the same references, documents and hit runs,
// and each term's line counting its whole chain, whether the chains are
// decoded, taken from the posting cache or read with the cache off. The
// frequent words' chains span several blocks, with a document's references
// on both sides of a block's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/query/find/find.h"
#include "engine/query/find/find_messages.h"
#include "engine/query/find/posting_cache.h"
#include "find_fixture.h"

namespace brev::engine {
namespace {

using testing::FindTest;
using testing::Fixture_Index;
using testing::Fixture_Options;

// Frequent words first: "alpha" and "alps" fill several blocks each.
const std::vector<std::string>& Vocabulary() {
  static const std::vector<std::string> words = {"alpha", "alps", "beta", "alto", "gamma", "delta", "also", "omega"};
  return words;
}

// 240 documents of two to four paragraphs of 6 to 40 words, the earlier
// words of the vocabulary the more frequent (so that words repeat side by
// side and phrases run up to a paragraph's end).
Fixture_Index Generated_Index() {
  std::mt19937 random(6301);
  std::discrete_distribution<int> pick({30, 22, 12, 8, 8, 6, 6, 4});
  std::uniform_int_distribution<int> paragraphs(2, 4), length(6, 40);
  Fixture_Index index;
  for (int d = 1; d <= 240; ++d) {
    std::string text;
    for (int p = paragraphs(random); p > 0; --p) {
      for (int w = length(random); w > 0; --w) text += Vocabulary()[static_cast<std::size_t>(pick(random))] + " ";
      text += "\n\n";
    }
    index.Add_Document({"D" + std::to_string(d), "", 0, text});
  }
  return index;
}

struct Plain_Answer {
  std::vector<Hit_Reference> references;  // descending, each once
  std::int32_t documents = 0;
  std::int32_t hit_runs = 0;
};

// Counted as pushing the references in turn onto a fresh list counts them.
Plain_Answer Answer_Of(std::vector<Hit_Reference> references) {
  std::sort(references.begin(), references.end(),
            [](const Hit_Reference& a, const Hit_Reference& b) { return Compare_References(a, b) == 2; });
  references.erase(std::unique(references.begin(), references.end()), references.end());
  Plain_Answer answer{references};
  Hit_Reference last{0, 0, 0};
  for (const Hit_Reference& r : references) {
    answer.documents += r.document != last.document;
    answer.hit_runs += r.paragraph != last.paragraph || static_cast<std::uint16_t>(r.word + 1) != last.word;
    last = r;
  }
  return answer;
}

std::vector<Hit_Reference> Places(const Fixture_Index& index, const std::string& word) {
  const auto found = index.Words().find(word);
  return found == index.Words().end() ? std::vector<Hit_Reference>{} : found->second;
}

bool Holds(const std::vector<Hit_Reference>& places, const Hit_Reference& place) {
  return std::find(places.begin(), places.end(), place) != places.end();
}

// Every occurrence of the words side by side in one paragraph, with each word's reference.
Plain_Answer Phrase_Answer(const Fixture_Index& index, const std::vector<std::string>& words) {
  std::vector<std::vector<Hit_Reference>> places;
  for (const std::string& word : words) places.push_back(Places(index, word));
  std::vector<Hit_Reference> found;
  for (const Hit_Reference& start : places[0]) {
    std::vector<Hit_Reference> occurrence{start};
    for (std::size_t k = 1; k < words.size(); ++k) {
      const Hit_Reference next{start.document, start.paragraph, static_cast<std::uint16_t>(start.word + k)};
      if (!Holds(places[k], next)) break;
      occurrence.push_back(next);
    }
    if (occurrence.size() == words.size()) found.insert(found.end(), occurrence.begin(), occurrence.end());
  }
  return Answer_Of(found);
}

// Both words' references in the documents that hold both.
Plain_Answer And_Answer(const Fixture_Index& index, const std::string& a, const std::string& b) {
  const std::vector<Hit_Reference> left = Places(index, a), right = Places(index, b);
  const auto holds_document = [](const std::vector<Hit_Reference>& places, std::int32_t document) {
    const auto in_document = [document](const Hit_Reference& r) { return r.document == document; };
    return std::any_of(places.begin(), places.end(), in_document);
  };
  std::vector<Hit_Reference> found;
  for (const Hit_Reference& r : left)
    if (holds_document(right, r.document)) found.push_back(r);
  for (const Hit_Reference& r : right)
    if (holds_document(left, r.document)) found.push_back(r);
  return Answer_Of(found);
}

Plain_Answer Prefix_Answer(const Fixture_Index& index, const std::string& prefix) {
  std::vector<Hit_Reference> found;
  for (const auto& [word, places] : index.Words())
    if (word.rfind(prefix, 0) == 0) found.insert(found.end(), places.begin(), places.end());
  return Answer_Of(found);
}

struct Answer_Case {
  const char* query;
  // The plain answer; the terms whose line counts their whole chain.
  Plain_Answer (*answer)(const Fixture_Index&);
  std::vector<std::string> lines;
};

const std::vector<Answer_Case>& Answer_Cases() {
  static const std::vector<Answer_Case> cases = {
      {"alpha", [](const Fixture_Index& i) { return Answer_Of(Places(i, "ALPHA")); }, {"ALPHA"}},
      {"alpha beta", [](const Fixture_Index& i) { return Phrase_Answer(i, {"ALPHA", "BETA"}); }, {"ALPHA", "BETA"}},
      {"beta alpha", [](const Fixture_Index& i) { return Phrase_Answer(i, {"BETA", "ALPHA"}); }, {"BETA", "ALPHA"}},
      // Repeated words: overlapping occurrences share their middle reference.
      {"alpha alpha", [](const Fixture_Index& i) { return Phrase_Answer(i, {"ALPHA", "ALPHA"}); }, {"ALPHA", "ALPHA"}},
      {"alps alpha beta",
       [](const Fixture_Index& i) { return Phrase_Answer(i, {"ALPS", "ALPHA", "BETA"}); },
       {"ALPS", "ALPHA", "BETA"}},
      {"omega alps", [](const Fixture_Index& i) { return Phrase_Answer(i, {"OMEGA", "ALPS"}); }, {"OMEGA", "ALPS"}},
      // A rare word beside a frequent one, either way round.
      {"omega AND alps", [](const Fixture_Index& i) { return And_Answer(i, "OMEGA", "ALPS"); }, {"OMEGA", "ALPS"}},
      {"alpha AND omega", [](const Fixture_Index& i) { return And_Answer(i, "ALPHA", "OMEGA"); }, {"ALPHA", "OMEGA"}},
      {"al*", [](const Fixture_Index& i) { return Prefix_Answer(i, "AL"); }, {}},
      {"alp*", [](const Fixture_Index& i) { return Prefix_Answer(i, "ALP"); }, {}},
  };
  return cases;
}

// Each line of the find's window for a term counts the hit runs of its whole chain.
void Expect_Term_Lines(const Fixture_Index& index, const Answer_Case& c, const std::string& run) {
  const std::vector<Find_Message>& lines = Find().messages;
  ASSERT_GE(lines.size(), c.lines.size()) << c.query << run;
  for (std::size_t k = 0; k < c.lines.size(); ++k) {
    EXPECT_EQ(lines[k].text, c.lines[k]) << c.query << run;
    EXPECT_EQ(lines[k].count, Answer_Of(Places(index, c.lines[k])).hit_runs) << c.query << run << " line " << k;
  }
}

// `lines`: the term lines are checked too (a chain out of order counts its runs as it stands).
void Expect_Answer(const Fixture_Index& index, const Answer_Case& c, const std::string& run, bool lines) {
  Perform_Find_Query(c.query);
  ASSERT_EQ(Message_Area_Text(), "") << c.query << run;
  const Plain_Answer expected = c.answer(index);
  ASSERT_FALSE(expected.references.empty()) << c.query;
  const Rlist& result = Find().current_result;
  const QRB_Record summary = Rlist_Summary(result);
  EXPECT_EQ(summary.references, static_cast<std::int32_t>(expected.references.size())) << c.query << run;
  EXPECT_EQ(summary.documents, expected.documents) << c.query << run;
  EXPECT_EQ(summary.hit_runs, expected.hit_runs) << c.query << run;
  const std::vector<Hit_Reference> found(result.References().begin(), result.References().end());
  EXPECT_EQ(found, expected.references) << c.query << run;
  if (lines) Expect_Term_Lines(index, c, run);
  Close_Find_Results();
}

// Each case decoded, from kept chains and with the cache off; `in_order`:
// the chains' places descend, as the engine writes them.
void Expect_Answers(const Fixture_Index& index, bool in_order) {
  Posting_Chain_Cache& cache = Posting_Chains();
  const std::size_t limit = cache.Limit();
  for (const Answer_Case& c : Answer_Cases()) {
    if (!in_order && c.lines.size() < 2) continue;
    cache.Set_Limit(0);
    cache.Set_Limit(limit);
    Expect_Answer(index, c, " (decoded)", in_order);
    Expect_Answer(index, c, " (kept chains)", in_order);
    cache.Set_Limit(0);
    Expect_Answer(index, c, " (cache off)", in_order);
    cache.Set_Limit(limit);
  }
}

TEST_F(FindTest, TermPhraseAndPrefixFindsGiveThePlainAnswer) {
  const Fixture_Index index = Generated_Index();
  ASSERT_GT(Places(index, "ALPHA").size(), 2000u);  // several blocks
  Open(index);
  Expect_Answers(index, true);
}

// Chains whose places do not descend within a document (as a foreign index
// may hold them) are not taken as descending: a phrase join then sorts its
// sides. (A one-term find gives such a chain as it stands, and a union
// merges lists out of order as they come: neither is the plain answer.)
TEST_F(FindTest, FindsOverChainsOutOfOrderGiveThePlainAnswer) {
  const Fixture_Index index = Generated_Index();
  Fixture_Options options;
  options.places_as_added = true;
  Open(index, "IDX", options);
  Expect_Answers(index, false);
}

}  // namespace
}  // namespace brev::engine
