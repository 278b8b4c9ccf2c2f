// One page of a paged list: the rows on screen in key order, row 1 at the
// top. A page never holds more rows than its capacity; a fill moving forward
// gives up the top row for each new bottom row once the page is full, a fill
// moving backward the bottom row for each new top row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/grid_table.h"

namespace brev::lookups {

using PageRow = std::vector<std::string>;

class PageTable {
 public:
  // Empties the page; rows take columns 0 to last_column.
  void Reset(int16_t last_column);
  int Rows() const { return table_.Rows; }
  bool Empty() const { return table_.Rows == 0; }
  // Row n (1 to Rows()); column c of it, empty for a column the row lacks.
  PageRow Row(int n) const;
  std::string Cell(int n, int column) const;

  // Adds at the bottom (top), first giving up the top (bottom) row when the
  // page already holds `capacity` rows or more.
  void AppendSliding(const PageRow& row, int capacity);
  void PrependSliding(const PageRow& row, int capacity);

 private:
  core::GFTable table_;
  core::GFTableStorage storage_;
};

}  // namespace brev::lookups
