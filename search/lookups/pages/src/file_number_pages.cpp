/*
 * Pages through folders in the order of file number and part, and finds a single folder or a
 * number's latest part. Scans step from one visible folder to the next, and each row is taken from
 * the FILE buffer while the scan stands on it. The fills look one visible folder beyond the rows
 * they add to tell whether the list goes on. Parts are brought to one key form before they are
 * set, because the scans and the direct read depend on it.
 */
#include "lookups/file_number_pages.h"

#include <algorithm>
#include <cstdio>

#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/unreachable_records.h"
#include "core/rights.h"
#include "core/texts.h"
#include "layouts/record_file.h"
#include "lookups/visible_scan.h"

namespace brev::lookups {

namespace {

constexpr int16_t kFolderNumberKey = 0;

// Accepts one to four digits, which keeps std::stoi in PartKey within range and its result within
// the eight-byte buffer.
bool IsPartDigits(const std::string& text) {
  return !text.empty() && text.size() <= 4 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void PutFolderKey(const std::string& number, const std::string& part) {
  core::SetField(core::FILE_no, number);
  core::SetField(core::FILE_part_no, PartKey(part));
}

PageRow FolderRow() {
  return {"", core::FieldText(core::FILE_no), core::PadToLength(core::FieldText(core::FILE_part_no), 4), JoinedTitle()};
}

VisibleScan FolderScan() { return VisibleScan(kFile, kFolderNumberKey, core::IsFileRestricted); }

}  // namespace

// Pads a numeric part with zeros so that key order is number order: " 7" becomes "0007" and sorts
// before "0012". Other text, such as "12A" or a blank, comes back unchanged.
std::string PartKey(const std::string& part) {
  const std::string trimmed = core::Trim(part);
  if (!IsPartDigits(trimmed)) return part;
  char text[8];
  std::snprintf(text, sizeof text, "%04d", std::stoi(trimmed));
  return text;
}

std::string JoinedTitle() {
  return core::FieldText(core::FILE_title1) + " - " + core::FieldText(core::FILE_title2) + " - " +
         core::FieldText(core::FILE_title3) + " - " + core::FieldText(core::FILE_title4);
}

PageFill FillFileNumbersForward(PageTable& page, const std::string& number, const std::string& part, int count,
                                int rows_per_page, bool include_start) {
  PageFill fill;
  VisibleScan scan = FolderScan();
  // Look back: is anything visible before the start key?
  if (core::IsBlank(number)) {
    fill.more_before = false;
  } else {
    PutFolderKey(number, part);
    scan.Start(kPassOverStart, kBackwardFrom);
    fill.more_before = scan.Step();
    scan.End();
  }
  // The look back has read other folders into the same buffer, so the key is set again before the
  // forward scan.
  PutFolderKey(number, part);
  core::TraceMsg("SELECT 1000");
  scan.Start(include_start ? kIncludeStart : kPassOverStart, kForwardFrom);
  bool found = scan.Step();
  while (found && fill.added < count) {
    page.AppendSliding(FolderRow(), rows_per_page);
    // No step is taken after the last row wanted, so the step below is the first one beyond the
    // page.
    if (++fill.added < count) found = scan.Step();
  }
  // Look ahead: one more visible record beyond the page?
  fill.more_after = found && scan.Step();
  scan.End();
  return fill;
}

PageFill FillFileNumbersBackward(PageTable& page, const std::string& number, const std::string& part, int count,
                                 int rows_per_page) {
  PageFill fill;
  // Taken before rows are added, since a single row can fill the page and hide that it had room.
  bool nothing_after = count == 1 && page.Rows() < rows_per_page;
  VisibleScan scan = FolderScan();
  PutFolderKey(number, part);
  core::TraceMsg("BACKWARDS SELECT 1000");
  scan.Start(kPassOverStart, kBackwardFrom);
  bool found = scan.Step();
  while (found && fill.added < count) {
    page.PrependSliding(FolderRow(), rows_per_page);
    if (++fill.added < count) found = scan.Step();
  }
  fill.more_before = found && scan.Step();
  scan.End();
  if (page.Rows() < rows_per_page) nothing_after = true;
  fill.more_after = !nothing_after;
  return fill;
}

// Starts at the highest part and goes backwards, so the first visible folder of that number is its
// latest visible part. Landing on another number means there is none, and `part` is then left
// untouched.
bool FindLatestVisiblePart(const std::string& number, std::string& part) {
  VisibleScan scan = FolderScan();
  PutFolderKey(number, "9999");
  scan.Start(kIncludeStart, kBackward);
  const bool found = scan.Step() && core::SameText(core::FieldText(core::FILE_no), number);
  if (found) part = core::PadToLength(core::FieldText(core::FILE_part_no), 4);
  scan.End();
  return found;
}

// A part that is not one to four digits fails without a read. On success the folder stays in the
// FILE buffer.
bool FindVisibleFolder(const std::string& number, const std::string& part) {
  const std::string trimmed = core::Trim(part);
  if (!IsPartDigits(trimmed)) return false;
  PutFolderKey(number, trimmed);
  core::db_io_read(kFile, kFolderNumberKey, 0);
  return core::RecordFound(kFile) && !core::IsFileRestricted();
}

}  // namespace brev::lookups
