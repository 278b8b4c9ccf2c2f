// In-place editing of a grid's cells on a small window with the editors
// beside the grid.
#include <gtest/gtest.h>

#include <QApplication>

#include "extmeta/grid_editing.h"
#include "extmeta/multivalue.h"
#include "forms/button_controls.h"
#include "forms/container_controls.h"
#include "forms/list_controls.h"
#include "forms/testing/harness.h"
#include "forms/text_controls.h"

namespace brev::extmeta {
namespace {

// Drives the cell editing functions on a form whose text box, combo box and check box sit beside a
// framed grid. The fixture loads and shows the form and registers its grid as the one being
// edited. Tests then pick a cell through the grid's row and column, show an editor, save or send a
// key, and read the grid back. The functions share the registered grid and the store of long
// texts, so registration has to come before the other calls.
class Editing : public forms::Form {
 public:
  Editing() : Form("frmEditing") {
    Move(0, 0, 9000, 6000);
    Frame1 = Add<forms::Frame>("Frame1");
    Frame1->Move(200, 300, 8000, 4000);
    // The grid's parent is the frame, while the editors belong to the form. Editor positions
    // therefore have to add the frame's 200 and 300 to the grid's own 100 and 150.
    Grid = Add<forms::MSFlexGrid>("MSFlex", forms::In(*Frame1));
    Grid->Move(100, 150, 6000, 1500);
    Grid->SetCols(4);
    // Twelve rows don't fit into a height of 1500, which gives the tests a row that is out of
    // view.
    Grid->SetRows(12);
    for (int c = 0; c < 4; ++c) Grid->SetColWidth(c, 1400);
    Text = Add<forms::TextBox>("txtsearch");
    Combo = Add<forms::ComboBox>("cmboperator");
    Combo->SetStyle(forms::vbComboDropdownList);
    for (const char* item : {"        ", "Equal To", "Contains"}) Combo->AddItem(item);
    Check = Add<forms::CheckBox>("chk");
    // Hidden at the start, so that a visible editor proves ShowCellEditor showed it.
    for (forms::Control* c : std::initializer_list<forms::Control*>{Text, Combo, Check}) c->SetVisible(false);
  }
  forms::Frame* Frame1;
  forms::MSFlexGrid* Grid;
  forms::TextBox* Text;
  forms::ComboBox* Combo;
  forms::CheckBox* Check;
};

class GridEditingTest : public ::testing::Test {
 protected:
  GridEditingTest() : form_(h_.Load<Editing>()) {
    form_.Show();
    SetEditGrid(*form_.Grid);
    h_.Process();
  }
  // Must stay declared before form_, because members are initialised in this order and form_ comes
  // from h_.Load.
  forms::testing::Harness h_;
  Editing& form_;
};

TEST_F(GridEditingTest, EditorsLieOverTheCellWithTheFrameOffsetsAndGoOffViewWithIt) {
  forms::MSFlexGrid& grid = *form_.Grid;
  grid.SetRow(2);
  grid.SetCol(1);
  grid.SetText("abc");
  ShowCellEditor(*form_.Text);
  const int left = 200 + 100 + grid.ColPos(1) + 30 + 45, top = 300 + 150 + grid.RowPos(2) + 15 + 46;
  EXPECT_EQ(form_.Text->Left(), left);
  EXPECT_EQ(form_.Text->Top(), top);
  // With a column of 1400 the box is 1310 wide, 45 less on either side.
  EXPECT_EQ(form_.Text->Width(), grid.ColWidth(1) - 90);
  EXPECT_EQ(form_.Text->Text(), "abc");
  EXPECT_TRUE(form_.Text->Visible());
  ShowCellEditor(*form_.Combo);
  EXPECT_EQ(form_.Combo->Left(), 200 + 100 + grid.ColPos(1) + 60);
  EXPECT_EQ(form_.Combo->Top(), 300 + 150 + grid.RowPos(2) - 30 + 80);

  grid.SetRow(11);
  // Stops the test here if row 11 is visible, since the position checked next only applies to a
  // cell out of view.
  ASSERT_FALSE(grid.RowIsVisible(11));
  PositionCellEditor(*form_.Text);
  // The box is parked left of the form rather than hidden: 1310 wide, it lands at -1355.
  EXPECT_EQ(form_.Text->Left(), -45 - form_.Text->Width());
  ScrollCellIntoView();
  h_.Process();
  EXPECT_TRUE(grid.RowIsVisible(11));
}

TEST_F(GridEditingTest, LongTextsLiveInTheStoreAndKeepTheirEntry) {
  forms::MSFlexGrid& grid = *form_.Grid;
  grid.SetRow(1);
  grid.SetCol(2);
  const std::string long_text(251, 'x');
  SaveCellEditor(long_text);
  const std::string cell = grid.Text();
  // The cell holds a 250-character preview, 247 characters plus three dots, then a line feed and
  // the number of the entry with the full text.
  EXPECT_EQ(cell, std::string(247, 'x') + "...\n1");
  ShowCellEditor(*form_.Text);
  EXPECT_EQ(form_.Text->Text(), long_text);
  SaveCellEditor(long_text + "y");
  // The added y lies beyond the first 247 characters and the entry number stays 1, so the cell's
  // text doesn't change although the stored text does.
  EXPECT_EQ(grid.Text(), cell) << "the same entry";
  EXPECT_EQ(mvbExtract(LongCellTextStores[static_cast<size_t>(EditGridIndex)], 1), long_text + "y");
  // Registered again, the grid finds its store.
  const int16_t index = EditGridIndex;
  SetEditGrid(grid);
  EXPECT_EQ(EditGridIndex, index);
}

TEST_F(GridEditingTest, CheckBoxesWriteTheirTextsAndAGrayedOneNothing) {
  forms::MSFlexGrid& grid = *form_.Grid;
  grid.SetRow(3);
  grid.SetCol(3);
  grid.SetText("True");
  ShowCellEditor(*form_.Check);
  h_.Process();
  EXPECT_EQ(form_.Check->Value(), 1);
  form_.Check->SetValue(0);
  SaveCellEditor();
  EXPECT_EQ(grid.Text(), "False");
  // Value 2 is the grayed state. The cell keeps the False from the save before.
  form_.Check->SetValue(2);
  SaveCellEditor();
  EXPECT_EQ(grid.Text(), "False");
}

TEST_F(GridEditingTest, KeysMoveTheCellAndBeepAtTheEdges) {
  forms::MSFlexGrid& grid = *form_.Grid;
  struct Step {
    int row, col, key, shift;
    bool moved;
    int to_row, to_col;
  };
  const std::vector<Step> steps = {
      {11, 3, 13, 0, false, 11, 3},  // Enter on the last cell
      {1, 1, 13, 1, false, 1, 1},    // Shift+Enter on the first scrollable cell
      {1, 3, 13, 0, true, 2, 1},     // Enter at a row's end: next row's first column
      {2, 1, 13, 1, true, 1, 3},     // Shift+Enter back
      {5, 2, 40, 0, true, 6, 2},     // Down
      {1, 2, 38, 0, false, 1, 2},    // Up on the first scrollable row
      {5, 2, 36, 2, true, 1, 1},     // Ctrl+Home
      {5, 2, 35, 0, true, 5, 3},     // End
      {5, 2, 37, 0, true, 5, 1},     // Left on the grid
      {5, 2, 65, 0, false, 5, 2},    // any other key
  };
  for (const Step& s : steps) {
    grid.SetRow(s.row);
    grid.SetCol(s.col);
    // What a key does depends on the control with the focus, so each step starts from the grid;
    // the combo box below treats Down differently.
    h_.Focus(form_, "MSFlex");
    // HandleEditorKey changes the key through a reference, so it gets a copy and the step keeps
    // the original for the checks.
    int key = s.key;
    EXPECT_EQ(HandleEditorKey(key, s.shift), s.moved) << s.row << "," << s.col << " key " << s.key;
    EXPECT_EQ(grid.Row(), s.to_row) << "key " << s.key;
    EXPECT_EQ(grid.Col(), s.to_col) << "key " << s.key;
    // A handled key is set to 0 even when the cell can't move, as with Enter on cell 11,3. Only
    // the unhandled 65 comes back unchanged.
    EXPECT_EQ(key, s.key == 65 ? 65 : 0);
  }
  // Down in a combo box keeps the cell and leaves the key to the box.
  grid.SetRow(4);
  grid.SetCol(1);
  ShowCellEditor(*form_.Combo);
  h_.Focus(form_, "cmboperator");
  int key = 40;
  // True doesn't always mean that the cell moved: here the row stays 4 and the key stays 40.
  EXPECT_TRUE(HandleEditorKey(key, 0));
  EXPECT_EQ(key, 40);
  EXPECT_EQ(grid.Row(), 4);
}

}  // namespace
}  // namespace brev::extmeta
