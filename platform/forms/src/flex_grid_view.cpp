// The flex grid's view of its cells: where a cell lies in twips, which rows
// and columns are scrolled into view, and inserting rows of tab-separated
// cells.
#include <QHeaderView>
#include <QTableWidget>

#include "column_alignment.h"
#include "forms/run_time_error.h"
#include "forms/screen.h"
#include "forms/text1252.h"
#include "forms/view_controls.h"

namespace brev::forms {
namespace {

constexpr int kInvalidRowValue = 30009, kInvalidColValue = 30010;

// Usable only for a control whose widget is a QTableWidget: the cast checks nothing at run time.
QTableWidget& GridTable(const Control& grid) { return *static_cast<QTableWidget*>(grid.Widget()); }

}  // namespace

int MSFlexGrid::RowPos(int row) const {
  CheckCell(row, 0);
  const QTableWidget& table = GridTable(*this);
  // The table counts from its viewport's edge; adding the viewport's own offset makes the result
  // relative to the whole widget.
  return Screen::TwipsFromPixelsY(table.rowViewportPosition(row) + table.viewport()->y());
}

int MSFlexGrid::ColPos(int col) const {
  CheckCell(0, col);
  const QTableWidget& table = GridTable(*this);
  return Screen::TwipsFromPixelsX(table.columnViewportPosition(col) + table.viewport()->x());
}

// Judged by the row's top edge alone: in a viewport 100 pixels high a row at 95 counts as visible
// though cut off below, while one at -5 does not, however much of it still shows.
bool MSFlexGrid::RowIsVisible(int row) const {
  CheckCell(row, 0);
  const QTableWidget& table = GridTable(*this);
  const int top = table.rowViewportPosition(row);
  return !table.isRowHidden(row) && top >= 0 && top < table.viewport()->height();
}

bool MSFlexGrid::ColIsVisible(int col) const {
  CheckCell(0, col);
  const QTableWidget& table = GridTable(*this);
  const int left = table.columnViewportPosition(col);
  return !table.isColumnHidden(col) && left >= 0 && left < table.viewport()->width();
}

int MSFlexGrid::TopRow() const {
  // rowAt gives -1 where no row lies, as in an empty grid; that is below fixed_rows_ too, so the
  // first scrollable row's number is returned.
  const int row = GridTable(*this).rowAt(0);
  return row < fixed_rows_ ? fixed_rows_ : row;
}

void MSFlexGrid::SetTopRow(int row) {
  if (row < fixed_rows_ || row >= Rows()) throw RunTimeError(kInvalidRowValue, "Invalid Row value");
  QTableWidget& table = GridTable(*this);
  table.scrollTo(table.model()->index(row, table.columnAt(0) < 0 ? 0 : table.columnAt(0)),
                 QAbstractItemView::PositionAtTop);
}

int MSFlexGrid::LeftCol() const {
  const int col = GridTable(*this).columnAt(0);
  return col < fixed_cols_ ? fixed_cols_ : col;
}

void MSFlexGrid::SetLeftCol(int col) {
  if (col < fixed_cols_ || col >= Cols()) throw RunTimeError(kInvalidColValue, "Invalid Col value");
  QTableWidget& table = GridTable(*this);
  table.scrollTo(table.model()->index(table.rowAt(0) < 0 ? 0 : table.rowAt(0), col), QAbstractItemView::PositionAtTop);
}

// An index of -1 or Rows() appends. With three columns, "a\tb" fills the first two cells and
// leaves the third alone; "a\t" sets the second to empty text, because start may equal the item's
// size. Cells beyond the last column are dropped.
void MSFlexGrid::AddItem(const std::string& item, int index) {
  if (index == -1) index = Rows();
  if (index < 0 || index > Rows()) throw RunTimeError(kInvalidRowValue, "Invalid Row value");
  QTableWidget& table = GridTable(*this);
  table.insertRow(index);
  // insertRow creates no items, and the loop below writes through item(index, col), so each cell
  // must have its item by then.
  StyleFixedCells();
  size_t start = 0;
  for (int col = 0; col < Cols() && start <= item.size(); ++col) {
    const size_t tab = item.find('\t', start);
    table.item(index, col)->setText(ToQt(item.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
}

void MSFlexGrid::SetCellAlignment(int alignment) {
  GridTable(*this).item(Row(), Col())->setTextAlignment(AlignmentOf(alignment));
}

}  // namespace brev::forms
