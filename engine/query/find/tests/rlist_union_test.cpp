// The union of many reference lists in one pass against the two-list OR
// merges it stands for.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/frame/errors.h"
#include "engine/query/find/find_state.h"
#include "engine/query/find/rlist.h"
#include "engine/query/find/rlist_operators.h"
#include "rlist_contents.h"

namespace brev::engine {
namespace {

// What a caller reads of a merged list besides its references.
std::string Header(const Rlist& list) {
  return "count " + std::to_string(list.Live_Count()) + " counter " + std::to_string(list.counter) + " documents " +
         std::to_string(list.Freed() ? 0 : list.distinct_documents) + " runs " +
         std::to_string(list.Freed() ? 0 : list.hit_runs) + " common " + std::to_string(list.common) + " expanded " +
         std::to_string(list.expanded) + " growable " + std::to_string(list.growable);
}

bool Greater(const Hit_Reference& a, const Hit_Reference& b) { return Compare_References(a, b) == 2; }

// A word's list: `count` references over documents 1..documents, a few
// paragraphs and words, in descending order; `repeats` lets a reference
// stand twice in a row.
Rlist Word_List(std::mt19937& random, int count, int documents, bool repeats) {
  std::uniform_int_distribution<int> document(1, documents), paragraph(1, 3), word(1, 40), coin(0, 9);
  std::vector<Hit_Reference> references;
  for (int n = 0; n < count; ++n)
    references.push_back({document(random), static_cast<std::uint16_t>(paragraph(random)),
                          static_cast<std::uint16_t>(word(random))});
  std::sort(references.begin(), references.end(), Greater);
  if (!repeats) references.erase(std::unique(references.begin(), references.end()), references.end());
  else if (!references.empty() && coin(random) < 5) references.insert(references.begin() + count / 2, references[count / 2]);
  Rlist list;
  for (const Hit_Reference& r : references) list.Push(r);
  list.counter = 1;
  list.Clear_Rlist_Growable();
  return list;
}

// The lists merged two at a time, each into the growing first one.
Rlist Merged_In_Turn(std::vector<Rlist> lists) {
  for (std::size_t n = 1; n < lists.size(); ++n) Or_Rlists(lists.front(), lists[n]);
  return std::move(lists.front());
}

// The two-list merges the one-pass union stands for.
Rlist Merged_Shortest_First(std::vector<Rlist> lists) {
  Or_Rlists_Shortest_First(lists);
  return std::move(lists.front());
}

class RlistUnionTest : public ::testing::Test {
 protected:
  void SetUp() override { Begin_Export_Call(); }
  void TearDown() override { Find() = FindState{}; }
};

struct UnionCase {
  const char* name;
  int lists, longest, documents;
  bool repeats;        // references twice in a list
  bool empty_and_common;  // an empty and a common list among them
};

TEST_F(RlistUnionTest, OnePassGivesTheAnswerOfTwoListMerges) {
  const UnionCase cases[] = {
      {"two lists, shared documents", 2, 200, 20, false, false},
      {"many words of few documents", 21, 300, 6, false, false},
      {"many words of many documents", 12, 150, 400, false, false},
      {"a reference in several lists and twice in one", 8, 120, 5, true, false},
      {"empty and common lists among them", 6, 80, 30, false, true},
      {"one document only", 5, 60, 1, true, false},
  };
  std::mt19937 random(33);
  for (const UnionCase& c : cases) {
    for (int round = 0; round < 20; ++round) {
      std::vector<Rlist> lists;
      for (int n = 0; n < c.lists; ++n) {
        const int count = std::uniform_int_distribution<int>(1, c.longest)(random);
        lists.push_back(Word_List(random, count, c.documents, c.repeats));
      }
      if (c.empty_and_common) {
        lists.insert(lists.begin() + 1, Rlist{});
        lists.emplace_back();
        lists.back().common = true;
      }
      const Rlist in_turn = Merged_In_Turn(lists);
      const Rlist shortest_first = Merged_Shortest_First(lists);
      Or_Many_Rlists(lists);
      ASSERT_EQ(lists.size(), 1u) << c.name;
      for (const Rlist* expected : {&in_turn, &shortest_first}) {
        EXPECT_EQ(Items(lists.front()), Items(*expected)) << c.name << ", round " << round;
        EXPECT_EQ(Header(lists.front()), Header(*expected)) << c.name << ", round " << round;
      }
    }
  }
}

TEST_F(RlistUnionTest, OneListHoldingReferencesStandsForTheUnion) {
  std::vector<Rlist> lists(3);
  lists[0].common = true;
  lists[2].Push({7, 1, 2});
  lists[2].Push({3, 1, 1});
  lists[2].counter = 4;
  lists[2].expanded = true;
  lists[2].Clear_Rlist_Growable();
  const std::string header = Header(lists[2]);
  Or_Many_Rlists(lists);
  EXPECT_EQ(Items(lists.front()), (std::vector<Hit_Reference>{{7, 1, 2}, {3, 1, 1}}));
  EXPECT_EQ(Header(lists.front()), header);

  std::vector<Rlist> nothing(2);
  Or_Many_Rlists(nothing);
  EXPECT_EQ(nothing.front().Live_Count(), 0);
}

// A damaged chain can hand over references out of order, and a curfew stops
// each merge where it is reached: both take the two-list merges' answer.
TEST_F(RlistUnionTest, ListsOutOfOrderAndCurfewsMergeTwoAtATime) {
  std::mt19937 random(7);
  for (int damaged_at : {0, 1, 5}) {
    std::vector<Rlist> lists;
    for (int n = 0; n < 6; ++n) lists.push_back(Word_List(random, 30 + 10 * n, 8, false));
    Rlist& damaged = lists[static_cast<std::size_t>(damaged_at)];
    std::swap(damaged.At(3), damaged.At(damaged.Live_Count() - 2));  // an ascent inside the list
    ASSERT_FALSE(References_Descending(damaged));
    const Rlist expected = Merged_Shortest_First(lists);
    Or_Many_Rlists(lists);
    EXPECT_EQ(Items(lists.front()), Items(expected)) << "damaged list " << damaged_at;
    EXPECT_EQ(Header(lists.front()), Header(expected)) << "damaged list " << damaged_at;
  }
  // An ascent from one document to a higher one.
  std::vector<Rlist> lists(2);
  for (const Hit_Reference& r : std::vector<Hit_Reference>{{5, 1, 1}, {9, 1, 1}, {2, 1, 1}}) lists[0].Push(r);
  for (const Hit_Reference& r : std::vector<Hit_Reference>{{9, 1, 3}, {4, 1, 1}}) lists[1].Push(r);
  const Rlist expected = Merged_Shortest_First(lists);
  Or_Many_Rlists(lists);
  EXPECT_EQ(Items(lists.front()), Items(expected));

  std::vector<Rlist> curfewed;
  for (int n = 0; n < 5; ++n) curfewed.push_back(Word_List(random, 40, 10, false));
  Find().curfew = 70;
  const Rlist cut = Merged_Shortest_First(curfewed);
  Begin_Export_Call();
  Or_Many_Rlists(curfewed);
  EXPECT_EQ(Items(curfewed.front()), Items(cut));
  EXPECT_EQ(curfewed.front().Live_Count(), 70);
}

}  // namespace
}  // namespace brev::engine

namespace brev::engine {
namespace {

// A list reading shared references (a kept chain's) merged with a much
// shorter one gives what merging an own copy gives, both ways round: words
// of the same documents and of others, references met in both, repeats,
// and documents whose references do not descend. The list made so notes
// it (until it changes).
TEST_F(RlistUnionTest, AShortListMergedIntoSharedReferencesGivesThePlainMerge) {
  std::mt19937 random(11);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const Rlist long_list = Word_List(random, 600 + static_cast<int>(random() % 400), 150, round % 3 == 0);
    // The short list: its own references (some in documents the long one
    // lacks) and some of the long one's, in few of its documents.
    std::vector<Hit_Reference> references = Items(Word_List(random, 1 + static_cast<int>(random() % 12), 200, round % 4 == 0));
    for (int k = round % 3; k > 0; --k) references.push_back(long_list.At(1 + static_cast<std::int32_t>(random() % 600)));
    std::sort(references.begin(), references.end(), Greater);
    if (round % 5 == 0 && references.size() >= 2) std::swap(references[0], references[1]);  // out of order
    Rlist short_list;
    for (const Hit_Reference& r : references) short_list.Push(r);
    const bool documents_descend = std::is_sorted(references.begin(), references.end(), [](const Hit_Reference& a, const Hit_Reference& b) {
      return a.document > b.document;
    });
    auto kept = std::make_shared<const std::vector<Hit_Reference>>(Items(long_list));
    for (const bool shared_left : {true, false}) {
      Rlist shared;
      ASSERT_TRUE(shared.Share_References(kept, long_list.distinct_documents, long_list.hit_runs));
      shared.counter = 1;
      Rlist plain = long_list, other = short_list, other_copy = short_list;
      Rlist& left = shared_left ? shared : other;
      Rlist& right = shared_left ? other : shared;
      Rlist& plain_left = shared_left ? plain : other_copy;
      Rlist& plain_right = shared_left ? other_copy : plain;
      Or_Rlists(left, right);
      Or_Rlists(plain_left, plain_right);
      // The header first: a patched union is written out when first read.
      EXPECT_EQ(Header(left), Header(plain_left));
      EXPECT_EQ(left.last_document, plain_left.last_document);
      EXPECT_EQ(left.last_paragraph, plain_left.last_paragraph);
      EXPECT_EQ(left.last_word, plain_left.last_word);
      EXPECT_EQ(left.Page_Count(), plain_left.Page_Count());
      EXPECT_EQ(left.Patched_From() != nullptr, documents_descend);
      EXPECT_EQ(Items(left), Items(plain_left));
      EXPECT_EQ(left.Patched_From() != nullptr, documents_descend);  // reading changes nothing
    }
  }
}

// A patched union changed before it is read changes as the plain union
// does, and no longer stands for the patched references (room made for more
// leaves them as they are).
TEST_F(RlistUnionTest, APatchedUnionChangesAsThePlainOne) {
  std::mt19937 random(12);
  const Rlist long_list = Word_List(random, 800, 100, false);
  const Rlist short_list = Word_List(random, 10, 120, false);  // in few of its documents
  auto kept = std::make_shared<const std::vector<Hit_Reference>>(Items(long_list));
  const auto merged = [&](bool shared) {
    Rlist left, other = short_list;
    if (shared) EXPECT_TRUE(left.Share_References(kept, long_list.distinct_documents, long_list.hit_runs));
    else left = long_list;
    left.counter = 1;
    Or_Rlists(left, other);
    EXPECT_EQ(left.Patched_From() != nullptr, shared);
    return left;
  };
  struct Case {
    const char* what;
    std::function<void(Rlist&)> change;
    bool still_patched;
  };
  const Case cases[] = {
      {"written through At", [](Rlist& l) { l.At(700).word = 1; }, false},
      {"cut", [](Rlist& l) { l.Truncate(500); }, false},
      {"pushed", [](Rlist& l) {
         l.Set_Rlist_Growable();
         l.Push({0, 1, 1});
       }, false},
      {"page sought", [](Rlist& l) {
         l.Set_Rlist_Growable();
         l.Seek_Rlist_Page(l.count + 300);
       }, true},
      {"reset and pushed", [](Rlist& l) {
         l.Reset_Rlist();
         l.Push({5, 5, 5});
       }, false},
      {"initialised", [](Rlist& l) { l.Init_Rlist(); }, false},
      {"freed", [](Rlist& l) { l.Free_Rlist(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rlist list = merged(true), plain = merged(false);
    const Rlist copy = list;  // a copy stands for the same references
    c.change(list);
    c.change(plain);
    EXPECT_EQ(list.Patched_From() != nullptr, c.still_patched);
    EXPECT_EQ(Header(list), Header(plain));
    EXPECT_EQ(Items(list), Items(plain));
    EXPECT_NE(copy.Patched_From(), nullptr);
    EXPECT_EQ(Items(copy), Items(merged(false)));
  }
}

}  // namespace
}  // namespace brev::engine
