/*
 * Pages through folders by old series number. Several folders can share a number, so a position is
 * the number together with a record, and each row carries its record number in the first cell. The
 * fills set the key, put the scan on the given record when there is one, and step on from there
 * past withheld folders. Blank numbers sort first and are not listed, so meeting one on the way
 * back ends the list.
 */
#include "lookups/old_series_pages.h"

#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/unreachable_records.h"
#include "core/rights.h"
#include "core/texts.h"
#include "lookups/file_number_pages.h"
#include "layouts/record_file.h"
#include "lookups/visible_scan.h"

namespace brev::lookups {

namespace {

constexpr int16_t kOldSeriesKey = 5;
constexpr int kBackEndWalkingToRecords = 4;
// Sorts after every blank old series number.
const std::string kAboveBlankOldSeriesNumbers = std::string(29, ' ') + "!";

bool OldSeriesBlank() { return core::IsNulString(core::FieldText(core::FILE_old_series_no)); }

PageRow OldSeriesRow(int32_t record) {
  return {std::to_string(record), core::PadToLength(core::FieldText(core::FILE_old_series_no), 30), JoinedTitle()};
}

// Puts the scan on the record: read directly, or on the back end that
// cannot do so inside a scan, read along the scan until it comes.
void GoToRecord(VisibleScan& scan, int32_t record) {
  if (core::db_io_db_type() != kBackEndWalkingToRecords) {
    scan.GoTo(record);
    return;
  }
  // The loop also ends when the scan runs out before the record comes.
  while (scan.Read() && scan.Bookmark() != record) {
  }
}

VisibleScan OldSeriesScan() { return VisibleScan(kFile, kOldSeriesKey, core::IsFileRestricted); }

}  // namespace

// With a record, listing begins behind that record; with record 0 it begins at the typed number
// itself.
PageFill FillOldSeriesForward(PageTable& page, const std::string& typed, int32_t record, int count, int rows_per_page) {
  PageFill fill;
  const std::string key = core::IsBlank(typed) ? kAboveBlankOldSeriesNumbers : typed;
  VisibleScan scan = OldSeriesScan();
  core::SetField(core::FILE_old_series_no, key);
  if (record != 0) {
    scan.Start(kIncludeStart, kBackwardInRange);
    GoToRecord(scan, record);
  } else {
    scan.Start(kPassOverStart, kBackwardInRange);
  }
  fill.more_before = scan.Read() && !OldSeriesBlank();
  scan.End();

  // The look back has overwritten the key field in the FILE buffer, so it is set again.
  core::SetField(core::FILE_old_series_no, key);
  scan.Start(kIncludeStart, kForwardInRange);
  if (record != 0) GoToRecord(scan, record);
  bool found = scan.Step();
  // `taken` counts the visible folders stepped to and `added` the rows made of them, so blank
  // numbers use up the count without giving a row.
  for (int taken = 0; found && taken < count;) {
    if (!OldSeriesBlank()) {
      page.AppendSliding(OldSeriesRow(scan.Bookmark()), rows_per_page);
      ++fill.added;
    }
    if (++taken < count) found = scan.Step();
  }
  fill.more_after = found && !scan.AtLast();
  scan.End();
  return fill;
}

PageFill FillOldSeriesBackward(PageTable& page, const std::string& key, int32_t record, int count, int capacity,
                               std::string& buffer_old_series) {
  PageFill fill;
  // Must be known before rows are added, because one more row can fill the page.
  bool nothing_after = count == 1 && page.Rows() != capacity;
  VisibleScan scan = OldSeriesScan();
  core::SetField(core::FILE_old_series_no, key);
  if (record != 0) {
    scan.Start(kIncludeStart, kBackwardInRange);
    GoToRecord(scan, record);
  } else {
    scan.Start(kPassOverStart, kBackward);
  }
  bool found = scan.Step();
  while (found && fill.added < count && !OldSeriesBlank()) {
    page.PrependSliding(OldSeriesRow(scan.Bookmark()), capacity);
    if (++fill.added < count) found = scan.Step();
  }
  bool no_more = !found || OldSeriesBlank();
  if (!no_more) {
    // Look back one record, then stand on the last one listed again.
    const int32_t listed = scan.Bookmark();
    no_more = !scan.Read() || OldSeriesBlank();
    // Going back to the listed record also brings it into the buffer again, from which the old
    // series number is handed to the caller below.
    scan.GoTo(listed);
  }
  buffer_old_series = core::PadToLength(core::FieldText(core::FILE_old_series_no), 30);
  scan.End();
  fill.more_before = !no_more;
  if (page.Rows() < capacity) nothing_after = true;
  fill.more_after = !nothing_after;
  return fill;
}

// Reads by record number, without a key; the folder read stays in the FILE buffer.
bool ReadVisibleFolderAt(int32_t record) {
  core::db_io_readrec(kFile, record, 0);
  return core::RecordFound(kFile) && !core::IsFileRestricted();
}

}  // namespace brev::lookups
