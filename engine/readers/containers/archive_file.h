// An archive file as the ZIP reader sees it: every read goes through one
// block read, which unscrambles the bytes of a scrambled archive (an .ENC
// archive under an index that carries a scrambling number).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/frame/input_file.h"

namespace brev::engine {

// Combines each byte at file offset q (from `offset` on) with the scramble
// table's entry (q + number) mod 256, or with that index itself where the
// entry is 0. Its own inverse: it scrambles plain bytes and unscrambles
// scrambled ones. Number 0 leaves the bytes as they are.
void Scramble_Archive_Bytes(std::uint8_t* data, std::size_t n, std::int64_t offset, std::uint16_t number);

// The scrambling number `archive` is read with: the open index's for an
// archive with the extension ENC, else 0.
std::uint16_t Archive_Scramble_Number(const std::string& archive);

class ArchiveFile {
 public:
  // Opens the archive read-only with the scrambling number it is read with.
  explicit ArchiveFile(const std::string& name);
  bool Is_Open() const { return in_.is_open(); }
  std::int64_t Size();
  // Exactly `n` bytes at `offset`; false when the file holds fewer.
  bool Read_At(std::int64_t offset, std::uint8_t* out, std::size_t n);
  void Seek(std::int64_t offset);
  // Up to `n` bytes from the current position; the count read.
  std::size_t Read(std::uint8_t* out, std::size_t n);

 private:
  Input_File in_;
  std::uint16_t number_;
  std::int64_t position_ = 0;
};

}  // namespace brev::engine
