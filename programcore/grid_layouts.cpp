/*
 * Stores each user's column positions and widths for a list view, and the sort settings of search
 * forms, in one kind of record keyed by user and number. Work starts with SetKey filling the key
 * fields, then a read whose outcome is judged by db_io_erc, then Numbers or SetNumbers moving the
 * ten slots between buffer and vectors. Search forms keep their sort choice and order in the first
 * position and width slot, so form and grid numbers share one key space.
 */
#include "core/grid_layouts.h"

#include <algorithm>
#include <vector>

#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/grid_table.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "forms/view_controls.h"

namespace brev::core {

namespace {

constexpr int kSlots = 10;
constexpr int kWidestColumn = 9999;

// False when the session gives no USER_ID; callers then leave without touching the database.
bool SetKey(int16_t grid) {
  std::string user_id;
  if (!ipcReadString("USER_ID", user_id)) return false;
  SetField(UCFG_user_id, user_id);
  SetField(UCFG_grid_no, int32_t{grid});
  return true;
}

// A value that is not an integer counts as 0, and the final resize guarantees ten elements, so
// callers may index any slot unchecked.
std::vector<int32_t> Numbers(const FieldDescriptor& field) {
  std::vector<FieldValue> values;
  GetFieldArray(field, values);
  std::vector<int32_t> numbers;
  for (const auto& value : values) numbers.push_back(std::holds_alternative<int32_t>(value) ? std::get<int32_t>(value) : 0);
  numbers.resize(kSlots, 0);
  return numbers;
}

void SetNumbers(const FieldDescriptor& field, const std::vector<int32_t>& numbers) {
  std::vector<FieldValue> values(numbers.begin(), numbers.end());
  SetFieldArray(field, values);
}

// The list view's positions and widths in the record's ten slots.
void Current(forms::ListView& list, std::vector<int32_t>& positions, std::vector<int32_t>& widths) {
  positions.assign(kSlots, 0);
  widths.assign(kSlots, 0);
  // Columns past the tenth are not kept; unused slots stay 0, which loading takes as "not set".
  for (int k = 1; k <= std::min(list.ColumnCount(), kSlots); ++k) {
    positions[k - 1] = list.ColumnPosition(k);
    // A width of 12000 is kept as 9999.
    widths[k - 1] = std::min(list.ColumnWidth(k), kWidestColumn);
  }
}

}  // namespace

void LoadGridLayout(forms::ListView& list, int16_t grid) {
  if (!SetKey(grid)) return;
  db_io_read(kUcfg, 0, 0);
  if (db_io_erc != 0) return;
  const auto positions = Numbers(UCFG_column_position);
  const auto widths = Numbers(UCFG_column_width);
  for (int k = 1; k <= std::min(list.ColumnCount(), kSlots); ++k) {
    if (positions[k - 1] > 0) list.SetColumnPosition(k, positions[k - 1]);
    if (widths[k - 1] > 0) list.SetColumnWidth(k, widths[k - 1]);
  }
}

void SaveGridLayout(forms::ListView& list, int16_t grid) {
  std::vector<int32_t> positions, widths;
  if (!SetKey(grid)) return;
  // This first read only finds out whether anything has to be written; the record is read again
  // before a rewrite.
  db_io_read(kUcfg, 0, 0);
  if (db_io_erc == IO_NOT_FOUND) {
    ClearRecordBuffer(kUcfg);
    // The clear also takes the key out of the buffer, so it is set again.
    SetKey(grid);
    Current(list, positions, widths);
    SetNumbers(UCFG_column_position, positions);
    SetNumbers(UCFG_column_width, widths);
    db_io_write(kUcfg);
    return;
  }
  if (db_io_erc != 0) return;
  Current(list, positions, widths);
  // Both sides hold ten capped slots, so an unchanged layout compares equal and costs no write.
  if (Numbers(UCFG_column_position) == positions && Numbers(UCFG_column_width) == widths) return;
  db_io_read(kUcfg, 0, 1);
  if (db_io_erc != 0) return;
  // The second read refilled the buffer, so the new values can only go in after it.
  SetNumbers(UCFG_column_position, positions);
  SetNumbers(UCFG_column_width, widths);
  db_io_rewrite(kUcfg);
  db_io_unlock(kUcfg);
}

// The two outputs change only when the result is true; otherwise the caller's defaults stand.
bool LoadSearchFormSettings(int16_t form, int16_t& sort_choice, int16_t& sort_order) {
  if (!SetKey(form)) return false;
  bool read = false;
  db_io_find(kUcfg, 0);
  if (db_io_erc == 0) {
    db_io_read(kUcfg, 0, 1);
    if (db_io_erc == 0) {
      sort_choice = static_cast<int16_t>(Numbers(UCFG_column_position)[0]);
      sort_order = static_cast<int16_t>(Numbers(UCFG_column_width)[0]);
      read = true;
    }
  }
  db_io_unlock(kUcfg);
  return read;
}

void SaveSearchFormSettings(int16_t form, int16_t sort_choice, int16_t sort_order) {
  if (!SetKey(form)) return;
  db_io_read(kUcfg, 0, 1);
  if (db_io_erc == IO_NOT_FOUND) {
    // A new record starts blank: nothing of the buffer's last record goes with it.
    ClearRecordBuffer(kUcfg);
    SetKey(form);
    SetNumbers(UCFG_column_position, std::vector<int32_t>(kSlots, 0));
    SetNumbers(UCFG_column_width, std::vector<int32_t>(kSlots, 0));
  } else if (db_io_erc != 0) {
    return;
  }
  // Taken from the read's result ahead of any write: an existing record is rewritten, a new one
  // added.
  const bool found = db_io_erc == 0;
  auto positions = Numbers(UCFG_column_position);
  auto widths = Numbers(UCFG_column_width);
  // Only the first slot changes; the other nine go back as they were read.
  positions[0] = sort_choice;
  widths[0] = sort_order;
  SetNumbers(UCFG_column_position, positions);
  SetNumbers(UCFG_column_width, widths);
  if (found)
    db_io_rewrite(kUcfg);
  else
    db_io_add(kUcfg);
  db_io_unlock(kUcfg);
}

void FitLastColumn(forms::ListView& list) {
  try {
    if (list.ColumnCount() > 0) list.SetColumnWidth(list.ColumnCount(), list.Width());
  } catch (const std::exception&) {
    // A list view without headers keeps its columns.
  }
}

int16_t GFRowsPerPage(forms::ListView& list) { return GFRowsPerPage(list.FontSize(), list.Height()); }

}  // namespace brev::core
