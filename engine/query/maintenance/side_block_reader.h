// Reads the blocks of a rebuilt index held exclusively, in block number
// order, for the passes of the CD optimisation: directory records and block
// bytes come in runs of up to a megabyte, where the pool would make two small
// reads a block. Each record is checked as the pool checks it, and a damaged
// or unreadable block is reported through the block manager as there.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/frame/block_manager.h"

namespace brev::engine {

class Side_Block_Reader {
 public:
  // Runs of `entries_per_run` directory records and `bytes_per_run` bytes
  // (a run holds one whole block at least).
  explicit Side_Block_Reader(BlockManager& blocks, std::int32_t entries_per_run = 1 << 16,
                             std::int64_t bytes_per_run = 1 << 20)
      : blocks_(blocks), entries_per_run_(entries_per_run), bytes_per_run_(bytes_per_run) {}

  // Block n (1 .. NextNewBlock() - 1) into `bytes`; false with the failure
  // posted.
  bool Read(std::int32_t n, std::vector<std::uint8_t>& bytes);

 private:
  bool Entry(std::int32_t n, TBlockDirectoryEntry& entry);
  // Makes bytes [position, position + count) of TARQ.IXB part of the run.
  bool Load(std::int64_t position, std::int64_t count);

  BlockManager& blocks_;
  std::int32_t entries_per_run_;
  std::int64_t bytes_per_run_;
  std::vector<TBlockDirectoryEntry> entries_;  // from record entries_first_
  std::int32_t entries_first_ = 0;
  std::vector<std::uint8_t> run_;  // TARQ.IXB from run_first_
  std::int64_t run_first_ = 0;
};

}  // namespace brev::engine
