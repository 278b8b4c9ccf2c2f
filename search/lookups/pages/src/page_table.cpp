/*
 * Holds the rows of a list page and lets it slide: a row added at one end pushes out the row at
 * the other end once the capacity is reached. The cell storage and the table description are
 * changed together in each call. Rows count from 1, columns from 0.
 */
#include "lookups/page_table.h"

namespace brev::lookups {

void PageTable::Reset(int16_t last_column) {
  storage_.clear();
  core::GFTableInit(0, last_column, table_);
}

PageRow PageTable::Row(int n) const {
  PageRow row;
  core::GFTableGetRow(static_cast<int16_t>(n), row, storage_, table_);
  return row;
}

std::string PageTable::Cell(int n, int column) const {
  const PageRow row = Row(n);
  // A column outside the row gives an empty text.
  return column >= 0 && static_cast<size_t>(column) < row.size() ? row[static_cast<size_t>(column)] : std::string();
}

void PageTable::AppendSliding(const PageRow& row, int capacity) {
  if (table_.Rows >= capacity && table_.Rows > 0) core::GFTableRemoveItem(1, storage_, table_);
  core::GFTableAddItem(-1, row, storage_, table_);
}

void PageTable::PrependSliding(const PageRow& row, int capacity) {
  if (table_.Rows >= capacity && table_.Rows > 0) core::GFTableRemoveItem(table_.Rows, storage_, table_);
  core::GFTableAddItem(1, row, storage_, table_);
}

}  // namespace brev::lookups
