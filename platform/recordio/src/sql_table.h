// What the SQL back ends share apart from their dialect: quoting names, the
// typed columns a layout gives a table, comparing a column with the value the
// record bytes give, and the read-ahead of scans.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "layouts/file_layout.h"
#include "record_codec.h"
#include "recordio/recordio.h"
#include "store.h"

namespace brev::recordio {

// A table or column name as a quoted SQL identifier.
std::string Quote(std::string_view name);

// One typed column of a table: an element of a layout column.
struct Column {
  std::string name;
  const layouts::ColumnLayout* layout;
  int element;
};

// The typed columns of a layout, each element of a repeated column its own;
// columns that only give a second view of bytes another column mirrors have none.
std::vector<Column> TypedColumns(const layouts::FileLayout* layout);

// Whether a value read from a typed column equals the one the record bytes
// give; numbers may come back as real or integer.
bool SameValue(const Value& stored, const Value& derived);

// Whether a row lies on a side of a position, as far as a read-ahead knows.
enum class RowBeyond : uint8_t { Unknown, None, Some };

// Rows fetched ahead for one scan shape, following position (key, bookmark).
struct ReadAhead {
  int key_index = -1;
  bool forward = true;
  std::string key;
  int64_t bookmark = 0;
  std::string low, high;
  std::deque<Row> rows;
  bool exhausted = false;
  uint64_t generation = ~uint64_t{0};
  std::chrono::steady_clock::time_point fetched{};
  uint64_t used = 0;
  int batch = 1;
  // Whether a row lies behind the position (the other way): for the first
  // row handed on, what the positioning's fill learned of the rows not after
  // its position (`behind_first`); for each later one, the row before it.
  RowBeyond behind = RowBeyond::Unknown;
  RowBeyond behind_first = RowBeyond::Unknown;
  bool handed_on = false;
};

// Scans read ahead: a seek that continues exactly where the last row of the
// same scan shape ended is served from rows already fetched, as long as this
// connection wrote nothing since (the store's write generation) and the rows
// are younger than kAge. Within that bound the answer is the one a fresh seek
// gives; a commit of another process during those milliseconds is seen as if
// it had come just after them. A look or a test leaves its row fetched and
// the entry where it was, so the step after it is served without another
// statement; a fresh one fetches two rows, as a scan's positioning is mostly
// followed by a step and a test for the end. A fresh look (a positioning)
// also asks, in the same statement, whether any row lies on its other side:
// that answers the end test looking back from the first row it hands on,
// as every row handed on answers it for the next. A test looking back from
// where an entry stands is answered from that, within the same bounds.
class ReadAheadCache {
 public:
  static constexpr auto kAge = std::chrono::milliseconds(20);
  // Fetches up to `limit` rows after the entry's position into its rows and
  // sets `exhausted`; with `other_side`, also sets `behind_first` when a row
  // came back. 0 or a status.
  using Fill = std::function<int(ReadAhead& entry, int limit, bool other_side)>;

  // A fresh step fetches one row; a scan in progress fetches `first_batch`
  // rows, doubling with each fetch up to `max_batch`.
  ReadAheadCache(int first_batch, int max_batch) : first_batch_(first_batch), max_batch_(max_batch) {}

  // `generation` is the store's write generation, read again after `fill`
  // (bringing stale rows in step writes). 0, IO_END_OF_FILE or the status of `fill`.
  int Seek(const SeekSpec& spec, SeekUse use, const uint64_t& generation, const Fill& fill, Row* row);

 private:
  // Whether an entry stands at the spec's position within its bounds and may
  // still serve it (fresh, nothing written since).
  static bool StandsAt(const ReadAhead& entry, const SeekSpec& spec, uint64_t generation,
                       std::chrono::steady_clock::time_point now);

  int first_batch_;
  int max_batch_;
  std::array<ReadAhead, 8> ahead_{};
  uint64_t use_clock_ = 0;
};

// The tables a store has opened, one per file name and layout.
template <typename SqlTable>
class OpenTables {
 public:
  SqlTable* Find(const std::string& name, const layouts::FileLayout* layout) const {
    auto found = tables_.find({name, layout});
    return found == tables_.end() ? nullptr : found->second.get();
  }

  // Makes a new table ready, made when not `present` and else brought up to
  // its layout, with its statements prepared; keeps it when that succeeds.
  Table* Add(std::unique_ptr<SqlTable> table, bool present, int* status) {
    *status = present ? table->Upgrade() : table->Create();
    if (*status == IO_OK) *status = table->PrepareStatements();
    if (*status != IO_OK) return nullptr;
    SqlTable* added = table.get();
    tables_[{added->Name(), added->Layout()}] = std::move(table);
    return added;
  }

  void Clear() { tables_.clear(); }

 private:
  std::map<std::pair<std::string, const layouts::FileLayout*>, std::unique_ptr<SqlTable>> tables_;
};

}  // namespace brev::recordio
