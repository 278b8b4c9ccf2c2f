// The scans of the lookup lists. Every list reads its file through a key
// scan of the record layer and passes over, inside the scan, each record the
// signed-on user may not see: a withheld record is never listed, counted or
// taken as the end of a page. The scan leaves the record layer's status in
// db_io_erc as the last read left it (an access test that reads other files
// does not change it). Only the records' answer that there is none (not
// found, the end of the scan) ends a fill: a read that failed otherwise
// throws core::RecordReadError, and the list tells it instead of a page
// that looks read.
#pragma once

#include <cstdint>
#include <functional>

#include "layouts/record_file.h"

namespace brev::lookups {

// Start flags of the record layer that the lists pass.
inline constexpr int16_t kForward = 1;
inline constexpr int16_t kBackward = 2;
inline constexpr int16_t kForwardInRange = 1025;
inline constexpr int16_t kBackwardInRange = 1026;
inline constexpr int16_t kForwardFrom = 2049;
inline constexpr int16_t kBackwardFrom = 2050;
// Pass-over values: records whose key equals the start key are read first,
// or the scan begins after them.
inline constexpr int16_t kIncludeStart = 0;
inline constexpr int16_t kPassOverStart = -1;

// True when the record now in the file's buffer is withheld from the user.
using AccessTest = std::function<bool()>;

class VisibleScan {
 public:
  VisibleScan(RecordFile file, int16_t key, AccessTest withheld);
  ~VisibleScan() { End(); }
  VisibleScan(const VisibleScan&) = delete;
  VisibleScan& operator=(const VisibleScan&) = delete;

  // Positions a scan at the key now in the buffer; flags with 2 read backward.
  // False when nothing lies in that direction. Start, Read, Step and GoTo
  // throw core::RecordReadError for a read that failed.
  bool Start(int16_t pass_over, int16_t flags);
  // One read in the scan's direction, visible or not; false at the end or
  // on an error.
  bool Read();
  // Reads on to the next visible record; false when there is none.
  bool Step();
  // Reads the record of that number into the buffer; inside the scan it
  // becomes the scan's position.
  bool GoTo(int32_t record);
  bool Withheld() const;
  // The record number of the record in the buffer (0 when none).
  int32_t Bookmark() const;
  // The record in the buffer is the first (last) in key order.
  bool AtFirst() const;
  bool AtLast() const;
  // Ends the scan; db_io_erc keeps the status the reading stopped with.
  void End();

  bool forward() const { return forward_; }

 private:
  RecordFile file_;
  int16_t key_;
  AccessTest withheld_;
  bool forward_ = true;
  bool open_ = false;
};

// Records read by the lookup scans since the program started (every next,
// previous and record-number read): tests and the benchmark compare it with
// what an operation may read.
int64_t RecordReads();

}  // namespace brev::lookups
