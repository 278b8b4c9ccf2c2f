#include "core/cascader.h"

#include <gtest/gtest.h>

#include "forms/testing/harness.h"
#include "forms/text_controls.h"

namespace brev::core {
namespace {

// Five caption and field pairs: 0, 1 (hidden), 2 and 4 in the left columns,
// 3 beside pair 0, its caption starting where pair 0's field ends.
class Pairs : public forms::Form {
 public:
  Pairs() : Form("pairs") {
    Move(0, 0, 8000, 1200);
    const int lefts[5] = {100, 100, 100, 3000, 100};
    for (int i = 0; i < 5; ++i) {
      auto* caption = Add<forms::Label>("Caption", {.index = i});
      auto* field = Add<forms::TextBox>("Field", {.index = i});
      caption->Move(lefts[i], 0, 800, 250);
      field->Move(lefts[i] + 900, 0, 2000, 300);
      pairs.push_back({caption, field, i == 1});
    }
  }
  std::vector<CascadePair> pairs;
};

TEST(Cascader, PlacesPairsWithoutGapsOrOverlaps) {
  forms::testing::Harness h;
  auto& form = h.Load<Pairs>();
  clsCascader cascader;
  cascader.setForm(form);
  cascader.setTopBoundary(250);
  cascader.setFieldsAndCaptions(form.pairs);
  cascader.hideAllFieldsAndCaptions();
  cascader.placeFieldsAndCaptions();

  struct Expected {
    bool visible;
    int top;
  } expected[] = {
      {true, 250},   // first at the top boundary
      {false, 0},    // hidden: takes no room
      {true, 600},   // 50 below pair 0's field (250 + 300 + 50)
      {true, 250},   // only touches pair 0: beside it
      {false, 0},    // no room above the form's bottom
  };
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(form.pairs[i].caption->Visible(), expected[i].visible) << i;
    EXPECT_EQ(form.pairs[i].field->Visible(), expected[i].visible) << i;
    if (expected[i].visible) {
      EXPECT_EQ(form.pairs[i].caption->Top(), expected[i].top) << i;
      EXPECT_EQ(form.pairs[i].field->Top(), expected[i].top) << i;
    }
  }
  // The last candidate of pair 4: below pair 2 (600 + 300 + 50), 300 high.
  EXPECT_EQ(cascader.getBottomBoundary(), 1250);
}

TEST(Cascader, AllHiddenLeavesTheBoundaryAtZero) {
  forms::testing::Harness h;
  auto& form = h.Load<Pairs>();
  for (auto& pair : form.pairs) pair.hidden = true;
  clsCascader cascader;
  cascader.setForm(form);
  cascader.setFieldsAndCaptions(form.pairs);
  cascader.placeFieldsAndCaptions();
  EXPECT_EQ(cascader.getBottomBoundary(), 0);
}

}  // namespace
}  // namespace brev::core
