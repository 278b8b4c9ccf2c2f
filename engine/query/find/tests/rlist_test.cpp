#include "engine/query/find/rlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "engine/frame/errors.h"
#include "engine/query/find/find_state.h"
#include "engine/query/find/rlist_operators.h"
#include "engine/query/find/sorting.h"
#include "rlist_contents.h"

namespace brev::engine {
namespace {

Rlist List(std::initializer_list<Hit_Reference> references) {
  Rlist list;
  for (const Hit_Reference& r : references) list.Push(r);
  list.Clear_Rlist_Growable();
  return list;
}

class RlistTest : public ::testing::Test {
 protected:
  void SetUp() override { Begin_Export_Call(); }
  void TearDown() override { Find() = FindState{}; }
};

TEST_F(RlistTest, PagesGrowGeometrically) {
  Rlist list;
  std::vector<int> page_counts;
  for (int n = 1; n <= 256 * 12 + 1; ++n) {
    list.Push(Hit_Reference{100000 - n, 1, 1});
    if (page_counts.empty() || page_counts.back() != list.Page_Count()) page_counts.push_back(list.Page_Count());
  }
  EXPECT_EQ(page_counts, (std::vector<int>{1, 2, 5, 12, 30}));
  EXPECT_EQ(list.Get_Rlist_Document(list.count + 1), 0);
  EXPECT_EQ(list.Get_Rlist_Document(257), 100000 - 257);
}

// Growth by half stops at the 16-bit table's limit instead of overshooting
// it: from 45,575 pages a full list grows to 65,535, not past it, and a full
// table does not grow at all.
TEST_F(RlistTest, PageTableGrowsUpToItsLimit) {
  const std::pair<int, int> growths[] = {{0, 1},           {1, 2},           {2, 5},           {18230, 45575},
                                         {45575, 65535},   {65534, 65535},   {65535, 65535}};
  for (const auto& [pages, grown] : growths) EXPECT_EQ(Grown_Page_Count(pages), grown) << pages;
  // A list just past 45,575 pages takes the whole table.
  const auto references =
      std::make_shared<const std::vector<Hit_Reference>>(std::size_t{45575} * kReferencesPerPage + 1, Hit_Reference{1, 1, 1});
  Rlist list;
  ASSERT_TRUE(list.Share_References(references, 1, static_cast<std::int32_t>(references->size())));
  EXPECT_EQ(list.Page_Count(), kMostPages);
}

struct RunCase {
  std::vector<Hit_Reference> references;
  std::int32_t runs, documents;
};

TEST_F(RlistTest, HitRunsAndDocumentsAreCountedWhileAppending) {
  const RunCase cases[] = {
      {{{5, 3, 7}, {5, 3, 6}}, 1, 1},
      {{{5, 3, 7}, {5, 3, 8}}, 2, 1},
      {{{5, 3, 7}, {4, 3, 6}}, 1, 2},
      {{{5, 2, 9}, {5, 2, 8}, {5, 2, 7}, {5, 1, 6}}, 2, 1},
  };
  for (const RunCase& c : cases) {
    Rlist list;
    for (const Hit_Reference& r : c.references) list.Push(r);
    EXPECT_EQ(list.hit_runs, c.runs);
    EXPECT_EQ(list.distinct_documents, c.documents);
  }
}

// A run appended at once counts as its references appended one by one,
// whatever the list held before, for runs of every length around the
// two-at-a-time step: documents that change, paragraphs that change, words
// one before the previous (a run), after it or wrapping at 16 bits.
TEST_F(RlistTest, RunsAppendedAtOnceCountAsSinglePushes) {
  std::uint32_t seed = 7;
  const auto next = [&seed](std::uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % below;
  };
  for (int round = 0; round < 400; ++round) {
    std::vector<Hit_Reference> references;
    Hit_Reference r{900, 3, 10};
    for (int n = 0; n < 2 + static_cast<int>(next(40)); ++n) {
      switch (next(6)) {
        case 0: r.document -= static_cast<std::int32_t>(1 + next(3)); break;
        case 1: r.paragraph = static_cast<std::uint16_t>(r.paragraph + (next(2) ? 1 : 65535)); break;
        case 2: r.word = static_cast<std::uint16_t>(r.word + 1); break;
        case 3: r.word = static_cast<std::uint16_t>(next(2) ? 0 : 65535); break;
        default: r.word = static_cast<std::uint16_t>(r.word - 1); break;
      }
      references.push_back(r);
    }
    const auto split = static_cast<std::ptrdiff_t>(next(static_cast<std::uint32_t>(references.size())));
    Rlist one_by_one, as_runs;
    for (const Hit_Reference& reference : references) one_by_one.Push(reference);
    for (auto it = references.begin(); it != references.begin() + split; ++it) as_runs.Push(*it);
    ASSERT_TRUE(as_runs.Push_Run(references.data() + split, static_cast<std::int32_t>(references.size()) - split));
    ASSERT_EQ(Items(as_runs), references);
    EXPECT_EQ(as_runs.count, one_by_one.count);
    EXPECT_EQ(as_runs.distinct_documents, one_by_one.distinct_documents) << "round " << round;
    EXPECT_EQ(as_runs.hit_runs, one_by_one.hit_runs) << "round " << round;
    EXPECT_EQ(as_runs.last_document, one_by_one.last_document);
    EXPECT_EQ(as_runs.last_paragraph, one_by_one.last_paragraph);
    EXPECT_EQ(as_runs.last_word, one_by_one.last_word);
  }
}

// A list sharing references kept elsewhere reads as the list pushing them
// builds (counts, last reference, page table), and every way of changing it
// changes its own copy only: the shared references and other lists sharing
// them stay as they were.
TEST_F(RlistTest, SharedReferencesReadAsPushedAndEveryChangeCopiesThem) {
  std::vector<Hit_Reference> references;
  for (std::int32_t d = 900; d > 0; --d)
    for (int k = 0; k < 1 + d % 4; ++k)
      references.push_back({d, static_cast<std::uint16_t>(d % 7), static_cast<std::uint16_t>(20 - k - (d % 3) * k)});
  const auto kept = std::make_shared<const std::vector<Hit_Reference>>(references);
  Rlist pushed;
  for (const Hit_Reference& r : references) pushed.Push(r);
  const auto shared_list = [&] {
    Rlist list;
    list.Init_Rlist();
    EXPECT_TRUE(list.Share_References(kept, pushed.distinct_documents, pushed.hit_runs, true));
    return list;
  };
  {
    const Rlist list = shared_list();
    EXPECT_EQ(list.Shared_References(), kept.get());
    EXPECT_EQ(Items(list), references);
    EXPECT_EQ(list.count, pushed.count);
    EXPECT_EQ(list.distinct_documents, pushed.distinct_documents);
    EXPECT_EQ(list.hit_runs, pushed.hit_runs);
    EXPECT_EQ(list.last_document, pushed.last_document);
    EXPECT_EQ(list.last_paragraph, pushed.last_paragraph);
    EXPECT_EQ(list.last_word, pushed.last_word);
    EXPECT_EQ(list.Page_Count(), pushed.Page_Count());
    EXPECT_TRUE(list.Known_Descending());
  }
  struct Case {
    const char* what;
    std::function<void(Rlist&)> change;
  };
  const Case cases[] = {
      {"push", [](Rlist& l) { l.Push({0, 1, 1}); }},
      {"run pushed", [](Rlist& l) {
         const Hit_Reference run[] = {{0, 2, 2}, {0, 1, 1}};
         l.Push_Run(run, 2);
       }},
      {"written through At", [](Rlist& l) { l.At(3).word = 999; }},
      {"cut, then pushed", [](Rlist& l) {
         l.Truncate(10);
         l.Push({1, 1, 1});
       }},
      {"page sought", [](Rlist& l) { l.Seek_Rlist_Page(l.count + 300); }},
      {"reset and pushed", [](Rlist& l) {
         l.Reset_Rlist();
         l.Push({5, 5, 5});
       }},
      {"sorted", [](Rlist& l) { Sort_Rlist(l); }},
      {"freed", [](Rlist& l) { l.Free_Rlist(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rlist list = shared_list();
    const Rlist other = list;  // shares too
    Rlist expected = pushed;
    c.change(expected);
    list.score_stamp = 7;
    c.change(list);
    EXPECT_EQ(Items(list), Items(expected));
    EXPECT_EQ(list.count, expected.count);
    EXPECT_EQ(list.distinct_documents, expected.distinct_documents);
    EXPECT_EQ(list.hit_runs, expected.hit_runs);
    EXPECT_EQ(list.Page_Count(), expected.Page_Count());
    if (list.Shared_References() == nullptr) {
      EXPECT_EQ(list.score_stamp, 0u);
    }
    // The owner's word on the order was about its references, not the copy.
    EXPECT_FALSE(list.Known_Descending());
    EXPECT_EQ(*kept, references);
    EXPECT_EQ(other.Shared_References(), kept.get());
    EXPECT_EQ(Items(other), references);
  }
  // Only a fresh, empty, growable list takes shared references.
  Rlist used = List({{3, 1, 1}});
  used.Set_Rlist_Growable();
  EXPECT_FALSE(used.Share_References(kept, 1, 1));
  Rlist cut = List({{3, 1, 1}});
  cut.Set_Rlist_Growable();
  cut.Truncate(0);
  EXPECT_FALSE(cut.Share_References(kept, 1, 1));
  Rlist frozen;
  frozen.Clear_Rlist_Growable();
  EXPECT_FALSE(frozen.Share_References(kept, 1, 1));
  Rlist fresh;
  EXPECT_FALSE(fresh.Share_References(std::make_shared<const std::vector<Hit_Reference>>(), 0, 0));
  EXPECT_FALSE(fresh.Share_References(kept, -1, 5));
  EXPECT_EQ(fresh.Live_Count(), 0);
  EXPECT_EQ(fresh.Shared_References(), nullptr);
}

TEST_F(RlistTest, CurfewStopsAppendingWithItsError) {
  Find().curfew = 2;
  Rlist list;
  EXPECT_TRUE(Append_Reference(list, {3, 1, 1}));
  EXPECT_TRUE(Append_Reference(list, {2, 1, 1}));
  EXPECT_FALSE(Append_Reference(list, {1, 1, 1}));
  EXPECT_EQ(list.count, 2);
  EXPECT_EQ(Message_Area_Text(), " OEM defined retrieve list curfew");
}

TEST_F(RlistTest, FreedListReadsItsMarkUntilInitialised) {
  Rlist list = List({{3, 1, 1}});
  list.Free_Rlist();
  EXPECT_EQ(list.count, 16777215);
  EXPECT_EQ(list.Live_Count(), 0);
  EXPECT_EQ(list.Get(1), (Hit_Reference{0, 0, 0}));
  list.Init_Rlist();
  EXPECT_EQ(list.count, 0);
}

struct OperatorCase {
  const char* op;
  std::vector<Hit_Reference> left, right, result;
};

TEST_F(RlistTest, OperatorsMergeByTheirRule) {
  const OperatorCase cases[] = {
      {"OR", {{9, 1, 2}, {5, 1, 1}}, {{9, 1, 2}, {7, 1, 1}}, {{9, 1, 2}, {7, 1, 1}, {5, 1, 1}}},
      {"AND", {{9, 1, 2}, {5, 1, 1}}, {{9, 2, 2}, {7, 1, 1}}, {{9, 2, 2}, {9, 1, 2}}},
      {"NOT", {{9, 1, 2}, {5, 1, 1}}, {{9, 2, 2}}, {{5, 1, 1}}},
      {"XOR", {{9, 1, 1}, {5, 1, 1}}, {{9, 2, 2}}, {{5, 1, 1}}},
      {"/3/", {{1, 1, 10}}, {{1, 1, 13}}, {{1, 1, 13}, {1, 1, 10}}},
      {"/3/", {{1, 1, 10}}, {{1, 1, 14}}, {}},
      {"/3/", {{1, 1, 10}}, {{1, 2, 13}}, {}},
      {"/2,5/", {{1, 1, 10}}, {{1, 1, 12}}, {{1, 1, 12}, {1, 1, 10}}},
      {"/2,5/", {{1, 1, 10}}, {{1, 1, 8}}, {}},
      {"//", {{1, 4, 1}}, {{1, 4, 900}}, {{1, 4, 900}, {1, 4, 1}}},
      {"\\\\", {{1, 4, 1}}, {{1, 5, 9}}, {{1, 5, 9}, {1, 4, 1}}},
      {"\\\\", {{1, 4, 1}}, {{1, 6, 9}}, {}},
      {"..", {{1, 1, 8}, {1, 1, 3}}, {{1, 1, 20}, {1, 1, 5}}, {{1, 1, 20}, {1, 1, 8}, {1, 1, 5}, {1, 1, 3}}},
      {"EXCEPT", {{2, 1, 1}, {1, 3, 1}}, {{1, 3, 5}}, {{2, 1, 1}}},
      {"IN", {{1, 2, 4}}, {{1, 2, 1}}, {{1, 2, 4}, {1, 2, 1}}},
  };
  for (const OperatorCase& c : cases) {
    Rlist left, right;
    for (const Hit_Reference& r : c.left) left.Push(r);
    for (const Hit_Reference& r : c.right) right.Push(r);
    Apply_Rlist_Operator(c.op, left, right);
    EXPECT_EQ(Items(left), c.result) << c.op;
    EXPECT_FALSE(left.growable) << c.op;
  }
}

// A word that is not in the index gives an empty list, and a freed list reads
// empty too: every operator takes either on either side.
TEST_F(RlistTest, OperatorsTakeEmptyAndFreedLists) {
  const std::vector<Hit_Reference> some = {{9, 2, 5}, {9, 2, 4}, {4, 1, 1}};
  struct Case {
    const char* op;
    bool keeps_left_alone;   // left op empty = left
    bool keeps_right_alone;  // empty op right = right
  };
  const Case cases[] = {{"OR", true, true},   {"XOR", true, true},  {"NOT", true, false}, {"EXCEPT", true, false},
                        {"AND", false, false}, {"IN", false, false}, {"/3/", false, false}, {"\\1\\", false, false},
                        {"..", false, false},  {"...", false, false}, {"|", false, false}};
  const auto make = [&](bool with_references, bool freed) {
    Rlist list;
    if (with_references)
      for (const Hit_Reference& r : some) list.Push(r);
    if (freed) list.Free_Rlist();
    return list;
  };
  for (const Case& c : cases) {
    for (const bool freed : {false, true}) {
      Rlist left = make(true, false), right = make(false, freed);
      Apply_Rlist_Operator(c.op, left, right);
      EXPECT_EQ(Items(left), c.keeps_left_alone ? some : std::vector<Hit_Reference>{}) << c.op << " empty right";
      Rlist empty_left = make(false, freed), full_right = make(true, false);
      Apply_Rlist_Operator(c.op, empty_left, full_right);
      EXPECT_EQ(Items(empty_left), c.keeps_right_alone ? some : std::vector<Hit_Reference>{}) << c.op << " empty left";
      Rlist both = make(false, freed), neither = make(false, freed);
      Apply_Rlist_Operator(c.op, both, neither);
      EXPECT_EQ(both.Live_Count(), 0) << c.op;
      EXPECT_EQ(Message_Area_Text(), "") << c.op;
    }
  }
}

TEST_F(RlistTest, CommonOperandsAreIgnored) {
  Rlist a = List({{4, 1, 1}});
  Rlist common;
  common.common = true;
  Rlist copy = common;
  And_Rlists(a, copy);
  EXPECT_EQ(Items(a), (std::vector<Hit_Reference>{{4, 1, 1}}));
  Rlist c2 = common;
  Rlist b = List({{4, 1, 1}});
  Not_Rlists(c2, b);
  EXPECT_TRUE(c2.common);
  Rlist empty;
  Rlist d = List({{4, 1, 1}});
  Or_Rlists(empty, d);
  EXPECT_EQ(Items(empty), (std::vector<Hit_Reference>{{4, 1, 1}}));
}

TEST_F(RlistTest, PhraseJoinKeepsWordPositionsOfCommonWords) {
  // red <common> car: CAR two positions after RED matches.
  Rlist red = List({{1, 1, 3}, {1, 1, 1}});
  Rlist common;
  common.common = true;
  Rlist car = List({{1, 1, 5}, {1, 1, 4}});
  Apply_Rlist_Operator("|", red, common);
  EXPECT_EQ(red.phrase_length, 2);
  Apply_Rlist_Operator("|", red, car);
  EXPECT_EQ(Items(red), (std::vector<Hit_Reference>{{1, 1, 5}, {1, 1, 3}}));
  EXPECT_EQ(red.group_width, 2);
  // A | B | C matches only positions p, p+1, p+2.
  Rlist a = List({{2, 1, 7}, {2, 1, 1}}), b = List({{2, 1, 8}, {2, 1, 3}}), c = List({{2, 1, 9}, {2, 1, 2}});
  Apply_Rlist_Operator("|", a, b);
  Apply_Rlist_Operator("|", a, c);
  EXPECT_EQ(Items(a), (std::vector<Hit_Reference>{{2, 1, 9}, {2, 1, 8}, {2, 1, 7}}));
}

// Lists normally come in descending order and AND and the phrase join merge
// them as they are; a list built by a host (Rlist_Append_Entry) may hold a
// document's references in any order, and then they sort as before. Both must
// give the same result.
TEST_F(RlistTest, AndAndPhraseJoinGiveTheSameResultWhateverTheOrderInsideADocument) {
  const std::vector<Hit_Reference> word1 = {{9, 2, 4}, {9, 1, 7}, {9, 1, 1}, {6, 3, 2}, {6, 3, 2}, {4, 1, 5}, {2, 1, 1}};
  const std::vector<Hit_Reference> word2 = {{9, 2, 5}, {9, 1, 8}, {9, 1, 7}, {6, 3, 3}, {5, 1, 1}, {2, 1, 2}};
  const auto build = [](std::vector<Hit_Reference> references, bool ascending_inside) {
    if (ascending_inside) {
      for (auto run = references.begin(); run != references.end();) {
        const auto end = std::find_if(run, references.end(), [&](const Hit_Reference& r) { return r.document != run->document; });
        std::reverse(run, end);
        run = end;
      }
    }
    Rlist list;
    for (const Hit_Reference& r : references) list.Push(r);
    return list;
  };
  const std::vector<Hit_Reference> expected_and = {{9, 2, 5}, {9, 2, 4}, {9, 1, 8}, {9, 1, 7}, {9, 1, 1},
                                                   {6, 3, 3}, {6, 3, 2}, {2, 1, 2}, {2, 1, 1}};
  const std::vector<Hit_Reference> expected_phrase = {{9, 2, 5}, {9, 2, 4}, {9, 1, 8}, {9, 1, 7},
                                                      {6, 3, 3}, {6, 3, 2}, {2, 1, 2}, {2, 1, 1}};
  for (const bool ascending_inside : {false, true}) {
    Rlist both = build(word1, ascending_inside), other = build(word2, ascending_inside);
    Apply_Rlist_Operator("AND", both, other);
    EXPECT_EQ(Items(both), expected_and) << ascending_inside;
    EXPECT_EQ(both.distinct_documents, 3) << ascending_inside;
    Rlist phrase = build(word1, ascending_inside), next = build(word2, ascending_inside);
    Apply_Rlist_Operator("|", phrase, next);
    EXPECT_EQ(Items(phrase), expected_phrase) << ascending_inside;
    EXPECT_EQ(phrase.group_width, 2) << ascending_inside;
  }
}

// References drawn from a few values at the edges of each field (negative
// and extreme documents, paragraph and word 0 and 65,535), so that random
// lists meet, repeat and lie next to each other often.
Hit_Reference Edge_Reference(std::mt19937& random) {
  static const std::int32_t documents[] = {INT32_MIN, -3, -1, 1, 2, 3, 7, INT32_MAX};
  static const std::uint16_t paragraphs[] = {0, 1, 2, 65535};
  static const std::uint16_t words[] = {0, 1, 2, 3, 4, 65533, 65534, 65535};
  return {documents[random() % 8], paragraphs[random() % 4], words[random() % 8]};
}

bool Greater_Reference(const Hit_Reference& a, const Hit_Reference& b) { return Compare_References(a, b) == 2; }

std::vector<Hit_Reference> Descending_References(std::mt19937& random, std::size_t n, bool wide = false) {
  std::vector<Hit_Reference> references(n);
  // Wide: mostly distinct references, so that a long list's matches lie far apart.
  for (Hit_Reference& r : references)
    r = wide ? Hit_Reference{static_cast<std::int32_t>(random() % 40), static_cast<std::uint16_t>(random() % 3),
                             static_cast<std::uint16_t>(random() % 100)}
             : Edge_Reference(random);
  std::sort(references.begin(), references.end(), Greater_Reference);
  return references;
}

// OR by its rule, one reference a step: the greater first, an equal pair once.
std::vector<Hit_Reference> Or_By_Rule(const std::vector<Hit_Reference>& a, const std::vector<Hit_Reference>& b) {
  std::vector<Hit_Reference> out;
  std::size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    if (j == b.size() || (i < a.size() && Greater_Reference(a[i], b[j]))) out.push_back(a[i++]);
    else if (i == a.size() || Greater_Reference(b[j], a[i])) out.push_back(b[j++]);
    else out.push_back(a[i++]), ++j;
  }
  return out;
}

// Lists in order and lists whose order is broken (a host's lists), of every
// length from empty on: the merge takes runs at once, which must give what
// the rule gives reference by reference, counts included.
TEST_F(RlistTest, OrMergesAsItsRuleTakesOneReferenceAStep) {
  std::mt19937 random(28);
  for (int round = 0; round < 600; ++round) {
    std::vector<Hit_Reference> a = Descending_References(random, random() % 40);
    std::vector<Hit_Reference> b = Descending_References(random, round % 7 == 0 ? random() % 400 : random() % 40);
    if (round % 3 == 1 && !a.empty()) std::swap(a[random() % a.size()], a[random() % a.size()]);
    if (round % 5 == 2 && !b.empty()) std::reverse(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(random() % b.size()));
    const std::vector<Hit_Reference> expected = Or_By_Rule(a, b);
    Rlist left = List_Of(a), right = List_Of(b);
    Or_Rlists(left, right);
    ASSERT_EQ(Items(left), expected) << round;
    const Rlist counted = List_Of(expected);
    EXPECT_EQ(left.distinct_documents, counted.distinct_documents) << round;
    EXPECT_EQ(left.hit_runs, counted.hit_runs) << round;
  }
}

// The phrase join by its rule: each whole left group (its last reference the
// first word) with the first whole right group whose last reference lies
// `span` words after it in its paragraph; the kept references descending, once.
std::vector<Hit_Reference> Phrase_By_Rule(const std::vector<Hit_Reference>& left, std::size_t lw,
                                          const std::vector<Hit_Reference>& right, std::size_t rw, std::int32_t span) {
  const auto group = [](const std::vector<Hit_Reference>& list, std::size_t at, std::size_t width) {
    return std::vector<Hit_Reference>(list.begin() + static_cast<std::ptrdiff_t>(at),
                                      list.begin() + static_cast<std::ptrdiff_t>(at + width));
  };
  std::vector<Hit_Reference> kept;
  for (std::size_t g = 0; g + lw <= left.size(); g += lw) {
    const Hit_Reference first = left[g + lw - 1];
    for (std::size_t h = 0; h + rw <= right.size(); h += rw) {
      const Hit_Reference key = right[h + rw - 1];
      if (key.document == first.document && key.paragraph == first.paragraph &&
          static_cast<std::int32_t>(key.word) == static_cast<std::int32_t>(first.word) + span) {
        for (const auto& part : {group(left, g, lw), group(right, h, rw)}) kept.insert(kept.end(), part.begin(), part.end());
        break;
      }
    }
  }
  std::sort(kept.begin(), kept.end(), Greater_Reference);
  kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
  return kept;
}

// The join passes over either list's long stretches by galloping searches;
// it must keep exactly what the rule keeps: spans past the last word position
// and before the first, repeated groups, one list much longer than the other
// (with matches near and thousands of places apart), groups of several
// references, and lists out of order (joined by sorting).
TEST_F(RlistTest, PhraseJoinKeepsWhatItsRuleKeeps) {
  std::mt19937 random(2812);
  const std::int32_t spans[] = {1, 2, 3, -1, 0, 32767};
  for (int round = 0; round < 900; ++round) {
    const std::size_t lw = 1 + round % 3;
    const std::int32_t span = spans[(round / 3) % 6];
    const bool long_left = round % 4 == 1, long_right = round % 4 == 2;
    const bool wide = round % 5 == 4;
    const auto length = [&](bool long_list) {
      return long_list ? (wide ? 2000 + random() % 4000 : 300 + random() % 300) : random() % 30;
    };
    // Groups in descending order of their keys; the other references of a
    // group lie just above its key (a right operand of several words is a
    // phrase joined before).
    const auto grouped = [](const std::vector<Hit_Reference>& keys, std::size_t width) {
      std::vector<Hit_Reference> list;
      for (const Hit_Reference& key : keys) {
        for (std::size_t k = width - 1; k > 0; --k)
          list.push_back({key.document, key.paragraph, static_cast<std::uint16_t>(key.word + k)});
        list.push_back(key);
      }
      return list;
    };
    std::vector<Hit_Reference> left = grouped(Descending_References(random, length(long_left), wide), lw);
    if (lw > 1 && round % 5 == 0 && !left.empty()) left.push_back(left.front());  // a part group at the end
    // (Lists out of order take a word before a paragraph's first as its
    // last, as they always did; a negative span is not a phrase's anyway.
    // Their right groups are sorted, so only single words are taken there.)
    const bool out_of_order = round % 7 == 3 && span >= 0;
    const std::size_t rw = out_of_order ? 1 : 1 + (round / 4) % 2;
    std::vector<Hit_Reference> right = grouped(Descending_References(random, length(long_right), wide), rw);
    if (out_of_order && right.size() > 2) std::swap(right.front(), right.back());
    const std::vector<Hit_Reference> expected = Phrase_By_Rule(left, lw, right, rw, span);
    Rlist joined = List_Of(left), next = List_Of(right);
    joined.group_width = static_cast<std::int16_t>(lw);
    joined.phrase_length = static_cast<std::int16_t>(span);
    next.group_width = static_cast<std::int16_t>(rw);
    Word_Proximity(joined, next, span, true, span);
    ASSERT_EQ(Items(joined), expected) << "round " << round << " span " << span << " widths " << lw << " " << rw;
    EXPECT_EQ(joined.group_width, static_cast<std::int16_t>(lw + rw));
    EXPECT_EQ(joined.distinct_documents, List_Of(expected).distinct_documents) << round;
  }
}

// A phrase's references stop at the curfew with its error, in their order;
// a result that just fits raises nothing.
TEST_F(RlistTest, PhraseJoinStopsAtTheCurfewWithItsError) {
  const std::vector<Hit_Reference> whole = {{9, 1, 6}, {9, 1, 5}, {9, 1, 4}, {9, 1, 3}, {9, 1, 2}, {9, 1, 1}};
  struct Case {
    std::int32_t curfew;
    std::size_t kept;
    const char* message;
  };
  for (const Case& c : {Case{4, 4, " OEM defined retrieve list curfew"}, Case{6, 6, ""}, Case{0, 6, ""}}) {
    Begin_Export_Call();
    Find().curfew = c.curfew;
    Rlist left = List({{9, 1, 5}, {9, 1, 3}, {9, 1, 1}}), right = List({{9, 1, 6}, {9, 1, 4}, {9, 1, 2}});
    Apply_Rlist_Operator("|", left, right);
    EXPECT_EQ(Items(left), std::vector<Hit_Reference>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.kept)))
        << c.curfew;
    EXPECT_EQ(Message_Area_Text(), c.message) << c.curfew;
  }
}

// The order check compares neighbours several at a time: a single reference
// out of order anywhere (by document across the sign, by paragraph, by word
// only, at either end, at an odd or even place) must be seen.
TEST_F(RlistTest, OrderCheckSeesOneReferenceOutOfOrderAnywhere) {
  std::mt19937 random(1228);
  for (int round = 0; round < 2000; ++round) {
    std::vector<Hit_Reference> references = Descending_References(random, random() % 24);
    if (round % 2 == 1 && references.size() >= 2) {
      // Raise one reference just above the one before it in one field.
      const std::size_t n = 1 + random() % (references.size() - 1);
      Hit_Reference& r = references[n];
      r = references[n - 1];
      switch (random() % 3) {
        case 0: r.document = r.document == INT32_MAX ? INT32_MIN : r.document + 1; break;
        case 1: r.paragraph = static_cast<std::uint16_t>(r.paragraph + 1); break;
        default: r.word = static_cast<std::uint16_t>(r.word + 1); break;
      }
    }
    const bool expected = std::is_sorted(references.begin(), references.end(), Greater_Reference);
    EXPECT_EQ(References_Descending(List_Of(references)), expected) << round;
  }
}

TEST_F(RlistTest, ProximityTokensAndTheirErrors) {
  struct Case {
    const char* token;
    char mark;
    bool ok;
    std::int32_t lower, upper;
    const char* message;
  };
  const Case cases[] = {
      {"//", '/', true, -65535, 65535, ""},   {"\\\\", '\\', true, -1, 1, ""},
      {"/3/", '/', true, -3, 3, ""},          {"/2,5/", '/', true, 2, 5, ""},
      {"/-4,-1/", '/', true, -4, -1, ""},     {"W/5", '/', true, -5, 5, ""},
      {"/x/", '/', false, 0, 0, " Non-numeric quantity in NEAR-BY (\"//\") operator: /x/"},
      {"/", '/', false, 0, 0, " Incomplete NEAR-BY (\"//\") operator: /"},
      {"/3", '/', false, 0, 0, " Incomplete NEAR-BY (\"//\") operator: /3"},
      {"W/", '/', false, 0, 0, " Incomplete NEAR-BY (\"//\") operator: W/"},
  };
  for (const Case& c : cases) {
    Begin_Export_Call();
    std::int32_t lower = 0, upper = 0;
    EXPECT_EQ(Parse_Proximity_Token(c.token, c.mark, lower, upper), c.ok) << c.token;
    EXPECT_EQ(Message_Area_Text(), c.message) << c.token;
    if (c.ok) {
      EXPECT_EQ(lower, c.lower) << c.token;
      EXPECT_EQ(upper, c.upper) << c.token;
    }
  }
}

TEST_F(RlistTest, FieldBetweenLabelsKeepsTermsInsideARegion) {
  // Start label at word 1, end label at word 9 of paragraph 1; terms at 5 and 12.
  Rlist start = List({{1, 1, 1}}), term = List({{1, 1, 12}, {1, 1, 5}}), end = List({{1, 1, 9}});
  Between_Labels(start, term, end);
  EXPECT_EQ(Items(start), (std::vector<Hit_Reference>{{1, 1, 9}, {1, 1, 5}, {1, 1, 1}}));
}

}  // namespace
}  // namespace brev::engine
