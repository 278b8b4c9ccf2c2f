// Entry storage of the work-area tables, shared by the work-area operations
// and the refresh of an attachment's rows. Every area of a table keeps a
// vector of the same size (the entry dimension only grows); only the first
// EntryCount entries of an area count.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "attachments/version_control.h"

namespace brev::attachments::work_area_rows {

// Grows every area of the table so that index `count` exists.
template <typename Entry, size_t Areas>
void GrowTo(std::vector<Entry> (&table)[Areas], size_t count) {
  for (auto& area : table)
    if (area.size() < count) area.resize(count);
}

template <typename Entry, size_t Areas>
void Append(std::vector<Entry> (&table)[Areas], int16_t table_no, int16_t area, const Entry& entry) {
  int16_t& count = EntryCount[table_no][area];
  GrowTo(table, static_cast<size_t>(count) + 1);
  table[area][count] = entry;
  ++count;
}

// Removes entry `index` of the area: the later ones move down by one.
template <typename Entry, size_t Areas>
void RemoveAt(std::vector<Entry> (&table)[Areas], int16_t table_no, int16_t area, int16_t index) {
  int16_t& count = EntryCount[table_no][area];
  auto& entries = table[area];
  std::move(entries.begin() + index + 1, entries.begin() + count, entries.begin() + index);
  entries[count - 1] = Entry{};
  --count;
}

}  // namespace brev::attachments::work_area_rows
