/*
 * Builds quoted identifiers and the typed column list, compares column values across number types,
 * and serves scan seeks from a fixed set of read-ahead entries. A seek first looks for an entry
 * standing at its position. Failing that, it takes over the least recently used one, and it runs
 * the caller's fill only when the chosen entry holds no rows. A step then moves the entry's
 * position to the row it hands out.
 */
#include "sql_table.h"

#include <algorithm>
#include <utility>

#include "recordio/recordio.h"

namespace brev::recordio {

std::string Quote(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    // An embedded quote is doubled, so a"b comes out as "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::vector<Column> TypedColumns(const layouts::FileLayout* layout) {
  std::vector<Column> columns;
  // A null layout gives an empty list, so the table has no typed columns.
  if (layout)
    for (const auto& column : layout->columns)
      if (column.use != layouts::FieldUse::FieldOnly)
        for (int e = 0; e < ColumnCount(column); ++e) columns.push_back({ColumnName(column, e), &column, e});
  return columns;
}

bool SameValue(const Value& stored, const Value& derived) {
  if (stored == derived) return true;
  auto as_double = [](const Value& v, double* out) {
    if (const auto* i = std::get_if<int64_t>(&v)) return *out = static_cast<double>(*i), true;
    if (const auto* d = std::get_if<double>(&v)) return *out = *d, true;
    return false;
  };
  // Integer 5 equals real 5.0 here, while text "5" never equals a number.
  double a = 0, b = 0;
  return as_double(stored, &a) && as_double(derived, &b) && a == b;
}

bool ReadAheadCache::StandsAt(const ReadAhead& entry, const SeekSpec& spec, uint64_t generation,
                              std::chrono::steady_clock::time_point now) {
  return entry.key_index == spec.key_index && entry.bookmark == spec.bookmark && entry.generation == generation &&
         entry.key == spec.key && entry.low == spec.low && entry.high == spec.high && now - entry.fetched < kAge;
}

int ReadAheadCache::Seek(const SeekSpec& spec, SeekUse use, const uint64_t& generation, const Fill& fill, Row* row) {
  const auto now = std::chrono::steady_clock::now();
  // Where several entries stand at the position, the one fetched last
  // answers: it is the nearest to what a fresh seek gives now.
  ReadAhead* entry = nullptr;      // going the spec's way
  ReadAhead* other_way = nullptr;  // going the other way, knowing what lies behind it
  auto newer = [](const ReadAhead* e, const ReadAhead* than) { return !than || e->fetched > than->fetched; };
  for (auto& e : ahead_) {
    if (!StandsAt(e, spec, generation, now)) continue;
    if (e.forward == spec.forward) {
      if (newer(&e, entry)) entry = &e;
    } else if (use == SeekUse::Test && e.behind != RowBeyond::Unknown && newer(&e, other_way)) {
      other_way = &e;
    }
  }
  // On equal fetch times the entry going the spec's own way is preferred.
  if (other_way && newer(other_way, entry)) {
    other_way->used = ++use_clock_;
    return other_way->behind == RowBeyond::Some ? IO_OK : IO_END_OF_FILE;
  }
  int limit = use == SeekUse::Step ? 1 : 2;
  const bool other_side = !entry && use == SeekUse::Look;
  if (entry) {
    if (entry->rows.empty() && entry->exhausted) return IO_END_OF_FILE;
    // With a first batch of 4 and a maximum of 32, successive refills fetch 4, 8, 16, 32 and then
    // stay at 32.
    if (entry->rows.empty()) entry->batch = entry->batch == 1 ? first_batch_ : std::min(entry->batch * 2, max_batch_);
    limit = entry->batch;
  } else {
    // Unused entries have a use count of 0 and so are taken before any live scan is evicted.
    entry = &*std::min_element(ahead_.begin(), ahead_.end(), [](const auto& a, const auto& b) { return a.used < b.used; });
    *entry = ReadAhead{};
    entry->key_index = spec.key_index;
    entry->forward = spec.forward;
    entry->key = spec.key;
    entry->bookmark = spec.bookmark;
    entry->low = spec.low;
    entry->high = spec.high;
  }
  entry->used = ++use_clock_;
  if (entry->rows.empty()) {
    if (int status = fill(*entry, limit, other_side)) {
      // Keeps a later seek from matching an entry whose fill failed partway.
      entry->generation = ~uint64_t{0};
      return status;
    }
    entry->generation = generation;
    // The age counts from before the fill ran, so a slow statement shortens the time its rows may
    // serve.
    entry->fetched = now;
  }
  if (entry->rows.empty()) return IO_END_OF_FILE;
  // A look or test reports only the status and leaves the caller's row unset.
  if (use != SeekUse::Step) return IO_OK;
  *row = std::move(entry->rows.front());
  entry->rows.pop_front();
  entry->key = row->key;
  entry->bookmark = row->bookmark;
  entry->behind = entry->handed_on ? RowBeyond::Some : entry->behind_first;
  entry->handed_on = true;
  return IO_OK;
}

}  // namespace brev::recordio
