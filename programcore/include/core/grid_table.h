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

void GFTableInit(int16_t rows, int16_t last_column, GFTable& table);
// position: a row number to insert at, or -1 to append.
void GFTableAddItem(int16_t position, const std::vector<std::string>& row, GFTableStorage& storage, GFTable& table);
// As GFTableAddItem over columns 0 to LastColumnAllocated: 0 added; -1 not
// added (out of memory: the table gave up its last column, so the caller may
// narrow its display and try again; or another error, reported); -2 not
// added and the table cannot narrow further. `error` gets the error number.
int16_t GFTableAddItemF(int16_t position, const std::vector<std::string>& row, GFTableStorage& storage,
                        GFTable& table, int16_t& error);
void GFTableRemoveItem(int16_t row, GFTableStorage& storage, GFTable& table);
void GFTableClear(GFTableStorage& storage, GFTable& table);
void GFTableGetRow(int16_t row, std::vector<std::string>& out, const GFTableStorage& storage, const GFTable& table);
void GFTableGetRowAll(int16_t row, std::vector<std::string>& out, const GFTableStorage& storage,
                      const GFTable& table);
// +1 when r1 comes first, -1 when r2 does, 0 equal. Numbers and texts sort
// ascending; date columns follow `ascending` (-1 earlier first).
int16_t GFTableCompareRows(int16_t r1, int16_t r2, int16_t last_column, const GFTableStorage& storage,
                           const GFColumnTypes& types, int16_t ascending);
void GFTableSort(int16_t first, int16_t last, GFTableStorage& storage, const GFTable& table,
                 const GFColumnTypes& types, int16_t ascending);
// Rows of a list view page for its font size (points) and height (twips).
int16_t GFRowsPerPage(double font_size, int height_twips);

}  // namespace brev::core
