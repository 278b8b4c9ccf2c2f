/*
 * Exercises a table whose cells live in a separate storage object while GFTable keeps the row
 * counts, so both travel together through each call. Rows are added, inserted, removed and read by
 * number, starting at 1. Comparing and sorting then depend on a kind given for each column, and
 * for dates also on the global UndatedLast.
 */
#include "core/grid_table.h"

#include <gtest/gtest.h>

#include "session_fixture.h"

namespace brev::core {
namespace {

// Reads rows 1 to table.Rows. The storage may hold more rows than are in use, so its own size must
// not set the limit.
std::vector<std::string> Column(const GFTableStorage& storage, const GFTable& table, int column) {
  std::vector<std::string> cells;
  for (int r = 1; r <= table.Rows; ++r) cells.push_back(storage[r][column]);
  return cells;
}

TEST(GridTable, GrowInsertRemoveAndRead) {
  GFTable table;
  GFTableStorage storage;
  GFTableInit(0, 2, table);
  // Room is taken 20 rows at a time: the first item brings 20, and item 21 no longer fits and
  // raises it to 40.
  for (int n = 1; n <= 21; ++n) {
    GFTableAddItem(-1, {"id" + std::to_string(n), std::to_string(n), "x"}, storage, table);
    if (n == 1) {
      EXPECT_EQ(table.RowsAllocated, 20);
    }
  }
  EXPECT_EQ(table.RowsAllocated, 40);
  EXPECT_EQ(table.Rows, 21);

  // Clearing resets the number of rows but keeps the 40 allocated ones for the items that follow.
  GFTableClear(storage, table);
  EXPECT_EQ(table.Rows, 0);
  EXPECT_EQ(table.RowsAllocated, 40);
  for (const char* id : {"a", "b", "c"}) GFTableAddItem(-1, {id, "", ""}, storage, table);
  // Position -1 appends, while a row number inserts there and moves the later rows down: "first"
  // takes row 1 and "a" becomes row 2.
  GFTableAddItem(1, {"first", "", ""}, storage, table);
  EXPECT_EQ(Column(storage, table, 0), (std::vector<std::string>{"first", "a", "b", "c"}));

  // With four rows, 0 and 5 lie just outside both ends and must change nothing.
  for (int16_t row : {int16_t{0}, int16_t{5}}) GFTableRemoveItem(row, storage, table);
  EXPECT_EQ(table.Rows, 4);
  GFTableRemoveItem(2, storage, table);
  EXPECT_EQ(Column(storage, table, 0), (std::vector<std::string>{"first", "b", "c"}));

  // Row 0 does not exist, so the output keeps its earlier content. A caller cannot tell a bad row
  // from the output being cleared.
  std::vector<std::string> out{"kept"};
  GFTableGetRow(0, out, storage, table);
  EXPECT_EQ(out, std::vector<std::string>{"kept"});
  GFTableGetRow(2, out, storage, table);
  EXPECT_EQ(out[0], "b");

  // Starts at -1 so that the 0 afterwards proves the call has set it.
  int16_t error = -1;
  EXPECT_EQ(GFTableAddItemF(-1, {"f", "1", "2"}, storage, table, error), 0);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(table.Rows, 4);
}

class GridCompare : public testkit::SessionFixture {
 protected:
  GridCompare() { SetShortDate("dd/MM/yyyy"); }
  // UndatedLast is global and would otherwise carry over into later tests if this one stopped
  // early.
  ~GridCompare() override { UndatedLast = 0; }
};

TEST_F(GridCompare, ColumnKindsAndSort) {
  GFTable table;
  GFTableStorage storage;
  GFTableInit(0, 1, table);
  GFTableAddItem(-1, {"", "12"}, storage, table);
  GFTableAddItem(-1, {"", "9"}, storage, table);
  // Ascending order, asked for by the last -1. A result of -1 puts the second row first: as
  // numbers 9 comes before 12, but as text "12" comes before "9". A column that is no key compares
  // as equal.
  EXPECT_EQ(GFTableCompareRows(1, 2, 1, storage, {0, kColumnNumber}, -1), -1);  // 9 first
  EXPECT_EQ(GFTableCompareRows(1, 2, 1, storage, {0, kColumnText}, -1), 1);     // "12" first
  EXPECT_EQ(GFTableCompareRows(1, 2, 1, storage, {0, kColumnNotKey}, -1), 0);

  GFTableClear(storage, table);
  // Each date goes into both columns: column 1 is the sort key and column 0 is read back, so the
  // check also shows that whole rows move.
  for (const char* date : {"03/03/2003", "", "01/01/2001", "02/02/2002"}) GFTableAddItem(-1, {date, date}, storage, table);
  const GFColumnTypes dates{0, kColumnDate};
  UndatedLast = -1;
  GFTableSort(1, table.Rows, storage, table, dates, -1);
  EXPECT_EQ(Column(storage, table, 0), (std::vector<std::string>{"01/01/2001", "02/02/2002", "03/03/2003", ""}));
  // With the switch off, the undated row leads the descending list; with it on, it closed the
  // ascending one.
  UndatedLast = 0;
  GFTableSort(1, table.Rows, storage, table, dates, 0);  // descending dates
  EXPECT_EQ(Column(storage, table, 0), (std::vector<std::string>{"", "03/03/2003", "02/02/2002", "01/01/2001"}));
  GFTableSort(0, table.Rows, storage, table, dates, -1);  // a 0 bound changes nothing
  EXPECT_EQ(storage[1][0], "");

  // At height 2400 a font of 10 in place of 8 lowers the page from 9 rows to 7; at font 8 a height
  // of 4000 raises it to 16.
  struct Page {
    double font;
    int height;
    int16_t rows;
  } pages[] = {{8, 2400, 9}, {8, 4000, 16}, {10, 2400, 7}};
  for (const auto& p : pages) EXPECT_EQ(GFRowsPerPage(p.font, p.height), p.rows) << p.font << " " << p.height;
}

}  // namespace
}  // namespace brev::core
