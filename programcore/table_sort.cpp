// The partition scans never leave the range being sorted, and the smaller
// part is sorted first while the larger one continues in the loop, so the
// stack depth stays logarithmic whatever the comparison answers.
#include "core/table_sort.h"

#include <stdexcept>
#include <utility>

#include "core/dates.h"
#include "core/texts.h"

namespace brev::core {

int16_t UndatedLast = 0;

namespace {

struct ViewKeys {
  std::vector<int> keys;
  int action_type_column;  // 0: the view has none
};

ViewKeys KeysOf(int16_t view) {
  if (view == 0) return {{3, 2, 1, 5}, 5};
  if (view == 1) return {{3, 2, 1, 4, 7}, 7};
  return {{3, 2, 1, 7}, 0};
}

int16_t KindOf(const GFColumnTypes& kinds, int column) {
  return column < static_cast<int>(kinds.size()) ? kinds[column] : int16_t{kColumnNotKey};
}

int32_t ColumnValueToInt32(const std::string& text) {
  size_t used = 0;
  const long long value = std::stoll(text, &used);
  if (value < INT32_MIN || value > INT32_MAX) throw std::out_of_range("number column value beyond 32 bits");
  return static_cast<int32_t>(value);
}

int16_t CompareColumn(const std::string& a, const std::string& b, int16_t kind) {
  switch (kind) {
    case kColumnNumber: {
      const int32_t x = ColumnValueToInt32(a), y = ColumnValueToInt32(b);
      return x < y ? 1 : x > y ? -1 : 0;
    }
    case kColumnText: {
      const int order = a.compare(b);  // std::string compares bytes as unsigned
      return order < 0 ? 1 : order > 0 ? -1 : 0;
    }
    case kColumnDate: {
      const auto da = ReadDateText(a), db = ReadDateText(b);
      if (!da && !db) return 0;
      if (!da) return UndatedLast ? -1 : 1;
      if (!db) return UndatedLast ? 1 : -1;
      return *da < *db ? 1 : *db < *da ? -1 : 0;
    }
    default: return 0;
  }
}

}  // namespace

int16_t CompareTableRows(int16_t a, int16_t b, const GFTableStorage& table, const GFColumnTypes& kinds,
                         int16_t view) {
  if (a == b) return 0;
  const ViewKeys view_keys = KeysOf(view);
  const auto& row_a = table.at(a);
  const auto& row_b = table.at(b);
  for (size_t n = 0; n < view_keys.keys.size(); ++n) {
    const int k = view_keys.keys[n];
    if (n == 2 && KindOf(kinds, 2) != kColumnNotKey) {
      // Replies go after the other actions of the same document and database.
      const int t = view_keys.action_type_column;
      const std::string type_a = t ? row_a.at(t) : std::string();
      const std::string type_b = t ? row_b.at(t) : std::string();
      if (SameText(type_a, "REPLY")) return -1;
      if (SameText(type_b, "REPLY")) return 1;
    }
    const int16_t order = CompareColumn(row_a.at(k), row_b.at(k), KindOf(kinds, k));
    if (order != 0) return order;
  }
  return 0;
}

void SortTable(int16_t lo, int16_t hi, GFTableStorage& table, const GFTable& descriptor,
               const GFColumnTypes& kinds, int16_t view, int16_t ascending) {
  auto exchange = [&](int r1, int r2) {
    if (r1 == r2) return;
    for (int c = 0; c <= descriptor.LastColumn; ++c) std::swap(table.at(r1).at(c), table.at(r2).at(c));
  };
  while (hi > lo) {
    // s(r) > 0: row r goes before the pivot; rows equal to it count as after
    // it when descending.
    auto s = [&](int r) -> int {
      const int order = CompareTableRows(static_cast<int16_t>(r), hi, table, kinds, view);
      if (ascending) return order;
      return order == -1 ? 1 : -1;
    };
    int i = lo - 1, j = hi;
    for (;;) {
      do ++i;
      while (i < hi && s(i) > 0);
      for (;;) {
        if (j <= lo) {
          j = lo - 1;
          break;
        }
        --j;
        if (s(j) >= 0) break;
      }
      if (i > j) break;
      exchange(i, j);
    }
    exchange(i, hi);
    if (i - lo < hi - i) {
      SortTable(lo, static_cast<int16_t>(i - 1), table, descriptor, kinds, view, ascending);
      lo = static_cast<int16_t>(i + 1);
    } else {
      SortTable(static_cast<int16_t>(i + 1), hi, table, descriptor, kinds, view, ascending);
      hi = static_cast<int16_t>(i - 1);
    }
  }
}

}  // namespace brev::core
