// The list view (report view with columns and sub-items), the tree view and
// the flex grid. Items, columns and nodes count from 1 as the forms count
// them; grid rows and columns count from 0.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "forms/control.h"

class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace brev::forms {

class ListTreeWidget;

inline constexpr int lvwAscending = 0;
inline constexpr int lvwDescending = 1;

class ListView : public Control {
 public:
  ListView(Container& in, std::string name, std::optional<int> index);

  // Columns (ColumnHeaders), from 1.
  int AddColumn(const std::string& text, int width_twips, int alignment = 0);
  int ColumnCount() const;
  std::string ColumnText(int column) const;
  int ColumnWidth(int column) const;
  void SetColumnWidth(int column, int twips);
  // The width in twips that a column needs to show the text whole in its
  // cells: the text in the list's font and the cell's margins.
  int CellWidthFor(const std::string& text) const;
  // Where the column is shown, from 1 (the user may drag columns about).
  int ColumnPosition(int column) const;
  void SetColumnPosition(int column, int position);
  void ClearColumns();
  // Columns by key (ColumnHeaders.Add with an index and a key, Remove): the
  // new column goes before `column` (ColumnCount() + 1 appends), the
  // columns after it move on by one, and item texts move with their columns.
  int InsertColumn(int column, const std::string& key, const std::string& text, int width_twips,
                   int alignment = 0);
  std::string ColumnKey(int column) const;
  // 0 when no column has the key.
  int FindColumn(const std::string& key) const;
  void RemoveColumn(int column);

  // Items (ListItems), from 1, in the order shown. With `index` (from 1) the
  // item goes before the item at that place; 0 appends. A sorted list puts it
  // in its sorted place whatever the index.
  int AddItem(const std::string& text, const std::string& key = {}, int index = 0);
  int ItemCount() const;
  std::string ItemText(int item) const;
  void SetItemText(int item, const std::string& text);
  // Sub-item 1 is the second column.
  std::string SubItem(int item, int sub_item) const;
  void SetSubItem(int item, int sub_item, const std::string& text);
  std::string ItemKey(int item) const;
  std::string ItemTag(int item) const;
  void SetItemTag(int item, const std::string& tag);
  // 0 when no item has the key.
  int FindItem(const std::string& key) const;
  void RemoveItem(int item);
  void ClearItems();

  // One item of a batch: its text, key and sub-items (sub-item 1 first;
  // the columns it leaves out stay empty).
  struct ItemRow {
    std::string text;
    std::string key;
    std::vector<std::string> sub_items;
  };
  // Puts `rows` in place of every item in one batch, as ClearItems and then
  // AddItem and SetSubItem per row would (a sorted list sorts them, no item
  // is selected, the list is scrolled to its top). The view keeps the items
  // it has and changes their texts, so a page of rows in place of another
  // lays out nothing and repaints only the cells whose text changed. A
  // duplicate key or more sub-items than columns changes nothing.
  void ReplaceItems(const std::vector<ItemRow>& rows);

  // The selected (focused) item, 0 for none.
  int SelectedItem() const;
  void SetSelectedItem(int item);
  bool Selected(int item) const;
  void SetSelected(int item, bool selected);
  void SetMultiSelect(bool on);
  void SetFullRowSelect(bool on);
  void SetGridLines(bool on);

  // Sorting on one column (SortKey from 0) by text without regard to case.
  bool Sorted() const { return sorted_; }
  void SetSorted(bool on);
  int SortKey() const { return sort_key_; }
  void SetSortKey(int column);
  int SortOrder() const { return sort_order_; }
  void SetSortOrder(int order);

  Event<int> ItemClick;    // item
  Event<int> ColumnClick;  // column

 private:
  QTreeWidgetItem* ItemAt(int item) const;
  void CheckColumn(int column) const;
  void CopyColumn(int from, int to);
  void Resort();

  ListTreeWidget* view_;
  // The keys in use, so that adding an item tests its key at once (lists
  // of thousands of rows are filled one item at a time).
  std::unordered_set<std::string> keys_;
  bool sorted_ = false;
  int sort_key_ = 0;
  int sort_order_ = lvwAscending;
};

class TreeView : public Control {
 public:
  TreeView(Container& in, std::string name, std::optional<int> index);

  // Adds a node under the node with `parent_key` ("" for a root node);
  // keys are unique. Returns the node count.
  int AddNode(const std::string& parent_key, const std::string& key, const std::string& text);
  int NodeCount() const;
  bool HasNode(const std::string& key) const;
  std::string NodeText(const std::string& key) const;
  void SetNodeText(const std::string& key, const std::string& text);
  std::string ParentKey(const std::string& key) const;
  std::vector<std::string> ChildKeys(const std::string& key) const;
  void SetExpanded(const std::string& key, bool expanded);
  bool Expanded(const std::string& key) const;
  void RemoveNode(const std::string& key);
  void Clear();
  // The selected node's key, "" for none.
  std::string SelectedKey() const;
  void SetSelectedKey(const std::string& key);

  Event<const std::string&> NodeClick;

 private:
  QTreeWidgetItem* NodeAt(const std::string& key) const;
  QTreeWidget* view_;
};

class MSFlexGrid : public Control {
 public:
  MSFlexGrid(Container& in, std::string name, std::optional<int> index);

  int Rows() const;
  void SetRows(int rows);
  int Cols() const;
  void SetCols(int cols);
  // Fixed rows and columns are headings: grey and not selectable.
  int FixedRows() const { return fixed_rows_; }
  void SetFixedRows(int rows);
  int FixedCols() const { return fixed_cols_; }
  void SetFixedCols(int cols);
  std::string TextMatrix(int row, int col) const;
  void SetTextMatrix(int row, int col, const std::string& text);
  int ColWidth(int col) const;
  void SetColWidth(int col, int twips);
  int RowHeight(int row) const;
  void SetRowHeight(int row, int twips);
  void SetColAlignment(int col, int alignment);
  // The current cell.
  int Row() const;
  void SetRow(int row);
  int Col() const;
  void SetCol(int col);
  // The other corner of the selected cells; moving the current cell moves
  // it along, setting it selects the cells from the current one to it.
  int RowSel() const { return row_sel_; }
  void SetRowSel(int row);
  int ColSel() const { return col_sel_; }
  void SetColSel(int col);
  bool HasText() const override { return true; }
  std::string Text() const override { return TextMatrix(Row(), Col()); }
  void SetText(const std::string& text) override { SetTextMatrix(Row(), Col(), text); }
  // Clears every cell's text.
  void Clear();

  // Scrolling and placement (flex_grid_view.cpp). Positions in twips from
  // the grid's top left corner; a row or column scrolled out of view is not
  // visible. TopRow and LeftCol are the first scrollable row and column in
  // view; a value outside the scrollable rows (columns) is refused with
  // run-time error 30009 (30010).
  int RowPos(int row) const;
  int ColPos(int col) const;
  bool RowIsVisible(int row) const;
  bool ColIsVisible(int col) const;
  int TopRow() const;
  void SetTopRow(int row);
  int LeftCol() const;
  void SetLeftCol(int col);
  // Inserts a row at `index` (-1: at the end) whose cells take the
  // tab-separated parts of `item`.
  void AddItem(const std::string& item, int index = -1);
  // The current cell's alignment (0 left, 1 right, 2 centre).
  void SetCellAlignment(int alignment);

  Event<> RowColChange;

 private:
  void CheckCell(int row, int col) const;
  // Styles every cell from row `first_row` on (fixed or selectable).
  void StyleFixedCells(int first_row = 0);
  void SelectRange();
  QTableWidget* grid_;
  int row_sel_ = 0;
  int col_sel_ = 0;
  int fixed_rows_ = 1;
  int fixed_cols_ = 1;
};

}  // namespace brev::forms
