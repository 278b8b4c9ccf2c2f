/*
 * Implements the list, tree and grid controls on Qt's item widgets. The list counts items and
 * columns from 1 and the grid counts rows and columns from 0, with indexes checked before the Qt
 * items are touched and errors thrown as run-time errors. List and tree items carry their key as
 * item data; the list also keeps a set of its keys to refuse duplicates quickly, which must change
 * together with the items. The grid keeps an item in each of its cells, made by StyleFixedCells,
 * and its other methods rely on that.
 */
#include "forms/view_controls.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableWidget>
#include <QTreeWidget>
#include <algorithm>
#include <unordered_map>

#include "column_alignment.h"
#include "forms/event_dispatch.h"
#include "forms/run_time_error.h"
#include "forms/screen.h"
#include "forms/text1252.h"
#include "list_view_delegate.h"
#include "list_view_widget.h"

namespace brev::forms {

namespace {

constexpr int kKeyRole = kItemKeyRole;
constexpr int kTagRole = kItemTagRole;

[[noreturn]] void BadItemIndex() { ThrowBadItemIndex(); }
// Marked as not returning, so code after a failed lookup can use the node without another test.
[[noreturn]] void BadKey() { throw RunTimeError(35601, "Element not found"); }
[[noreturn]] void DuplicateKey() { ThrowDuplicateItemKey(); }

}  // namespace

// ---- ListView ----

ListView::ListView(Container& in, std::string name, std::optional<int> index)
    : Control(in, std::move(name), ControlKind::ListView, index, new ListTreeWidget, true),
      view_(static_cast<ListTreeWidget*>(Widget())) {
  InitColours(kColourWindowBackground, kColourWindowText);
  view_->setRootIsDecorated(false);
  view_->setUniformRowHeights(true);
  view_->setAllColumnsShowFocus(true);
  view_->setItemDelegate(new ListCellDelegate(view_));
  view_->setColumnCount(0);
  view_->header()->setSectionsMovable(true);
  view_->header()->setStretchLastSection(false);
  view_->header()->setSectionsClickable(true);
  QObject::connect(view_, &QTreeWidget::itemClicked, [this](QTreeWidgetItem* item) {
    // ItemClick goes out before Click and carries the item's place counted from 1.
    Dispatch(*this, "ItemClick", ItemClick, view_->indexOfTopLevelItem(item) + 1);
    Dispatch(*this, "Click", Click);
  });
  QObject::connect(view_, &QTreeWidget::itemDoubleClicked, [this] { Dispatch(*this, "DblClick", DblClick); });
  // Qt reports the logical column, which stays the same after the user has dragged the column
  // elsewhere.
  QObject::connect(view_->header(), &QHeaderView::sectionClicked,
                   [this](int logical) { Dispatch(*this, "ColumnClick", ColumnClick, logical + 1); });
}

void ListView::CheckColumn(int column) const {
  if (column < 1 || column > ColumnCount()) BadItemIndex();
}

int ListView::AddColumn(const std::string& text, int width_twips, int alignment) {
  return InsertColumn(ColumnCount() + 1, {}, text, width_twips, alignment);
}

int ListView::ColumnCount() const { return view_->columnCount(); }

std::string ListView::ColumnText(int column) const {
  CheckColumn(column);
  return FromQt(view_->headerItem()->text(column - 1));
}

int ListView::ColumnWidth(int column) const {
  CheckColumn(column);
  return Screen::TwipsFromPixelsX(view_->columnWidth(column - 1));
}

void ListView::SetColumnWidth(int column, int twips) {
  CheckColumn(column);
  view_->setColumnWidth(column - 1, Screen::PixelsFromTwipsX(twips));
}

int ListView::CellWidthFor(const std::string& text) const {
  // The style's cell leaves its focus frame's margin and a pixel each side.
  const int margin = 2 * (view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1);
  // With a frame margin of 2 the cell adds 2 * (2 + 1) = 6 pixels, so a text 50 pixels wide needs
  // 56, or 840 twips at 15 twips a pixel.
  return Screen::TwipsFromPixelsX(QFontMetrics(view_->font()).horizontalAdvance(ToQt(text)) + margin);
}

// A column's number is fixed, while its position is where it now stands on the screen.
int ListView::ColumnPosition(int column) const {
  CheckColumn(column);
  return view_->header()->visualIndex(column - 1) + 1;
}

void ListView::SetColumnPosition(int column, int position) {
  CheckColumn(column);
  if (position < 1 || position > ColumnCount()) throw RunTimeError(kErrInvalidProperty, "Invalid property value");
  // moveSection works on places on the screen, so the column's present place is looked up first.
  // With columns A, B, C, moving column 1 to position 3 shows B, C, A, and ColumnText(1) is still
  // A.
  view_->header()->moveSection(view_->header()->visualIndex(column - 1), position - 1);
}

void ListView::ClearColumns() { view_->setColumnCount(0); }

// The item methods go through here, so a wrong index throws before a null item could be used.
QTreeWidgetItem* ListView::ItemAt(int item) const {
  if (item < 1 || item > ItemCount()) BadItemIndex();
  return view_->topLevelItem(item - 1);
}

int ListView::AddItem(const std::string& text, const std::string& key, int index) {
  // An index of 0 means at the end; 1 to ItemCount() + 1 puts the item before the one now there.
  if (index < 0 || index > ItemCount() + 1) BadItemIndex();
  if (!key.empty() && keys_.count(key) != 0) DuplicateKey();
  // Noted only once both checks have passed, so a refused call leaves the list and its keys
  // unchanged.
  if (!key.empty()) keys_.insert(key);
  auto* item = new ListViewItem;
  item->setText(0, ToQt(text));
  item->setData(0, kKeyRole, ToQt(key));
  int position = index == 0 ? ItemCount() : index - 1;
  if (sorted_) {
    // Sorted lists take the new item in its place.
    QString q = item->text(sort_key_);
    // True if the new item belongs before item i in the current sort order; equal texts do not
    // count.
    auto goes_before = [&](int i) {
      int c = CompareItemTexts(q, view_->topLevelItem(i)->text(sort_key_));
      return sort_order_ == lvwAscending ? c < 0 : c > 0;
    };
    // The index asked for is given up here. Walking past equal texts puts the new item after them:
    // "b" in an ascending list of "a" and "c" stops at position 1 and is returned as item 2.
    position = 0;
    while (position < ItemCount() && !goes_before(position)) ++position;
  }
  view_->insertTopLevelItem(position, item);
  return position + 1;
}

int ListView::ItemCount() const { return view_->topLevelItemCount(); }
std::string ListView::ItemText(int item) const { return FromQt(ItemAt(item)->text(0)); }

void ListView::SetItemText(int item, const std::string& text) { ItemAt(item)->setText(0, ToQt(text)); }

std::string ListView::SubItem(int item, int sub_item) const {
  // Sub-item n lies in Qt's column n, as column 0 holds the item's own text. Three columns allow
  // sub-items 1 and 2; with one column or none no sub-item is valid.
  if (sub_item < 1 || sub_item >= std::max(ColumnCount(), 1)) BadItemIndex();
  return FromQt(ItemAt(item)->text(sub_item));
}

void ListView::SetSubItem(int item, int sub_item, const std::string& text) {
  if (sub_item < 1 || sub_item >= std::max(ColumnCount(), 1)) BadItemIndex();
  ItemAt(item)->setText(sub_item, ToQt(text));
}

std::string ListView::ItemKey(int item) const { return FromQt(ItemAt(item)->data(0, kKeyRole).toString()); }
std::string ListView::ItemTag(int item) const { return FromQt(ItemAt(item)->data(0, kTagRole).toString()); }
void ListView::SetItemTag(int item, const std::string& tag) { ItemAt(item)->setData(0, kTagRole, ToQt(tag)); }

int ListView::FindItem(const std::string& key) const {
  // Items without a key store an empty one, so an empty search key would find the first of them.
  if (key.empty()) return 0;
  QString q = ToQt(key);
  for (int i = 0; i < ItemCount(); ++i)
    if (view_->topLevelItem(i)->data(0, kKeyRole).toString() == q) return i + 1;
  return 0;
}

void ListView::RemoveItem(int item) {
  // The key leaves the set as well, so it can be used again; for an item without a key, nothing is
  // erased.
  keys_.erase(ItemKey(item));  // checks the index
  // Taking the item out hands its ownership to this code, so it has to be deleted here.
  delete view_->takeTopLevelItem(item - 1);
}
void ListView::ClearItems() {
  view_->clear();
  // Left in the set, the old keys would make AddItem refuse them as duplicates.
  keys_.clear();
}

// Gives the current row, or 0 when there is none.
int ListView::SelectedItem() const {
  QTreeWidgetItem* current = view_->currentItem();
  return current == nullptr ? 0 : view_->indexOfTopLevelItem(current) + 1;
}

void ListView::SetSelectedItem(int item) {
  // Resolved first, so a wrong index throws before the view is changed. Item 0 stands for no
  // choice.
  QTreeWidgetItem* chosen = item == 0 ? nullptr : ItemAt(item);
  view_->FirstRowCurrentOnFocus(false);  // the choice holds, no row included
  view_->setCurrentItem(chosen);
  // No current row goes with an empty selection, so no row stays highlighted.
  if (chosen == nullptr) view_->clearSelection();
}

bool ListView::Selected(int item) const { return ItemAt(item)->isSelected(); }
void ListView::SetSelected(int item, bool selected) { ItemAt(item)->setSelected(selected); }

// In single mode, choosing a row drops the one chosen before; the extended mode lets the user add
// rows with Ctrl and Shift.
void ListView::SetMultiSelect(bool on) {
  view_->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void ListView::SetFullRowSelect(bool on) { view_->setAllColumnsShowFocus(on); }

void ListView::SetGridLines(bool on) {
  // An item rule of a style sheet takes the selected rows' ground from the
  // sheet too: without one of their own they would show their text in the
  // highlight's text colour on the plain ground, that is not at all.
  view_->setStyleSheet(on ? QStringLiteral("QTreeView::item { border-right: 1px solid #d0d0d0; border-bottom: 1px solid #d0d0d0; }"
                                           "QTreeView::item:selected { background: palette(highlight); color: palette(highlighted-text); }")
                          : QString());
}

// Switching sorting on orders the items at once. Switching it off leaves them as they stand, and
// AddItem then goes by its index again.
void ListView::SetSorted(bool on) {
  sorted_ = on;
  Resort();
}

void ListView::SetSortKey(int column) {
  // Column 0 sorts by the items' own text and 1 onwards by the sub-items. The upper end is not
  // checked against the column count.
  if (column < 0) throw RunTimeError(kErrInvalidProperty, "Invalid property value");
  sort_key_ = column;
  Resort();
}

void ListView::SetSortOrder(int order) {
  // A value other than lvwDescending counts as ascending.
  sort_order_ = order == lvwDescending ? lvwDescending : lvwAscending;
  Resort();
}

void ListView::Resort() {
  // Key and order may be set while sorting is off; they are kept and take effect when it is
  // switched on.
  if (!sorted_) return;
  view_->sortItems(sort_key_, sort_order_ == lvwDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// ---- TreeView ----

TreeView::TreeView(Container& in, std::string name, std::optional<int> index)
    : Control(in, std::move(name), ControlKind::TreeView, index, new QTreeWidget, true),
      view_(static_cast<QTreeWidget*>(Widget())) {
  InitColours(kColourWindowBackground, kColourWindowText);
  view_->setHeaderHidden(true);
  view_->setColumnCount(1);
  QObject::connect(view_, &QTreeWidget::itemClicked, [this](QTreeWidgetItem* item) {
    // A node is named to the handler by its key, which is empty for a node added without one.
    Dispatch(*this, "NodeClick", NodeClick, FromQt(item->data(0, kKeyRole).toString()));
    Dispatch(*this, "Click", Click);
  });
  QObject::connect(view_, &QTreeWidget::itemDoubleClicked, [this] { Dispatch(*this, "DblClick", DblClick); });
}

// Walks the whole tree from the top and returns the first node with the key, or null. The cost
// grows with the number of nodes, and most methods below pay it at each call.
QTreeWidgetItem* TreeView::NodeAt(const std::string& key) const {
  QString q = ToQt(key);
  for (QTreeWidgetItemIterator it(view_); *it != nullptr; ++it)
    if ((*it)->data(0, kKeyRole).toString() == q) return *it;
  return nullptr;
}

int TreeView::AddNode(const std::string& parent_key, const std::string& key, const std::string& text) {
  // Any number of nodes may go without a key, so an empty one is not tested for duplicates.
  if (!key.empty() && NodeAt(key) != nullptr) DuplicateKey();
  QTreeWidgetItem* parent = nullptr;
  if (!parent_key.empty()) {
    parent = NodeAt(parent_key);
    // Thrown before the node is made, so nothing is left to free.
    if (parent == nullptr) BadKey();
  }
  auto* node = new QTreeWidgetItem;
  node->setText(0, ToQt(text));
  node->setData(0, kKeyRole, ToQt(key));
  if (parent != nullptr)
    parent->addChild(node);
  else
    view_->addTopLevelItem(node);
  // This is the count with the new node in it, not its place in the tree: the fourth node added
  // gives 4 wherever it hangs, as long as none was removed.
  return NodeCount();
}

int TreeView::NodeCount() const {
  int count = 0;
  for (QTreeWidgetItemIterator it(view_); *it != nullptr; ++it) ++count;
  return count;
}

bool TreeView::HasNode(const std::string& key) const { return NodeAt(key) != nullptr; }

std::string TreeView::NodeText(const std::string& key) const {
  QTreeWidgetItem* node = NodeAt(key);
  if (node == nullptr) BadKey();
  return FromQt(node->text(0));
}

void TreeView::SetNodeText(const std::string& key, const std::string& text) {
  QTreeWidgetItem* node = NodeAt(key);
  if (node == nullptr) BadKey();
  node->setText(0, ToQt(text));
}

std::string TreeView::ParentKey(const std::string& key) const {
  QTreeWidgetItem* node = NodeAt(key);
  if (node == nullptr) BadKey();
  // A top-level node gives an empty string, and so does a child whose parent has no key.
  return node->parent() == nullptr ? std::string() : FromQt(node->parent()->data(0, kKeyRole).toString());
}

// Lists the direct children in their order, not the nodes below them. Children without a key
// appear as empty strings.
std::vector<std::string> TreeView::ChildKeys(const std::string& key) const {
  QTreeWidgetItem* node = NodeAt(key);
  if (node == nullptr) BadKey();
  std::vector<std::string> keys;
  for (int i = 0; i < node->childCount(); ++i) keys.push_back(FromQt(node->child(i)->data(0, kKeyRole).toString()));
  return keys;
}

void TreeView::SetExpanded(const std::string& key, bool expanded) {
  QTreeWidgetItem* node = NodeAt(key);
  if (node == nullptr) BadKey();
  node->setExpanded(expanded);
}

bool TreeView::Expanded(const std::string& key) const {
  QTreeWidgetItem* node = NodeAt(key);
  if (node == nullptr) BadKey();
  return node->isExpanded();
}

void TreeView::RemoveNode(const std::string& key) {
  QTreeWidgetItem* node = NodeAt(key);
  if (node == nullptr) BadKey();
  // A QTreeWidgetItem takes itself out of the tree when it is destroyed and deletes its children,
  // so the whole branch goes and its keys become free.
  delete node;
}

void TreeView::Clear() { view_->clear(); }

// An empty result means that no node is current or that the current one has no key.
std::string TreeView::SelectedKey() const {
  QTreeWidgetItem* current = view_->currentItem();
  return current == nullptr ? std::string() : FromQt(current->data(0, kKeyRole).toString());
}

void TreeView::SetSelectedKey(const std::string& key) {
  QTreeWidgetItem* node = NodeAt(key);
  if (node == nullptr) BadKey();
  view_->setCurrentItem(node);
}

// ---- MSFlexGrid ----

MSFlexGrid::MSFlexGrid(Container& in, std::string name, std::optional<int> index)
    : Control(in, std::move(name), ControlKind::MSFlexGrid, index, new QTableWidget(2, 2), true),
      grid_(static_cast<QTableWidget*>(Widget())) {
  InitColours(kColourWindowBackground, kColourWindowText);
  grid_->horizontalHeader()->hide();
  grid_->verticalHeader()->hide();
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Setting Row or Col moves the current cell without scrolling; TopRow and
  // LeftCol scroll.
  grid_->setAutoScroll(false);
  // Also makes the items of the first two by two cells. It runs before the signals are connected,
  // so the setup raises no events.
  StyleFixedCells();
  QObject::connect(grid_, &QTableWidget::currentCellChanged, [this] { Dispatch(*this, "RowColChange", RowColChange); });
  QObject::connect(grid_, &QTableWidget::cellClicked, [this] { Dispatch(*this, "Click", Click); });
  QObject::connect(grid_, &QTableWidget::cellDoubleClicked, [this] { Dispatch(*this, "DblClick", DblClick); });
}

// Fixed rows and columns count like the others, so row 0 is the topmost row even if it is fixed.
void MSFlexGrid::CheckCell(int row, int col) const {
  if (row < 0 || row >= Rows() || col < 0 || col >= Cols()) throw RunTimeError(381, "Subscript out of range");
}

int MSFlexGrid::Rows() const { return grid_->rowCount(); }
int MSFlexGrid::Cols() const { return grid_->columnCount(); }

void MSFlexGrid::SetRows(int rows) {
  // The fixed rows must fit in the grid, so it cannot shrink below them.
  if (rows < fixed_rows_) throw RunTimeError(kErrInvalidProperty, "Invalid property value");
  const int before = Rows();
  grid_->setRowCount(rows);
  // Rows that were there keep their style: a grid grown a row at a time
  // styles each row once.
  if (rows > before) StyleFixedCells(before);
}

void MSFlexGrid::SetCols(int cols) {
  if (cols < fixed_cols_) throw RunTimeError(kErrInvalidProperty, "Invalid property value");
  grid_->setColumnCount(cols);
  // New columns add cells to each row, so the pass starts from row 0, unlike in SetRows.
  StyleFixedCells();
}

void MSFlexGrid::SetFixedRows(int rows) {
  // All rows may be fixed, but no more than there are.
  if (rows < 0 || rows > Rows()) throw RunTimeError(kErrInvalidProperty, "Invalid property value");
  fixed_rows_ = rows;
  StyleFixedCells();
}

void MSFlexGrid::SetFixedCols(int cols) {
  if (cols < 0 || cols > Cols()) throw RunTimeError(kErrInvalidProperty, "Invalid property value");
  fixed_cols_ = cols;
  StyleFixedCells();
}

// Makes missing items and sets flags and ground from the fixed counts, for first_row and the rows
// below it. It has to run after the grid has grown or the fixed counts have changed, as the text
// methods use the cells' items without a null test.
void MSFlexGrid::StyleFixedCells(int first_row) {
  const QBrush fixed(ToQColor(kColourButtonFace));
  for (int r = first_row; r < Rows(); ++r) {
    for (int c = 0; c < Cols(); ++c) {
      QTableWidgetItem* cell = grid_->item(r, c);
      // Only missing items are made, so cells that have text keep it.
      if (cell == nullptr) {
        cell = new QTableWidgetItem;
        grid_->setItem(r, c, cell);
      }
      // Either count is enough: with one fixed row and one fixed column, cells (0,3) and (4,0) are
      // fixed and (1,1) is not.
      bool is_fixed = r < fixed_rows_ || c < fixed_cols_;
      cell->setFlags(is_fixed ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      // The empty brush takes the fixed colour off a cell that is no longer fixed.
      cell->setBackground(is_fixed ? fixed : QBrush());
    }
  }
}

std::string MSFlexGrid::TextMatrix(int row, int col) const {
  CheckCell(row, col);
  return FromQt(grid_->item(row, col)->text());
}

void MSFlexGrid::SetTextMatrix(int row, int col, const std::string& text) {
  CheckCell(row, col);
  grid_->item(row, col)->setText(ToQt(text));
}

int MSFlexGrid::ColWidth(int col) const {
  // Row 0 is passed so that the column is put to the test; the grid needs at least one row for
  // this to pass.
  CheckCell(0, col);
  return Screen::TwipsFromPixelsX(grid_->columnWidth(col));
}

void MSFlexGrid::SetColWidth(int col, int twips) {
  CheckCell(0, col);
  grid_->setColumnWidth(col, Screen::PixelsFromTwipsX(twips));
}

int MSFlexGrid::RowHeight(int row) const {
  CheckCell(row, 0);
  return Screen::TwipsFromPixelsY(grid_->rowHeight(row));
}

void MSFlexGrid::SetRowHeight(int row, int twips) {
  CheckCell(row, 0);
  grid_->setRowHeight(row, Screen::PixelsFromTwipsY(twips));
}

void MSFlexGrid::SetColAlignment(int col, int alignment) {
  CheckCell(0, col);
  // The alignment is set on the items themselves, so it reaches the rows that exist at this call.
  for (int r = 0; r < Rows(); ++r) grid_->item(r, col)->setTextAlignment(AlignmentOf(alignment));
}

// Qt gives -1 when no cell is current, which is reported here as row 0.
int MSFlexGrid::Row() const { return std::max(grid_->currentRow(), 0); }
int MSFlexGrid::Col() const { return std::max(grid_->currentColumn(), 0); }

// Keeps the column and shrinks the range to the one cell, since the far corner follows the new
// row. A range is therefore set with Row and Col first, then RowSel and ColSel.
void MSFlexGrid::SetRow(int row) {
  CheckCell(row, Col());
  grid_->setCurrentCell(row, Col());
  row_sel_ = row;
  col_sel_ = Col();
}

void MSFlexGrid::SetCol(int col) {
  CheckCell(Row(), col);
  grid_->setCurrentCell(Row(), col);
  row_sel_ = Row();
  col_sel_ = col;
}

// Moves the far corner of the range; the current cell stays as the other corner.
void MSFlexGrid::SetRowSel(int row) {
  CheckCell(row, col_sel_);
  row_sel_ = row;
  SelectRange();
}

void MSFlexGrid::SetColSel(int col) {
  CheckCell(row_sel_, col);
  col_sel_ = col;
  SelectRange();
}

// The smaller and larger values are sorted out first, so the far corner may lie above or left of
// the current cell: current (4,3) with far corner (2,1) selects rows 2 to 4 and columns 1 to 3.
// Going through the selection model allows a range although the grid's own mode is single
// selection, and does not move the current cell.
void MSFlexGrid::SelectRange() {
  QAbstractItemModel* model = grid_->model();
  const QModelIndex first = model->index(std::min(Row(), row_sel_), std::min(Col(), col_sel_));
  const QModelIndex last = model->index(std::max(Row(), row_sel_), std::max(Col(), col_sel_));
  grid_->selectionModel()->select(QItemSelection(first, last), QItemSelectionModel::ClearAndSelect);
}

// Empties the texts, those of fixed cells too; the items, their style and the grid's size stay.
void MSFlexGrid::Clear() {
  for (int r = 0; r < Rows(); ++r)
    for (int c = 0; c < Cols(); ++c) grid_->item(r, c)->setText(QString());
}

}  // namespace brev::forms
