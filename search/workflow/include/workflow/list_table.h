// The To Do form's lists: a list view showing the rows of a GFTable (column 0
// of a row is the item's tag, column 1 its text, the rest its sub-items), its
// columns as shares of the list's width, and its rows as printed lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/grid_table.h"
#include "forms/view_controls.h"
#include "reports/report_printer.h"

namespace brev::workflow {

struct ListColumn {
  std::string header;
  int share;  // of the list's width, in 85ths
  int16_t kind;
};

// Puts the columns in the list (emptying it) and the user's saved layout of
// the grid over them.
void SetListColumns(forms::ListView& list, const std::vector<ListColumn>& columns, int16_t grid);
// The kinds of the table's columns (column 0 takes no part in comparisons).
core::GFColumnTypes ColumnKinds(const std::vector<ListColumn>& columns);
// A column click: the clicked column's order turns round (ascending first).
// A date column answers true with `kinds` keeping only that column and
// `ascending` (-1 or 0) set, for the caller to sort its table by date (the
// list would order dates as texts); any other column lets the list sort
// itself and answers false.
bool DateColumnClick(forms::ListView& list, int column, core::GFColumnTypes& kinds, int16_t& ascending);
// Fills the list with the table's rows in table order, the first selected.
void ShowTableRows(forms::ListView& list, const core::GFTableStorage& rows, const core::GFTable& table);
// The column headers and then each item, the cells separated by tabs.
void PrintListRows(reports::ReportOutput& output, const forms::ListView& list);

}  // namespace brev::workflow
