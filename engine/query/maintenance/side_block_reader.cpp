/*
 * Serves block reads from two read-ahead buffers, one of directory records and one of TARQ.IXB
 * bytes. Read takes the checked record from Entry, turns its address into a byte position, has
 * Load bring that range in and copies the block out. Both buffers are refilled from the requested
 * place onwards, so calls in rising order reuse them, while a step back before the run costs a new
 * read.
 */
#include "engine/query/maintenance/side_block_reader.h"

#include <algorithm>

#include "engine/frame/errors.h"
#include "engine/frame/store_report.h"

namespace brev::engine {

bool Side_Block_Reader::Entry(std::int32_t n, TBlockDirectoryEntry& entry) {
  const std::int32_t end = blocks_.NextNewBlock();
  if (n < 1 || n >= end) {
    Raise_Error(static_cast<std::int16_t>(err::kCorrupt), "(block number)");
    return false;
  }
  if (n < entries_first_ || n >= entries_first_ + static_cast<std::int32_t>(entries_.size())) {
    entries_first_ = n;
    entries_.resize(static_cast<std::size_t>(std::min(entries_per_run_, end - n)));
    if (!blocks_.Read_Block_Entries(n, static_cast<std::int32_t>(entries_.size()), entries_.data())) {
      // An emptied run matches no block number, so the next call reads again instead of using
      // records that never arrived.
      entries_.clear();
      return false;
    }
  }
  entry = entries_[static_cast<std::size_t>(n - entries_first_)];
  return blocks_.Check_Block_Entry(entry);
}

bool Side_Block_Reader::Load(std::int64_t position, std::int64_t count) {
  if (position >= run_first_ && position + count <= run_first_ + static_cast<std::int64_t>(run_.size())) return true;
  // A checked record's block lies within the file: the run stops at its end.
  const std::int64_t length = std::max(count, std::min(bytes_per_run_, blocks_.Index_File_Size('B') - position));
  run_first_ = position;
  run_.resize(static_cast<std::size_t>(length));
  if (blocks_.Read_Block_Bytes(run_.data(), run_.size(), position)) return true;
  run_.clear();
  return false;
}

bool Side_Block_Reader::Read(std::int32_t n, std::vector<std::uint8_t>& bytes) {
  TBlockDirectoryEntry entry{};
  if (!Entry(n, entry)) return false;
  bytes.clear();
  // A record without address or length is a block with no bytes: that is success with an empty
  // result.
  if (entry.address == 0 || entry.length == 0) return true;
  const std::int64_t position = blocks_.BytePosition(entry.address);
  if (!Load(position, entry.length)) return false;
  const auto from = run_.begin() + (position - run_first_);
  bytes.assign(from, from + entry.length);
  return true;
}

}  // namespace brev::engine
