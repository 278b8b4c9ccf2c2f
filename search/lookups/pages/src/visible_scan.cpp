/*
 * Walks a record file along one key, forwards or backwards, and passes over records that the
 * caller's test withholds. Start opens the scan and fixes its direction, Step reads on until a
 * record may be shown, and End closes it; a Start on an open scan closes the earlier one first.
 * The test, Bookmark and End leave db_io_erc as the last read set it.
 */
#include "lookups/visible_scan.h"

#include "core/record_layer.h"
#include "core/unreachable_records.h"

namespace brev::lookups {

namespace {
int64_t g_reads = 0;
}

int64_t RecordReads() { return g_reads; }

VisibleScan::VisibleScan(RecordFile file, int16_t key, AccessTest withheld)
    : file_(file), key_(key), withheld_(std::move(withheld)) {}

bool VisibleScan::Start(int16_t pass_over, int16_t flags) {
  if (open_) core::db_io_endstart(file_);
  forward_ = (flags & kBackward) == 0;
  core::db_io_start(file_, key_, pass_over, flags);
  open_ = true;
  return core::RecordFound(file_);
}

bool VisibleScan::Read() {
  ++g_reads;
  if (forward_) core::db_io_next(file_, 0);
  else core::db_io_prev(file_, 0);
  return core::RecordFound(file_);
}

bool VisibleScan::Step() {
  // A withheld record only moves the loop on; false comes from a read that found no record.
  while (Read())
    if (!Withheld()) return true;
  return false;
}

bool VisibleScan::GoTo(int32_t record) {
  ++g_reads;
  core::db_io_readrec(file_, record, 0);
  return core::RecordFound(file_);
}

bool VisibleScan::Withheld() const {
  // The test may read other files (a document's folder): the scan's status stays.
  const int16_t status = core::db_io_erc;
  // An empty test withholds nothing.
  const bool withheld = withheld_ && withheld_();
  core::db_io_erc = status;
  return withheld;
}

int32_t VisibleScan::Bookmark() const {
  const int16_t status = core::db_io_erc;
  int32_t record = 0;
  core::db_io_get_bookmark(file_, record);
  core::db_io_erc = status;
  return record;
}

bool VisibleScan::AtFirst() const { return core::db_io_is_first(file_) != 0; }
bool VisibleScan::AtLast() const { return core::db_io_is_last(file_) != 0; }

void VisibleScan::End() {
  if (!open_) return;
  const int16_t status = core::db_io_erc;
  core::db_io_endstart(file_);
  core::db_io_erc = status;
  open_ = false;
}

}  // namespace brev::lookups
