// The flex grid's placement and scrolling, rows added from tab-separated
// texts, and a control's container chain and tab order.
#include <gtest/gtest.h>

#include <QApplication>

#include "forms/button_controls.h"
#include "forms/container_controls.h"
#include "forms/run_time_error.h"
#include "forms/testing/harness.h"
#include "forms/text_controls.h"
#include "forms/view_controls.h"

namespace brev::forms {
namespace {

using testing::Harness;

// Lays controls out on an empty form and reads back where they ended up: which grid rows and
// columns are in view, where added rows go, which container holds a control and which tab index it
// has. Each test loads its own Bench and puts its controls on it through Make. Calls that must
// fail run through ErrorOf, which turns the run-time error into a number to compare.
class Bench : public Form {
 public:
  Bench() : Form("frmBench") { Move(0, 0, 9000, 6000); }
  template <class T>
  T* Make(std::string name, Placement where = {}) {
    return Add<T>(std::move(name), where);
  }
};

// Gives 0 when f ends without an error. An exception of another type passes through and fails the
// test.
int ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const RunTimeError& e) {
    return e.Number();
  }
  return 0;
}

TEST(FlexGridView, PositionsVisibilityAndScrolling) {
  Harness h;
  auto& form = h.Load<Bench>();
  form.Show();
  auto* grid = form.Make<MSFlexGrid>("MSFlex");
  grid->Move(360, 240, 3000, 1500);
  grid->SetCols(4);
  grid->SetRows(30);
  for (int c = 0; c < 4; ++c) grid->SetColWidth(c, 1200);
  for (int r = 0; r < 30; ++r) grid->SetRowHeight(r, 240);
  h.Process();
  EXPECT_EQ(grid->RowPos(2) - grid->RowPos(1), grid->RowHeight(1));
  EXPECT_EQ(grid->ColPos(1) - grid->ColPos(0), 1200);
  EXPECT_TRUE(grid->RowIsVisible(1));
  // At 240 a row the height of 1500 has room for about six rows, and row 20 starts at 4800.
  // Likewise column 3 starts at 3600, beyond the width of 3000.
  EXPECT_FALSE(grid->RowIsVisible(20));
  EXPECT_TRUE(grid->ColIsVisible(1));
  EXPECT_FALSE(grid->ColIsVisible(3));
  EXPECT_EQ(grid->TopRow(), 1);
  EXPECT_EQ(grid->LeftCol(), 1);

  grid->SetRow(25);
  h.Process();
  EXPECT_FALSE(grid->RowIsVisible(25)) << "setting Row does not scroll";
  grid->SetTopRow(20);
  h.Process();
  EXPECT_TRUE(grid->RowIsVisible(20));
  EXPECT_FALSE(grid->RowIsVisible(1));
  EXPECT_EQ(grid->TopRow(), 20);
  grid->SetLeftCol(3);
  h.Process();
  EXPECT_TRUE(grid->ColIsVisible(3));
  // Thirty rows are numbered 0 to 29, so 30 is the first row that does not exist.
  EXPECT_EQ(ErrorOf([&] { grid->SetTopRow(30); }), 30009);
  EXPECT_EQ(ErrorOf([&] { grid->SetTopRow(0); }), 30009) << "a fixed row";
  EXPECT_EQ(ErrorOf([&] { grid->SetLeftCol(4); }), 30010);
}

TEST(FlexGridView, AddItemInsertsTabSeparatedCells) {
  Harness h;
  auto& form = h.Load<Bench>();
  auto* grid = form.Make<MSFlexGrid>("MSFlex");
  grid->SetCols(4);
  grid->SetRows(3);
  grid->SetTextMatrix(1, 0, "old");
  grid->AddItem("Caption\t       \t\t12", 1);
  EXPECT_EQ(grid->Rows(), 4);
  EXPECT_EQ(grid->TextMatrix(1, 0), "Caption");
  EXPECT_EQ(grid->TextMatrix(1, 1), "       ");
  EXPECT_EQ(grid->TextMatrix(1, 2), "");
  EXPECT_EQ(grid->TextMatrix(1, 3), "12");
  EXPECT_EQ(grid->TextMatrix(2, 0), "old") << "pushed down";
  grid->AddItem("last");
  EXPECT_EQ(grid->TextMatrix(4, 0), "last");
  // The grid has five rows by now, so 9 is past the end.
  EXPECT_EQ(ErrorOf([&] { grid->AddItem("x", 9); }), 30009);
}

TEST(ControlPlacement, ContainerChainAndTabOrder) {
  Harness h;
  auto& form = h.Load<Bench>();
  auto* frame = form.Make<Frame>("Frame1");
  auto* inner = form.Make<TextBox>("Text1", In(*frame));
  auto* a = form.Make<TextBox>("TextA");
  auto* b = form.Make<CommandButton>("cmdB");
  EXPECT_EQ(&inner->ContainerOf(), static_cast<Container*>(frame));
  EXPECT_EQ(&frame->ContainerOf(), static_cast<Container*>(&form));
  // Indexes follow the order of creation, and a control inside a frame counts too: frame 0, inner
  // 1, a 2, b 3.
  EXPECT_EQ(a->TabIndex(), 2);
  b->SetTabIndex(0);
  EXPECT_EQ(b->TabIndex(), 0);
  EXPECT_EQ(frame->TabIndex(), 1);
  EXPECT_EQ(a->TabIndex(), 3);
  // Before this the order is b, frame, inner, a; after it b, a, frame, inner.
  a->SetTabIndex(1);
  EXPECT_EQ(b->Widget()->nextInFocusChain(), a->Widget()) << "the Tab key follows the order";
  EXPECT_EQ(frame->TabIndex(), 2);
  a->SetTabIndex(99);
  EXPECT_EQ(a->TabIndex(), 3) << "clamped to the end";
  EXPECT_EQ(frame->TabIndex(), 1);
}

}  // namespace
}  // namespace brev::forms
