// What the library keeps in the library-owned bytes of a file control block.
// Everything a scan needs lives here, so that two copies of one block scan
// independently and a block survives being copied by its caller.
//
//   lib_int32    current record number (0: none)
//   lib_int16_a  open-file id (0: not open), see open_files.h
//   lib_int16_b  state flags (kScan..., kRange...)
//   lib_text     [0..1]  open-file tag (checks the id)
//                [2]     scan key index
//                [3]     scan position kind (Position)
//                [4]     position key length
//                [5]     range bytes length
//                [6]     pending range key index
//                [8..103]   position key (the key of the current record)
//                [104..199] range: the pending range key, or the active
//                           range prefix once a scan started
// Keys longer than 96 bytes keep their first 96 bytes; the scan then takes
// the full key from the current record (by its record number) or, before the
// first read, from the start key in the buffer. A range prefix longer than
// 96 bytes is cut, which widens the range.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "recordio/recordio.h"

namespace brev::recordio {

enum class Position : uint8_t {
  None = 0,       // nothing read or started
  AtRecord = 1,   // after a record read: next/prev move from it
  BeforeKey = 2,  // started: the first record with key >= (<= backward) the start key
  AfterKey = 3,   // started with pass-over: the first record with key > (< backward)
};

class BlockState {
 public:
  static constexpr size_t kKeyCapacity = 96;
  enum Flags : int16_t {
    kRangePending = 1,  // io_startRange gave a range key for the next io_start
    kRangeActive = 2,   // the scan keeps to the range prefix
    kForward = 4,       // direction of the last start (for io_is_first/last)
    kScanOpen = 8,      // io_start opened a scan that no end, close or keyed read replaced
  };

  explicit BlockState(FileControlBlock* block) : b_(block) {}

  int32_t bookmark() const { return b_->lib_int32; }
  void set_bookmark(int32_t value) { b_->lib_int32 = value; }

  int16_t open_id() const { return b_->lib_int16_a; }
  uint16_t open_tag() const { return Get16(0); }
  void set_open(int16_t id, uint16_t tag) {
    std::memset(b_->lib_text, 0, sizeof b_->lib_text);
    b_->lib_int32 = 0;
    b_->lib_int16_b = 0;
    b_->lib_int16_a = id;
    Set16(0, tag);
  }
  void clear_open() { set_open(0, 0); }

  bool has(Flags flag) const { return (b_->lib_int16_b & flag) != 0; }
  void set(Flags flag, bool on) {
    b_->lib_int16_b = static_cast<int16_t>(on ? (b_->lib_int16_b | flag) : (b_->lib_int16_b & ~flag));
  }

  int scan_key() const { return static_cast<uint8_t>(b_->lib_text[2]); }
  Position position() const { return static_cast<Position>(b_->lib_text[3]); }
  std::string position_key() const { return Bytes(8, static_cast<uint8_t>(b_->lib_text[4])); }
  bool position_key_truncated() const { return static_cast<uint8_t>(b_->lib_text[4]) == kKeyCapacity + 1; }
  void set_position(int key_index, Position kind, std::string_view key) {
    b_->lib_text[2] = static_cast<char>(key_index);
    b_->lib_text[3] = static_cast<char>(kind);
    size_t n = std::min(key.size(), kKeyCapacity);
    std::memcpy(b_->lib_text + 8, key.data(), n);
    // Length kKeyCapacity + 1 marks a cut key.
    b_->lib_text[4] = static_cast<char>(key.size() > kKeyCapacity ? kKeyCapacity + 1 : n);
  }
  void clear_position() {
    b_->lib_text[3] = static_cast<char>(Position::None);
    b_->lib_text[4] = 0;
  }

  int range_key_index() const { return static_cast<uint8_t>(b_->lib_text[6]); }
  std::string range() const { return Bytes(104, static_cast<uint8_t>(b_->lib_text[5])); }
  bool range_truncated() const { return static_cast<uint8_t>(b_->lib_text[5]) == kKeyCapacity + 1; }
  void set_range(int key_index, std::string_view bytes) {
    b_->lib_text[6] = static_cast<char>(key_index);
    size_t n = std::min(bytes.size(), kKeyCapacity);
    std::memcpy(b_->lib_text + 104, bytes.data(), n);
    b_->lib_text[5] = static_cast<char>(bytes.size() > kKeyCapacity ? kKeyCapacity + 1 : n);
  }
  void clear_range() {
    set(kRangePending, false);
    set(kRangeActive, false);
    b_->lib_text[5] = 0;
  }

 private:
  uint16_t Get16(size_t at) const {
    uint16_t v;
    std::memcpy(&v, b_->lib_text + at, 2);
    return v;
  }
  void Set16(size_t at, uint16_t v) { std::memcpy(b_->lib_text + at, &v, 2); }
  std::string Bytes(size_t at, uint8_t length) const {
    return std::string(b_->lib_text + at, std::min<size_t>(length, kKeyCapacity));
  }

  FileControlBlock* b_;
};

static_assert(8 + BlockState::kKeyCapacity <= 104 && 104 + BlockState::kKeyCapacity <= sizeof(FileControlBlock{}.lib_text));

}  // namespace brev::recordio
