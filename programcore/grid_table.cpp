// Row and column indexes are checked against the descriptor before any row
// is touched; the storage grows by 20 rows at a time.
#include "core/grid_table.h"

#include <cmath>
#include <new>
#include <stdexcept>

#include "core/dates.h"
#include "core/middle_pivot_sort.h"
#include "core/texts.h"

namespace brev::core {

namespace {

constexpr int16_t kGrowth = 20;
constexpr int kOutOfStringSpace = 14;
constexpr int kErrSubscript = 9;

// Row 0 is spare, hence the extra element: with 20 rows used and 20 allocated, the allocation
// becomes 40 and the storage 41.
void Grow(GFTableStorage& storage, GFTable& table, int columns) {
  if (table.Rows < table.RowsAllocated) return;
  table.RowsAllocated = static_cast<int16_t>(table.Rows + kGrowth);
  storage.resize(static_cast<size_t>(table.RowsAllocated) + 1);
  for (auto& row : storage) row.resize(static_cast<size_t>(columns) + 1);
}

// Position -1 appends and 1 to Rows + 1 inserts before that row; anything else throws. Rows is
// raised last, so a failure part-way never counts an unfinished row.
void Insert(int16_t position, const std::vector<std::string>& row, GFTableStorage& storage, GFTable& table,
            int last_column) {
  Grow(storage, table, last_column);
  // Grow returns early while Rows is below RowsAllocated, even if the storage is still shorter
  // than that, so room for index Rows + 1 is ensured here.
  if (storage.size() < static_cast<size_t>(table.Rows) + 2) storage.resize(static_cast<size_t>(table.Rows) + 2);
  int target = table.Rows + 1;
  if (position != -1) {
    if (position < 1 || position > table.Rows + 1) throw std::out_of_range("row position");
    // Runs from the bottom so no row is overwritten before it is copied: with three rows and
    // position 2, row 3 moves to 4, then 2 to 3.
    for (int i = table.Rows; i >= position; --i) storage[i + 1] = storage[i];
    target = position;
  }
  auto& cells = storage[static_cast<size_t>(target)];
  cells.resize(static_cast<size_t>(last_column) + 1);
  // Short rows are padded with empty cells and surplus cells are dropped.
  for (int c = 0; c <= last_column; ++c) cells[c] = c < static_cast<int>(row.size()) ? row[c] : std::string();
  ++table.Rows;
}

// Reads the leading number, so "12 kg" gives 12; text with no leading number, empty included,
// throws std::invalid_argument.
int32_t CellToInt32(const std::string& text) {
  const long long value = std::stoll(text);
  if (value < INT32_MIN || value > INT32_MAX) throw std::out_of_range("number beyond 32 bits");
  return static_cast<int32_t>(value);
}

// Answers 1 when a belongs before b, -1 when after and 0 when equal. Columns are tried from 1 and
// the first difference decides; column 0 takes no part, nor do columns without a known type.
int16_t CompareCells(const std::vector<std::string>& a, const std::vector<std::string>& b, int16_t last_column,
                     const GFColumnTypes& types, int16_t ascending) {
  for (int c = 1; c <= last_column && c < static_cast<int>(types.size()); ++c) {
    const std::string& x = a.at(c);
    const std::string& y = b.at(c);
    switch (types[c]) {
      case kColumnNumber: {
        const int32_t p = CellToInt32(x), q = CellToInt32(y);
        if (p != q) return p < q ? 1 : -1;
        break;
      }
      case kColumnText: {
        // Compares character codes, so "Zoo" comes before "apple".
        const int order = x.compare(y);
        if (order != 0) return order < 0 ? 1 : -1;
        break;
      }
      case kColumnDate: {
        const auto dx = ReadDateText(x), dy = ReadDateText(y);
        if (!dx && !dy) break;
        // With just one date readable, UndatedLast alone decides, whatever the direction: non-zero
        // puts the dated row first.
        if (!dx || !dy) return (dx.has_value() == (UndatedLast != 0)) ? 1 : -1;
        if (*dx == *dy) break;
        const bool earlier = *dx < *dy;
        // A value of -1 puts the earlier date first, any other the later.
        return (ascending == -1 ? earlier : !earlier) ? 1 : -1;
      }
      default:
        break;
    }
  }
  return 0;
}

}  // namespace

void GFTableInit(int16_t rows, int16_t last_column, GFTable& table) {
  table = GFTable{0, rows, rows, last_column, last_column};
}

void GFTableAddItem(int16_t position, const std::vector<std::string>& row, GFTableStorage& storage, GFTable& table) {
  Insert(position, row, storage, table, table.LastColumn);
}

// Answers 0 when the row was added. On -1 with error 14 a column was given up and the call can be
// repeated; on -1 with error 9 the row was refused; -2 means memory ran out with no column left to
// give up.
int16_t GFTableAddItemF(int16_t position, const std::vector<std::string>& row, GFTableStorage& storage,
                        GFTable& table, int16_t& error) {
  error = 0;
  try {
    Insert(position, row, storage, table, table.LastColumnAllocated);
    return 0;
  } catch (const std::bad_alloc&) {
    error = kOutOfStringSpace;
    if (table.LastColumnAllocated < 2) return -2;
    // Give up the last column so that the rows fit.
    for (auto& cells : storage)
      if (cells.size() > static_cast<size_t>(table.LastColumnAllocated)) cells.resize(table.LastColumnAllocated);
    --table.LastColumnAllocated;
    return -1;
  } catch (const std::exception& failure) {
    error = kErrSubscript;
    ReportRunTimeError("GRID", "GFTableAddItemF", {error, failure.what()});
    return -1;
  }
}

// Rows outside 1 to Rows are ignored. The storage keeps its size, so the slot after the last row
// still holds old cells until reused.
void GFTableRemoveItem(int16_t row, GFTableStorage& storage, GFTable& table) {
  if (row < 1 || row > table.Rows || table.Rows == 0) return;
  for (int i = row; i < table.Rows; ++i) storage[i] = storage[i + 1];
  --table.Rows;
}

// Removing from the end means no row has to be moved.
void GFTableClear(GFTableStorage& storage, GFTable& table) {
  while (table.Rows > 0) GFTableRemoveItem(table.Rows, storage, table);
}

// A row out of range leaves out as it was, and a longer out keeps its extra cells.
void GFTableGetRow(int16_t row, std::vector<std::string>& out, const GFTableStorage& storage, const GFTable& table) {
  if (row < 1 || row > table.Rows) return;
  if (out.size() < static_cast<size_t>(table.LastColumn) + 1) out.resize(static_cast<size_t>(table.LastColumn) + 1);
  for (int c = 0; c <= table.LastColumn; ++c) out[c] = storage.at(row).at(c);
}

void GFTableGetRowAll(int16_t row, std::vector<std::string>& out, const GFTableStorage& storage,
                      const GFTable& table) {
  GFTable all = table;
  // Widening a copy lets GFTableGetRow fetch the allocated columns while the caller's table stays
  // unchanged.
  all.LastColumn = table.LastColumnAllocated;
  GFTableGetRow(row, out, storage, all);
}

int16_t GFTableCompareRows(int16_t r1, int16_t r2, int16_t last_column, const GFTableStorage& storage,
                           const GFColumnTypes& types, int16_t ascending) {
  return CompareCells(storage.at(r1), storage.at(r2), last_column, types, ascending);
}

// A bound of 0, as for an empty table, sorts nothing. The pivot is handed over as a copy, so it
// stays fixed while rows are swapped.
void GFTableSort(int16_t first, int16_t last, GFTableStorage& storage, const GFTable& table,
                 const GFColumnTypes& types, int16_t ascending) {
  if (first == 0 || last == 0) return;
  MiddlePivotSort(
      first, last, [&](int m) { return storage.at(m); },
      [&](int i, const auto& pivot) { return CompareCells(storage[i], pivot, table.LastColumn, types, ascending) == 1; },
      [&](const auto& pivot, int j) { return CompareCells(pivot, storage[j], table.LastColumn, types, ascending) == 1; },
      [&](int i, int j) {
        for (int c = 0; c <= table.LastColumn; ++c) std::swap(storage[i][c], storage[j][c]);
      });
}

// A line is the font size plus 2 points, at 20 twips a point: size 8 gives 200 twips, and a height
// of 4000 gives 20 - 3.27, so 16 rows.
int16_t GFRowsPerPage(double font_size, int height_twips) {
  // Currency precision: four decimal places.
  const double line = std::round(1440.0 * (font_size + 2) / 72 * 10000) / 10000;
  const float line_height = static_cast<float>(line);
  int rows = static_cast<int>(std::floor(height_twips / line_height - 3.2682926829268));
  // Short lists get one row more: size 8 at height 2400 gives 8, raised to 9.
  if (rows < 10) ++rows;
  return static_cast<int16_t>(rows);
}

}  // namespace brev::core
