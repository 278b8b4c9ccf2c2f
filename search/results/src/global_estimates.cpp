/*
 * Keeps the estimated hits of the global search by kind and database and turns them into the lines
 * of the results window. Table rows 1 to 3 hold file folders, documents and boxes; column i
 * belongs to core::DatabaseList[i - 1]. The searches must have filled the table before
 * BuildGlobalLines reads it, and the box estimate sits one column past the list when no listed
 * database is named STANDARD.
 */
#include <algorithm>

#include "app/keyword_search.h"
#include "core/session_databases.h"
#include "core/texts.h"
#include "results/global_search.h"

namespace brev::results {

GlobalEstimateTable GlobalEstimates;
int16_t GlobalListCount = 0;

void GlobalEstimateTable::Reset(int columns) {
  columns_ = std::max(columns, 0);
  values_.assign(static_cast<size_t>(columns_) + 1, {});
}

void GlobalEstimateTable::EnsureColumn(int column) {
  // Grows but does not shrink, so estimates already stored keep their place.
  if (column <= columns_) return;
  columns_ = column;
  values_.resize(static_cast<size_t>(columns_) + 1, {});
}

// Outside the table reads as "not searched": no line is built from it.
int32_t GlobalEstimateTable::At(int row, int column) const {
  if (row < 1 || row > 3 || column < 1 || column > columns_) return -1;
  return values_[static_cast<size_t>(column)][static_cast<size_t>(row)];
}

void GlobalEstimateTable::Set(int row, int column, int32_t value) {
  if (row < 1 || row > 3 || column < 1) return;
  EnsureColumn(column);
  values_[static_cast<size_t>(column)][static_cast<size_t>(row)] = value;
}

int StandardBoxColumn() {
  for (int i = 1; i <= GlobalListCount && i <= core::DatabaseCount; ++i)
    if (core::SameText(core::DatabaseList[static_cast<size_t>(i - 1)].Name, "STANDARD")) return 0;
  // With three listed databases, none of them STANDARD, the box estimate is in column 4.
  return GlobalListCount + 1;
}

std::vector<GlobalLine> BuildGlobalLines() {
  std::vector<GlobalLine> lines;
  const bool boxes = app::GlobalTargets[4] == 1;
  const bool documents = app::GlobalTargets[2] == 1 || app::GlobalTargets[3] == 1;
  for (int i = 1; i <= GlobalListCount && i <= core::DatabaseCount; ++i) {
    const core::DatabaseRow& row = core::DatabaseList[static_cast<size_t>(i - 1)];
    const auto add = [&](const char* kind, int estimate_row) {
      lines.push_back({row.Name, kind, GlobalEstimates.At(estimate_row, i), row.DataDir, row.Prefix, i});
    };
    if (boxes && core::SameText(row.Name, "STANDARD")) add("Boxes", 3);
    // Comes after the box line, so STANDARD gets its Boxes line even when the user did not select
    // it.
    if (row.Selected != -1) continue;
    if (app::GlobalTargets[1] == 1) add("File Folders", 1);
    if (documents) add("Documents", 2);
  }
  if (boxes && StandardBoxColumn() != 0) {
    const int column = GlobalListCount + 1;
    lines.push_back({"STANDARD", "Boxes", GlobalEstimates.At(3, column), "DATA", "STD", column});
  }
  return lines;
}

}  // namespace brev::results
