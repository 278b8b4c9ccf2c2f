// TARQ.$3$, the run's line checkpoints: each document's checkpoints in a row
// ended by a terminator record, written while the documents are read and
// read back when their records are stored. A checkpoint comes every 18
// lines, so the records go to the file through a buffer and come back in
// pieces: a system call for each cost more than the checkpoint.
//
// Invariants: Size() counts the records in the file and those waiting in
// the buffer; a read first writes what waits, so it sees every record
// appended before it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/frame/files.h"
#include "engine/query/indexing/index_records.h"

namespace brev::engine {

class Checkpoint_Spool {
 public:
  // A fresh, empty work file (or none).
  void Attach(std::shared_ptr<RecordFile> file);
  bool Attached() const { return file_ != nullptr; }
  std::int64_t Size() const { return written_ + static_cast<std::int64_t>(waiting_.size()); }
  // False when the file did not take the records that waited.
  bool Append(const Line_Checkpoint& checkpoint);
  bool Flush();

  enum class Read_Result { kRecord, kEnd, kFailed };
  // Record `number` (from 0); kEnd past the last.
  Read_Result Read(std::int64_t number, Line_Checkpoint& out);

 private:
  static constexpr std::size_t kPiece = 512;  // records written or read at once

  std::shared_ptr<RecordFile> file_;
  std::int64_t written_ = 0;
  std::vector<Line_Checkpoint> waiting_;
  std::vector<Line_Checkpoint> piece_;  // records piece_start_ .. of the file, as last read
  std::int64_t piece_start_ = 0;
};

}  // namespace brev::engine
