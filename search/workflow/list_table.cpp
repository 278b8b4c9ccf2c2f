/*
 * Sets up a list view's columns, fills it from a table and prints it as tabbed lines. Table rows
 * and items both count from 1, and each item's tag keeps column 0 of its row, which still
 * identifies it after the list reorders itself. A header click either lets the list sort or leaves
 * the sort to the caller.
 */
#include "workflow/list_table.h"

#include "core/grid_layouts.h"

namespace brev::workflow {

void SetListColumns(forms::ListView& list, const std::vector<ListColumn>& columns, int16_t grid) {
  list.SetSorted(false);
  list.ClearItems();
  list.ClearColumns();
  int number = 0;
  for (const ListColumn& column : columns) {
    ++number;
    // A share of 17 in a list 8500 wide gives 1700.
    list.InsertColumn(number, "C" + std::to_string(number), column.header, list.Width() * column.share / 85);
  }
  core::LoadGridLayout(list, grid);
}

core::GFColumnTypes ColumnKinds(const std::vector<ListColumn>& columns) {
  // The extra first entry makes a clicked column's number, counted from 1, index its own kind.
  core::GFColumnTypes kinds{core::kColumnNotKey};
  for (const ListColumn& column : columns) kinds.push_back(column.kind);
  return kinds;
}

bool DateColumnClick(forms::ListView& list, int column, core::GFColumnTypes& kinds, int16_t& ascending) {
  // Sort keys count from 0: clicking column 3 sets key 2 ascending, and clicking it again turns it
  // descending.
  const int16_t order = list.SortKey() == column - 1 && list.SortOrder() == forms::lvwAscending
                            ? forms::lvwDescending
                            : forms::lvwAscending;
  list.SetSortKey(column - 1);
  list.SetSortOrder(order);
  if (column < 1 || column >= static_cast<int>(kinds.size()) ||
      kinds[static_cast<size_t>(column)] != core::kColumnDate) {
    list.SetSorted(true);
    return false;
  }
  list.SetSorted(false);
  for (size_t k = 0; k < kinds.size(); ++k)
    if (static_cast<int>(k) != column) kinds[k] = core::kColumnNotKey;
  ascending = order == forms::lvwAscending ? -1 : 0;
  return true;
}

void ShowTableRows(forms::ListView& list, const core::GFTableStorage& rows, const core::GFTable& table) {
  std::vector<forms::ListView::ItemRow> items;
  for (int16_t r = 1; r <= table.Rows; ++r) {
    const std::vector<std::string>& row = rows[static_cast<size_t>(r)];
    // A row needs at least two cells, the tag and the text; with just those, the sub-items are
    // empty.
    items.push_back({row.at(1), "R" + std::to_string(r), {row.begin() + 2, row.end()}});
  }
  list.ReplaceItems(items);
  for (int16_t r = 1; r <= table.Rows; ++r) list.SetItemTag(r, rows[static_cast<size_t>(r)].at(0));
  if (table.Rows > 0) list.SetSelectedItem(1);
}

void PrintListRows(reports::ReportOutput& output, const forms::ListView& list) {
  std::string header;
  for (int c = 1; c <= list.ColumnCount(); ++c) header += (c > 1 ? "\t" : "") + list.ColumnText(c);
  output.Line(header);
  for (int item = 1; item <= list.ItemCount(); ++item) {
    std::string line = list.ItemText(item);
    // Sub-item c stands under header c + 1, so the loop stops one short of the column count.
    for (int c = 1; c < list.ColumnCount(); ++c) line += "\t" + list.SubItem(item, c);
    output.Line(line);
  }
}

}  // namespace brev::workflow
