// The in-memory tables behind every list window: rows 1 to Rows of texts,
// columns 0 to LastColumn (row 0 is never used; column 0 holds the form's own
// values and never takes part in comparisons).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brev::core {

struct GFTable {
  int16_t Rows = 0;
  int16_t RowsInitial = 0;
  int16_t RowsAllocated = 0;
  int16_t LastColumn = 0;
  int16_t LastColumnAllocated = 0;
};

// storage[row][column]
using GFTableStorage = std::vector<std::vector<std::string>>;

// Column kinds for comparisons, indexed by column.
enum : int16_t { kColumnNotKey = 0, kColumnDate = 1, kColumnText = 2, kColumnNumber = 3 };
using GFColumnTypes = std::vector<int16_t>;

// How a date column orders a text that is no date against a date: true puts
// the dated row first. False at start; the To Do form sets it.
extern int16_t UndatedLast;

}  // namespace brev::core
