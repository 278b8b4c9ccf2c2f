/*
 * Sorts the documents of a stubbed index result and checks the order in which their numbers come
 * back. SortSearchResults feeds the hits of a PageWalk to the sort, and ReadSortedNumbers is asked
 * for the sorted numbers once the feed has answered Fed. Other cases replace the sort calls with
 * stubs, or stop the feed through its yield hook, to reach the outcomes NotBegun, Failed and Left.
 */
#include "results/sorted_view.h"

#include <gtest/gtest.h>

#include "forms/testing/harness.h"
#include "walk_fixture.h"

namespace brev::results {
namespace {

class Sorted : public testkit::WalkFixture {
 protected:
  Sorted() {
    const std::vector<std::pair<std::string, core::Date>> documents{
        {"R-B", {2024, 3, 1}}, {"R-A", {2024, 1, 1}}, {"R-C", {2024, 3, 1}}, {"R-D", {2023, 12, 31}}};
    int32_t n = 0;
    for (const auto& [registration, dated] : documents) {
      ++n;
      Document(n, "ROSE", {{&core::DOCS_registration, registration}, {&core::DOCS_date, dated}});
      // Numbers go in rising, because NextHit answers the first hit greater than the current one
      // and would pass over a smaller number placed later.
      hits.push_back(n);
    }
    // Without an override the registration stays R5, which sorts after R-D: '-' is 0x2D and '5' is
    // 0x35.
    Document(5, "ROSE");  // no date: a blank key
    hits.push_back(5);
  }
  // The failure test installs an end call that captures a local by reference, so the stubs must be
  // replaced before another test sorts.
  ~Sorted() override { SetSortCalls({}); }

  // A feed that does not answer Fed gives an empty list, so an order comparison fails instead of
  // reading an unfinished sort. Pass -1 for ascending and 0 for descending.
  std::vector<std::string> SortDocuments(int field, int16_t ascending, int limit, bool& cut) {
    ListLabels labels = DesignLabels(ListKind::Documents);
    labels.captions["parent"] = "W";
    PageWalk walk(ListKind::Documents, labels);
    if (SortSearchResults(walk, field, ascending, false, limit, cut, {}) != FeedResult::Fed) return {};
    return ReadSortedNumbers(ListKind::Documents, field);
  }

  forms::testing::Harness h_;
};

TEST_F(Sorted, KeysEitherWayWithTheNumberBreakingTies) {
  bool cut = false;
  EXPECT_EQ(SortDocuments(1, -1, 0, cut),
            (std::vector<std::string>{"00000002", "00000001", "00000003", "00000004", "00000005"}))
      << "by registration number, as unsigned bytes: R- before R5";
  // Documents 1 and 3 share a date, so their keys 2024030100000001 and 2024030100000003 differ in
  // the number alone, and descending order puts 3 first.
  EXPECT_EQ(SortDocuments(4, 0, 0, cut),
            (std::vector<std::string>{"00000003", "00000001", "00000002", "00000004", "00000005"}))
      << "dated, newest first; equal dates in descending number order; no date last";
  EXPECT_EQ(SortDocuments(4, -1, 0, cut).front(), "00000005") << "no date sorts blank, first ascending";
  EXPECT_FALSE(cut);
  const std::string record = BuildSortRecord(ListKind::Documents, 4, 2);
  EXPECT_EQ(record.size(), 64u);
  EXPECT_EQ(record.substr(0, 16), "2024010100000002");
  EXPECT_EQ(BuildSortRecord(ListKind::Documents, 4, 77), std::string(64, ' ')) << "no such record";
  EXPECT_EQ(BuildSortRecord(ListKind::Folders, 2, 1).size(), 256u);
}

TEST_F(Sorted, LimitExactlyAndOneMore) {
  bool cut = false;
  EXPECT_EQ(SortDocuments(1, -1, 5, cut).size(), 5u);
  EXPECT_FALSE(cut);
  EXPECT_TRUE(h_.Ui().Prompts().empty());
  EXPECT_EQ(SortDocuments(1, -1, 4, cut).size(), 4u);
  EXPECT_TRUE(cut);
  // Comparing the whole list also proves that the cut sort prompted just once.
  EXPECT_EQ(h_.Ui().Prompts(),
            std::vector<std::string>{"Only first 4 records are available for viewing in sorted order."});
}

TEST_F(Sorted, BeginAndReleaseFailures) {
  int ends = 0;
  SetSortCalls({.begin = [](int16_t, int16_t) -> int16_t { return 1; },
                .release = [](const std::string&) -> int16_t { return 0; },
                .take = [](std::string&) -> int16_t { return 0; },
                .end = [&]() -> int16_t { ++ends; return 0; }});
  bool cut = false;
  ListLabels labels = DesignLabels(ListKind::Folders);
  PageWalk folders(ListKind::Folders, labels);
  EXPECT_EQ(SortSearchResults(folders, 1, -1, false, 0, cut, {}), FeedResult::NotBegun);
  EXPECT_EQ(h_.Ui().Prompts(), std::vector<std::string>{"Can't sort records."});
  PageWalk documents(ListKind::Documents, DesignLabels(ListKind::Documents));
  EXPECT_EQ(SortSearchResults(documents, 1, -1, false, 0, cut, {}), FeedResult::NotBegun);
  EXPECT_EQ(h_.Ui().Prompts().size(), 1u) << "the documents list falls back silently";

  SetSortCalls({.begin = [](int16_t, int16_t) -> int16_t { return 0; },
                .release = [](const std::string&) -> int16_t { return 3; },
                .take = [](std::string&) -> int16_t { return 0; },
                .end = [&]() -> int16_t { ++ends; return 0; }});
  EXPECT_EQ(SortSearchResults(documents, 1, -1, false, 0, cut, {}), FeedResult::Failed);
  // The count covers all three attempts, so it also shows that neither failed begin called end.
  EXPECT_EQ(ends, 1) << "a refused record ends the sort";
  EXPECT_EQ(h_.Ui().Prompts().back(), "Can't sort records.");
}

TEST_F(Sorted, FeedLeftWhenTheWindowGoes) {
  bool cut = false;
  PageWalk walk(ListKind::Documents, DesignLabels(ListKind::Documents));
  int yields = 0;
  FeedHooks hooks;
  // Answers true, true, false: the feed is told to leave at the third call, and the count below
  // shows it does not ask again.
  hooks.yield = [&] { return ++yields < 3; };
  EXPECT_EQ(SortSearchResults(walk, 1, -1, false, 0, cut, hooks), FeedResult::Left);
  EndSort();
  EXPECT_EQ(yields, 3);
}

}  // namespace
}  // namespace brev::results
