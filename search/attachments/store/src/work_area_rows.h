// Entry storage of the work-area tables, shared by the work-area operations
// and the refresh of an attachment's rows. Every area of a table keeps a
// vector of the same size (the entry dimension only grows); only the first
// `count` entries of an area count.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace brev::attachments::work_area_rows {

// Grows every area of the table so that index `count` exists.
template <typename Entry, size_t Areas>
void GrowTo(std::vector<Entry> (&table)[Areas], size_t count) {
  for (auto& area : table)
    if (area.size() < count) area.resize(count);
}

// Appends to the area whose count is `count`.
template <typename Entry, size_t Areas>
void Append(std::vector<Entry> (&table)[Areas], int16_t& count, int16_t area, const Entry& entry) {
  GrowTo(table, static_cast<size_t>(count) + 1);
  table[area][count] = entry;
  ++count;
}

// Removes entry `index` of the area whose count is `count`: the later ones
// move down by one.
template <typename Entry, size_t Areas>
void RemoveAt(std::vector<Entry> (&table)[Areas], int16_t& count, int16_t area, int16_t index) {
  auto& entries = table[area];
  std::move(entries.begin() + index + 1, entries.begin() + count, entries.begin() + index);
  entries[count - 1] = Entry{};
  --count;
}

}  // namespace brev::attachments::work_area_rows
