/*
 * Collects appended records in waiting_ and puts them at the end of the file in one block, when
 * 512 wait or when a flush is asked for. Reads are served from piece_, a window that starts at the
 * last record number missed, so reading upwards costs one file access for many records. Attach
 * starts both buffers empty; without a file, Flush reports success and keeps what waits, while
 * Read fails.
 */
#include "engine/query/indexing/checkpoint_spool.h"

namespace brev::engine {

void Checkpoint_Spool::Attach(std::shared_ptr<RecordFile> file) {
  file_ = std::move(file);
  written_ = 0;
  waiting_.clear();
  piece_.clear();
  piece_start_ = 0;
}

bool Checkpoint_Spool::Append(const Line_Checkpoint& checkpoint) {
  waiting_.push_back(checkpoint);
  return waiting_.size() < kPiece || Flush();
}

bool Checkpoint_Spool::Flush() {
  if (waiting_.empty() || !file_) return true;
  const auto count = static_cast<std::int16_t>(waiting_.size());
  std::int16_t put = 0;
  file_->io_result = 0;
  Record_File_Seek(*file_, written_);
  Block_Write(*file_, waiting_.data(), count, put);
  waiting_.clear();
  // Taken from the file rather than added up, so after a short write the count still matches what
  // the file holds.
  written_ = Record_File_Size(*file_);
  return put == count && file_->io_result == 0;
}

Checkpoint_Spool::Read_Result Checkpoint_Spool::Read(std::int64_t number, Line_Checkpoint& out) {
  if (!file_ || !Flush()) return Read_Result::kFailed;
  const std::int64_t at = number - piece_start_;
  if (at < 0 || at >= static_cast<std::int64_t>(piece_.size())) {
    piece_.resize(kPiece);
    std::int16_t got = 0;
    file_->io_result = 0;
    Record_File_Seek(*file_, number);
    Block_Read(*file_, piece_.data(), static_cast<std::int16_t>(kPiece), got);
    piece_.resize(file_->io_result == 0 ? static_cast<std::size_t>(got) : 0);
    piece_start_ = number;
    if (file_->io_result != 0) return Read_Result::kFailed;
    if (piece_.empty()) return Read_Result::kEnd;
    out = piece_.front();
    return Read_Result::kRecord;
  }
  out = piece_[static_cast<std::size_t>(at)];
  return Read_Result::kRecord;
}

}  // namespace brev::engine
