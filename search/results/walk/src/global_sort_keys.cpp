/*
 * Builds the sort key of one hit: the column's value cut or padded to a fixed width, then the
 * internal number in eight digits. An unreadable record gives a key of blanks at full length.
 */
#include "results/global_sort_keys.h"

#include <cstdio>

#include "results/list_records.h"
#include "results/sorted_view.h"

namespace brev::results {

int GlobalSortWidth(ListKind kind, int sort_code) {
  const int last_code = kind == ListKind::Documents ? 9 : 7;
  if (sort_code < 1 || sort_code > last_code) return 0;
  if (IsDateSortField(kind, sort_code)) return kind == ListKind::Boxes ? 8 : 4;
  return SortKeyWidth(kind, sort_code);
}

std::string MakeGlobalSortKey(ListKind kind, int sort_code, int32_t number) {
  const size_t width = static_cast<size_t>(GlobalSortWidth(kind, sort_code));
  std::string key(width + 8, ' ');
  if (!ReadListRecord(kind, number)) return key;
  const SortDateForm dates = kind == ListKind::Boxes ? SortDateForm::Digits : SortDateForm::RawBytes;
  const std::string value = width == 0 ? std::string() : SortValue(kind, sort_code, dates);
  // Replacing in place keeps the trailing blanks of a short value, so the number starts at the
  // byte GlobalSortWidth gives.
  key.replace(0, std::min(value.size(), width), value, 0, width);
  char digits[16];
  std::snprintf(digits, sizeof digits, "%08d", number);
  key.replace(width, 8, digits);
  return key;
}

}  // namespace brev::results
