/*
 * Edits flex grid cells through a separate control laid over the current cell. SetEditGrid must
 * come first: it picks the grid and the store of long texts that the functions working on the grid
 * then use. ShowCellEditor places the control and loads the cell, SaveCellEditor writes the
 * control's text back, and HandleEditorKey moves the current cell and scrolls it into view. A text
 * over the length limit stays whole in the store, while the cell keeps a shortened text with the
 * number of its entry. Once the grid is gone, the functions that need it do nothing.
 */
#include "extmeta/grid_editing.h"

#include <QApplication>
#include <QWidget>
#include <cmath>

#include "core/texts.h"
#include "extmeta/multivalue.h"
#include "forms/button_controls.h"
#include "forms/form.h"
#include "forms/list_controls.h"
#include "forms/run_time_error.h"
#include "forms/text_controls.h"
#include "forms/ui_services.h"

namespace brev::extmeta {

// Grid names divided by attribute marks. A name's position is also the index of its entry in
// LongCellTextStores, so removing or reordering names would give grids the wrong store.
std::string EditGridNames;
int16_t EditGridIndex = 0;
std::vector<std::string> LongCellTextStores{""};
std::string CheckBoxTrueText, CheckBoxFalseText;

namespace {

forms::MSFlexGrid* edit_grid = nullptr;
// Tells whether the raw pointer may still be used; take the grid through Grid(), which checks it.
std::weak_ptr<const void> edit_grid_alive;

constexpr int kKeyEnter = 13, kKeyEnd = 35, kKeyHome = 36, kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39,
              kKeyDown = 40;
constexpr int kShiftMask = 1, kCtrlMask = 2;

forms::MSFlexGrid* Grid() { return edit_grid_alive.expired() ? nullptr : edit_grid; }

std::string& Store() { return LongCellTextStores.at(static_cast<size_t>(EditGridIndex)); }

// The store entry a cell text refers to, or 0.
int ReferencedEntry(const std::string& cell) {
  // SaveCellEditor puts the line break exactly at the limit and the entry number after it; a cell
  // without that form holds its own text.
  if (cell.size() <= kLongCellLimit || cell[kLongCellLimit] != '\n') return 0;
  try {
    return std::stoi(cell.substr(kLongCellLimit + 1));
  } catch (const std::exception&) {
    return 0;
  }
}

// The name of a container: a form's or a control's.
std::string ContainerName(forms::Container& container) {
  if (auto* control = dynamic_cast<forms::Control*>(&container)) return control->Name();
  if (auto* form = dynamic_cast<forms::Form*>(&container)) return form->Name();
  return {};
}

bool IsKind(const forms::Control& control, forms::ControlKind kind) { return control.Kind() == kind; }

}  // namespace

forms::MSFlexGrid* EditGrid() { return Grid(); }

forms::Control* ActiveEditControl() {
  forms::MSFlexGrid* grid = Grid();
  QWidget* focus = QApplication::focusWidget();
  if (grid == nullptr || focus == nullptr) return nullptr;
  // The nearest control at or above the focus widget (a box's own parts, a
  // frame around it).
  for (QWidget* widget = focus; widget != nullptr; widget = widget->parentWidget())
    for (forms::Control* control : grid->Parent().Controls())
      if (control->Widget() == widget) return control;
  return nullptr;
}

void SetEditGrid(forms::MSFlexGrid& grid) {
  edit_grid = &grid;
  edit_grid_alive = grid.Liveness();
  int16_t position = 0;
  // Grids are told apart by name alone, so a grid loaded again under its old name gets its old
  // store back. A new name after two known ones gets position 3, and the stores grow to four
  // entries.
  if (mvbLocate(grid.Name(), EditGridNames, position) != 0) {
    EditGridIndex = position;
  } else {
    EditGridIndex = static_cast<int16_t>(mvbDCount(EditGridNames, kAM) + 1);
    EditGridNames = mvbReplace(EditGridNames, EditGridIndex, grid.Name());
    LongCellTextStores.resize(static_cast<size_t>(EditGridIndex) + 1);
  }
  if (CheckBoxTrueText.empty() && CheckBoxFalseText.empty()) {
    CheckBoxTrueText = "True";
    CheckBoxFalseText = "False";
  }
}

void PositionCellEditor(forms::Control& editor) {
  forms::MSFlexGrid* grid = Grid();
  if (grid == nullptr) return;
  if (!grid->RowIsVisible(grid->Row()) || !grid->ColIsVisible(grid->Col())) {
    // The editor is parked beyond the left edge: at width 1000 it starts at -1045 and ends at -45.
    editor.SetLeft(-45 - editor.Width());
    return;
  }
  editor.SetVisible(true);
  int top = grid->RowPos(grid->Row());
  int left = static_cast<int16_t>(grid->ColPos(grid->Col()));
  // The grid's position counts from its own container, so the loop adds the offset of each
  // enclosing control until it reaches a container that is no control.
  if (ContainerName(editor.ContainerOf()) != ContainerName(grid->ContainerOf())) {
    for (forms::Container* c = &grid->ContainerOf(); auto* control = dynamic_cast<forms::Control*>(c);
         c = &control->ContainerOf()) {
      top += control->Top();
      left += control->Left();
    }
  }
  if (IsKind(editor, forms::ControlKind::ComboBox)) {
    editor.Move(grid->Left() + left, grid->Top() + top - 30, editor.Width(), editor.Height());
  } else {
    editor.Move(grid->Left() + left + 30, grid->Top() + top + 15, editor.Width(), editor.Height());
  }
  editor.ZOrder(0);
}

void ShowCellEditor(forms::Control& editor, forms::Timer& timer) { ShowCellEditor(editor, false, &timer); }

void ShowCellEditor(forms::Control& editor, bool auto_width, forms::Timer* timer) {
  forms::MSFlexGrid* grid = Grid();
  if (grid == nullptr) return;
  PositionCellEditor(editor);
  std::string text = grid->Text();
  // The editor must get the whole text, not the shortened one in the cell.
  if (const int entry = ReferencedEntry(text); entry > 0) text = mvbExtract(Store(), entry);
  int needed = 0;
  const int col_width = grid->ColWidth(grid->Col());
  switch (editor.Kind()) {
    case forms::ControlKind::TextBox:
      editor.Move(editor.Left() + 45, editor.Top() + 46, col_width - 90, editor.Height());
      if (auto_width) needed = static_cast<int>(std::lround(editor.Parent().TextWidth(text) + 40.0));
      break;
    case forms::ControlKind::CheckBox:
      editor.SetWidth(col_width);
      auto_width = true;
      break;
    case forms::ControlKind::ComboBox:
      editor.Move(editor.Left() + 60, editor.Top() + 80, editor.Width(), editor.Height());
      if (auto_width && editor.Width() < col_width) editor.SetWidth(col_width);
      auto_width = false;
      break;
    default:
      break;
  }
  if (auto_width && needed > editor.Width()) {
    const int form_width = editor.Parent().Width();
    if (editor.Left() + needed > form_width) {
      // Right of the form's middle the editor grows leftwards with its right edge fixed: form
      // 9000, left 6000, width 1500 and needed 4000 give right edge 7500, width 3900 and left
      // 3600. Limiting the width to the right edge keeps left from falling below 0.
      if (editor.Left() > form_width / 2) {
        const int right = editor.Left() + editor.Width();
        const int width = std::min(needed - 100, right);
        editor.Move(right - width, editor.Top(), width, editor.Height());
      } else {
        editor.SetWidth(form_width - editor.Left() - 200);
      }
    } else {
      editor.SetWidth(needed);
    }
  }
  editor.ZOrder(0);
  // Enabled and shown first, since a disabled or hidden control cannot take the focus.
  editor.SetEnabled(true);
  editor.SetVisible(true);
  editor.SetFocus();
  const int row_height = grid->RowHeight(grid->Row());
  if (auto* box = dynamic_cast<forms::TextBox*>(&editor); box && editor.Kind() == forms::ControlKind::TextBox) {
    editor.SetHeight(row_height - 30);
    box->SetText(text);
    box->SetSelStart(0);
    box->SetSelLength(static_cast<int>(text.size()));
  } else if (auto* check = dynamic_cast<forms::CheckBox*>(&editor)) {
    editor.SetHeight(row_height);
    check->SetValue(text == CheckBoxTrueText ? 1 : 0);
  } else if (auto* combo = dynamic_cast<forms::ComboBox*>(&editor)) {
    if (combo->Style() == forms::vbComboDropdown) {
      if (core::Trim(combo->Text()) != core::Trim(text)) combo->SetText(text);
    } else {
      for (int i = 0; i < combo->ListCount(); ++i)
        if (combo->List(i) == text) {
          combo->SetListIndex(i);
          break;
        }
    }
  }
  if (timer != nullptr) timer->SetEnabled(true);
}

void SaveCellEditor(std::optional<std::string> value) {
  forms::MSFlexGrid* grid = Grid();
  if (grid == nullptr) return;
  if (!value) {
    forms::Control* active = ActiveEditControl();
    if (active == nullptr) return;
    if (auto* check = dynamic_cast<forms::CheckBox*>(active)) {
      // A third state, neither 0 nor 1, leaves the cell as it was.
      if (check->Value() == 0) grid->SetText(CheckBoxFalseText);
      if (check->Value() == 1) grid->SetText(CheckBoxTrueText);
      return;
    }
    value = active->Text();
  }
  if (value->size() > kLongCellLimit) {
    // The entry the cell already refers to is used again, so the cell's text must be read before
    // it is overwritten. Deleting entries here would renumber those behind them, to which other
    // cells may refer.
    int entry = ReferencedEntry(grid->Text());
    if (entry == 0) entry = mvbDCount(Store(), kAM) + 1;
    Store() = mvbReplace(Store(), entry, *value);
    *value = value->substr(0, kLongCellLimit - 3) + "..." + "\n" + std::to_string(entry);
  }
  grid->SetText(*value);
}

void HideCellEditor(forms::Control& editor, forms::Timer* timer) {
  editor.SetVisible(false);
  if (timer != nullptr) timer->SetEnabled(false);
}

namespace {

bool StepBack(forms::MSFlexGrid& grid, int& key) {
  // Cleared even when no step is possible, so the key counts as used at the first cell too.
  key = 0;
  if (grid.Col() == grid.FixedCols()) {
    if (grid.Row() == grid.FixedRows()) {
      core::Beep();
      return false;
    }
    grid.SetRow(grid.Row() - 1);
    grid.SetCol(grid.Cols() - 1);
  } else {
    grid.SetCol(grid.Col() - 1);
  }
  return true;
}

// The mirror of StepBack: after the last column comes the first free column of the next row, and
// the last cell beeps and stays.
bool StepForward(forms::MSFlexGrid& grid, int& key) {
  key = 0;
  if (grid.Col() == grid.Cols() - 1) {
    if (grid.Row() == grid.Rows() - 1) {
      core::Beep();
      return false;
    }
    grid.SetRow(grid.Row() + 1);
    grid.SetCol(grid.FixedCols());
  } else {
    grid.SetCol(grid.Col() + 1);
  }
  return true;
}

}  // namespace

// A key set to 0 is used up; false means that the cell did not move or that the key is not handled
// here, so the caller must look at both.
bool HandleEditorKey(int& key, int shift) {
  forms::MSFlexGrid* grid = Grid();
  if (grid == nullptr) return false;
  forms::Control* active = ActiveEditControl();
  const bool combo = active != nullptr && active->Kind() == forms::ControlKind::ComboBox;
  const bool on_grid = active != nullptr && active->Kind() == forms::ControlKind::MSFlexGrid;
  switch (key) {
    case kKeyDown:
      if (combo) break;
      key = 0;
      if (grid->Row() == grid->Rows() - 1) {
        core::Beep();
        return false;
      }
      grid->SetRow(grid->Row() + 1);
      break;
    case kKeyUp:
      if (combo) break;
      key = 0;
      if (grid->Row() == grid->FixedRows()) {
        core::Beep();
        return false;
      }
      grid->SetRow(grid->Row() - 1);
      break;
    case kKeyLeft:
      // While an editor has the focus, the left and right arrows pass through unchanged for the
      // editor to use.
      if (!on_grid || !StepBack(*grid, key)) return false;
      break;
    case kKeyRight:
      if (!on_grid || !StepForward(*grid, key)) return false;
      break;
    case kKeyEnter:
      if (!((shift & kShiftMask) ? StepBack(*grid, key) : StepForward(*grid, key))) return false;
      break;
    case kKeyHome:
      key = 0;
      grid->SetCol(grid->FixedCols());
      if (shift & kCtrlMask) grid->SetRow(grid->FixedRows());
      break;
    case kKeyEnd:
      key = 0;
      grid->SetCol(grid->Cols() - 1);
      if (shift & kCtrlMask) grid->SetRow(grid->Rows() - 1);
      break;
    default:
      return false;
  }
  ScrollCellIntoView();
  grid->SetFocus();
  forms::DoEvents();
  return true;
}

namespace {

// Whether a rejected scroll value may be lowered and tried again: only the
// grid's own refusal, and not below the fixed rows or columns. Any other
// error is shown; the scroll then gives up.
bool Lowered(const forms::RunTimeError& error, int refusal, int value, int fixed) {
  if (error.Number() != refusal) {
    forms::MsgBox(error.what(), forms::vbCritical);
    return false;
  }
  // With one fixed column, a refused 3 is followed by 2 and then 1; a refusal at 1 ends the tries.
  return value > fixed;
}

}  // namespace

void ScrollCellIntoView() {
  forms::MSFlexGrid* grid = Grid();
  if (grid == nullptr) return;
  const int row = grid->Row(), col = grid->Col();
  if (!grid->ColIsVisible(col)) {
    int left_col = grid->LeftCol();
    // The left column moves only when the columns before the cell, with 400 to spare, do not fit:
    // fixed 500 and another 3000 make 3900, too much for a width of 3800, so the cell's column
    // becomes the first.
    if (left_col < col) {
      int sum = 0;
      for (int c = 0; c < grid->FixedCols(); ++c) sum += grid->ColWidth(c);
      for (int c = left_col; c < col; ++c) sum += grid->ColWidth(c);
      if (grid->Width() < sum + 400) left_col = col;
    } else {
      left_col = col;
    }
    // A rejected value is lowered, to the fixed columns at most.
    for (;; --left_col) {
      try {
        grid->SetLeftCol(left_col);
        break;
      } catch (const forms::RunTimeError& error) {
        if (!Lowered(error, 30010, left_col, grid->FixedCols())) break;
      }
    }
  }
  if (grid->RowIsVisible(row)) return;
  int top_row = grid->TopRow();
  if (top_row < row) {
    int sum = 0;
    for (int r = 0; r < grid->FixedRows(); ++r) sum += grid->RowHeight(r);
    // Unlike the column sum, this one includes the cell's own row, so its full height counts.
    for (int r = top_row; r <= row; ++r) sum += grid->RowHeight(r);
    if (grid->Height() < sum + 350) top_row = row;
  } else {
    top_row = row;
  }
  for (;; --top_row) {
    try {
      grid->SetTopRow(top_row);
      break;
    } catch (const forms::RunTimeError& error) {
      if (!Lowered(error, 30009, top_row, grid->FixedRows())) break;
    }
  }
}

}  // namespace brev::extmeta
