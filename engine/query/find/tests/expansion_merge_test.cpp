// The union of an expansion's lists in one pass answers as sorting each list
// and ORing them in turn does: the same references in the same order and
// the same header, whichever way it sorts (by counting every field, by
// document and then comparing, or comparing all); and it declines, leaving
// the lists as they are, where a reference is held twice or the documents
// lie too far apart.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include "engine/query/find/expansion_merge.h"
#include "engine/query/find/rlist_operators.h"
#include "engine/query/find/sorting.h"
#include "find_fixture.h"
#include "rlist_contents.h"

namespace brev::engine {
namespace {

struct Union_Case {
  std::string name;
  int lists;
  int references;  // per list
  std::int32_t lowest_document, highest_document;
  std::uint16_t paragraphs, words;  // highest values
  enum { kOnce, kInTwoLists, kTwiceInAList } held;
  bool accepted;
};

Rlist Counted_List_Of(const std::vector<Hit_Reference>& references, std::uint16_t counter) {
  Rlist list = List_Of(references);
  list.counter = counter;
  return list;
}

std::vector<Hit_Reference> References_Of(const Rlist& list) {
  std::vector<Hit_Reference> out;
  for (std::int32_t n = 1; n <= list.Live_Count(); ++n) out.push_back(list.At(n));
  return out;
}

class ExpansionMergeTest : public testing::FindTest {};

TEST_F(ExpansionMergeTest, TheUnionAnswersAsSortingAndMergingInTurnDo) {
  const Union_Case cases[] = {
      {"every field counted", 5, 300, 1, 200, 20, 400, Union_Case::kOnce, true},
      {"fewer places than references: paragraph and word counted as one", 8, 400, 1, 200, 6, 80, Union_Case::kOnce,
       true},
      {"wide word positions: by document, then compared", 40, 50, 1, 300, 3, 60000, Union_Case::kOnce, true},
      {"documents far apart: compared", 3, 20, 1, 5000000, 2, 50, Union_Case::kOnce, true},
      {"one document and paragraph: by word only", 4, 30, 7, 7, 1, 200, Union_Case::kOnce, true},
      {"one document, wide word positions: compared", 3, 20, 8, 8, 2, 60000, Union_Case::kOnce, true},
      {"a list of one reference", 1, 1, 9, 9, 1, 1, Union_Case::kOnce, true},
      {"a reference in two lists", 6, 100, 1, 50, 4, 100, Union_Case::kInTwoLists, false},
      {"a reference twice in one list", 6, 100, 1, 50, 4, 100, Union_Case::kTwiceInAList, false},
      {"documents over 16 million apart", 2, 10, 1, 40000000, 2, 50, Union_Case::kOnce, false},
  };
  std::mt19937 random(26);
  for (const Union_Case& c : cases) {
    // Distinct references (each drawn again while it is taken), the lowest and highest document among them.
    std::vector<std::vector<Hit_Reference>> parts(static_cast<std::size_t>(c.lists));
    std::set<std::tuple<std::int32_t, std::uint16_t, std::uint16_t>> taken;
    const auto draw = [&](std::int32_t document) {
      for (;;) {
        const Hit_Reference r{document, static_cast<std::uint16_t>(1 + random() % c.paragraphs),
                              static_cast<std::uint16_t>(1 + random() % c.words)};
        if (taken.insert({r.document, r.paragraph, r.word}).second) return r;
      }
    };
    const auto span = static_cast<unsigned>(c.highest_document - c.lowest_document + 1);
    for (auto& part : parts)
      for (int k = 0; k < c.references; ++k)
        part.push_back(draw(k == 0 ? c.lowest_document : (k == 1 ? c.highest_document : c.lowest_document + static_cast<std::int32_t>(random() % span))));
    if (c.held == Union_Case::kInTwoLists) parts.back().push_back(parts.front()[2]);
    if (c.held == Union_Case::kTwiceInAList) parts[1].insert(parts[1].begin() + 5, parts[1][2]);

    // In turn: each list sorted, then ORed into the first.
    std::vector<Rlist> in_turn;
    for (std::size_t p = 0; p < parts.size(); ++p)
      in_turn.push_back(Counted_List_Of(parts[p], static_cast<std::uint16_t>(p + 1)));
    for (Rlist& list : in_turn) Sort_Rlist(list);
    Rlist expected;
    Exchange_Rlists(expected, in_turn.front());
    for (std::size_t p = 1; p < in_turn.size(); ++p) Or_Rlists_Whole(expected, in_turn[p]);

    std::vector<Rlist> lists;
    for (std::size_t p = 0; p < parts.size(); ++p)
      lists.push_back(Counted_List_Of(parts[p], static_cast<std::uint16_t>(p + 1)));
    std::vector<Rlist*> pointers;
    for (Rlist& list : lists) pointers.push_back(&list);
    Rlist united;
    ASSERT_EQ(Union_Of_Lists(pointers, united), c.accepted) << c.name;
    if (!c.accepted) {
      for (std::size_t p = 0; p < parts.size(); ++p) EXPECT_EQ(References_Of(lists[p]), parts[p]) << c.name << ": lists left as they were";
      EXPECT_EQ(united.Live_Count(), 0) << c.name;
      continue;
    }
    EXPECT_EQ(References_Of(united), References_Of(expected)) << c.name;
    EXPECT_EQ(united.Live_Count(), expected.Live_Count()) << c.name;
    EXPECT_EQ(united.counter, expected.counter) << c.name;
    EXPECT_EQ(united.distinct_documents, expected.distinct_documents) << c.name;
    EXPECT_EQ(united.hit_runs, expected.hit_runs) << c.name;
    EXPECT_EQ(united.last_document, expected.last_document) << c.name;
    EXPECT_EQ(united.last_paragraph, expected.last_paragraph) << c.name;
    EXPECT_EQ(united.last_word, expected.last_word) << c.name;
    EXPECT_EQ(united.Page_Count(), expected.Page_Count()) << c.name;
    for (const Rlist& list : lists) EXPECT_TRUE(list.Freed()) << c.name;
  }
}

}  // namespace
}  // namespace brev::engine
