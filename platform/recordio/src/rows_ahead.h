// Rows of keyed reads fetched ahead inside a read group (io_readAhead): the
// back end fetches the first row of many keys in one read, and the keyed
// reads of those keys that follow are answered from here, each once, while
// the same read group lasts and nothing is written.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

#include "recordio/recordio.h"
#include "store.h"

namespace brev::recordio {

// What the rows were fetched under: the back end's write generation and the
// read group they belong to. Rows kept under another stamp are stale.
struct AheadStamp {
  uint64_t generation = 0;
  uint64_t group = 0;
  bool operator==(const AheadStamp&) const = default;
};

class RowsAhead {
 public:
  // Drops what was kept and starts keeping rows of one key index.
  void Start(AheadStamp stamp, int key_index) {
    rows_.clear();
    stamp_ = stamp;
    key_index_ = key_index;
  }
  void KeepRow(const std::string& key, Row row) { rows_.insert_or_assign(key, Answer{IO_OK, std::move(row)}); }
  void KeepMissing(const std::string& key) { rows_.try_emplace(key, Answer{IO_NOT_FOUND, Row{}}); }

  // True when the key's answer was kept under `stamp`: *status is IO_OK with
  // the row, or IO_NOT_FOUND. The answer is handed out once.
  bool Take(AheadStamp stamp, int key_index, const std::string& key, Row* row, int* status) {
    if (rows_.empty()) return false;
    if (!(stamp == stamp_) || key_index != key_index_) {
      rows_.clear();
      return false;
    }
    auto found = rows_.find(key);
    if (found == rows_.end()) return false;
    *status = found->second.status;
    if (*status == IO_OK) *row = std::move(found->second.row);
    rows_.erase(found);
    return true;
  }

 private:
  struct Answer {
    int status;
    Row row;
  };
  AheadStamp stamp_;
  int key_index_ = -1;
  std::unordered_map<std::string, Answer> rows_;
};

}  // namespace brev::recordio
