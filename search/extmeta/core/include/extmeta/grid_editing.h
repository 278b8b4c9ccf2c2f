// In-place editing of a flex grid's cells: a hidden control of the window
// (text box, combo box, check box, masked date box) is laid over the
// current cell, filled from it and given the focus; what the user types is
// written back into the cell; leaving the control hides it. Arrow, Enter,
// Home and End keys move the current cell and scroll it into view.
//
// A text longer than 250 characters is kept in the grid's long-text store:
// the cell holds its first 247 characters, "...", a line feed and the
// store's entry number. The state is one set for the program and serves one
// grid at a time.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "forms/component_controls.h"
#include "forms/control.h"
#include "forms/view_controls.h"

namespace brev::extmeta {

inline constexpr int kLongCellLimit = 250;

// The module state.
extern std::string EditGridNames;               // an attribute per grid name
extern int16_t EditGridIndex;                   // from 1
extern std::vector<std::string> LongCellTextStores;  // index 1 per grid (0 unused)
extern std::string CheckBoxTrueText, CheckBoxFalseText;

void SetEditGrid(forms::MSFlexGrid& grid);
// The grid SetEditGrid named last, or nullptr.
forms::MSFlexGrid* EditGrid();

void PositionCellEditor(forms::Control& editor);
void ShowCellEditor(forms::Control& editor, bool auto_width = false, forms::Timer* timer = nullptr);
void ShowCellEditor(forms::Control& editor, forms::Timer& timer);
// Writes `value`, or the active control's value, into the current cell.
void SaveCellEditor(std::optional<std::string> value = std::nullopt);
void HideCellEditor(forms::Control& editor, forms::Timer* timer = nullptr);
// True when the current cell was moved (or kept, for a combo box) and the
// grid took the focus; `key` is 0 when the key was used.
bool HandleEditorKey(int& key, int shift);
void ScrollCellIntoView();

// The control of the edit grid's form that has the focus, or nullptr.
forms::Control* ActiveEditControl();

}  // namespace brev::extmeta
