/*
 * Fills a page of boxes by scanning BOX in number order from a start key, and looks up a single
 * box for opening. Both fills put the key in the BOX buffer, start a scan, and turn each visible
 * record into a row while it is still in that buffer. The position tests also read the buffer, so
 * they must run before the scan moves on or ends.
 */
#include "lookups/box_number_pages.h"

#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/locations.h"
#include "core/record_layer.h"
#include "core/unreachable_records.h"
#include "core/rights.h"
#include "core/texts.h"
#include "layouts/record_file.h"
#include "lookups/visible_scan.h"

namespace brev::lookups {

namespace {

constexpr int16_t kBoxNumberKey = 0;
constexpr int16_t kContentLength = 100;

PageRow BoxRow(core::BoxContentTexts& contents) {
  // The empty first cell is column 0, so that the number lands in column 1.
  return {"", core::FieldText(core::BOX_no), BoxDisplayText(contents)};
}

VisibleScan BoxScan() { return VisibleScan(kBox, kBoxNumberKey, core::IsBoxRestricted); }

}  // namespace

std::string BoxDisplayText(core::BoxContentTexts& contents) {
  std::string description = core::FieldText(core::BOX_description);
  core::ReplaceNonPrintable(description, " ");
  // Trimmed after the replacement, so a description of control characters alone counts as empty.
  description = core::Trim(description);
  std::string content = contents.Of(core::FieldNumber(core::BOX_internal_no), kContentLength);
  core::ReplaceNonPrintable(content, " ");
  return core::Trim(description.empty() ? content : description + " - " + content);
}

PageFill FillBoxesForward(PageTable& page, const std::string& start, int count, int rows_per_page,
                          bool include_start, core::BoxContentTexts& contents) {
  PageFill fill;
  const int rows_before = page.Rows();
  VisibleScan scan = BoxScan();
  core::SetField(core::BOX_no, start);
  scan.Start(include_start ? kIncludeStart : kPassOverStart, kForwardFrom);
  bool found = scan.Step();
  fill.more_before = !(found && scan.AtFirst());
  while (found && fill.added < count) {
    page.AppendSliding(BoxRow(contents), rows_per_page);
    // No step follows the last wanted row: the buffer stays on it for the AtLast test.
    if (++fill.added < count) found = scan.Step();
  }
  // Rows that slid off the top can be brought back.
  if (rows_before + fill.added > page.Rows()) fill.more_before = true;
  fill.more_after = found && !scan.AtLast();
  scan.End();
  return fill;
}

PageFill FillBoxesBackward(PageTable& page, const std::string& start, int count, int rows_per_page,
                           core::BoxContentTexts& contents) {
  PageFill fill;
  // Taken before the fill: with 19 rows of 20, one prepended row fills the page yet pushes none
  // off the bottom, which the later row count alone cannot tell.
  bool nothing_after = count == 1 && page.Rows() < rows_per_page;
  VisibleScan scan = BoxScan();
  core::SetField(core::BOX_no, start);
  scan.Start(kPassOverStart, kBackwardFrom);
  bool found = scan.Step();
  while (found && fill.added < count) {
    page.PrependSliding(BoxRow(contents), rows_per_page);
    if (++fill.added < count) found = scan.Step();
  }
  fill.more_before = found && !scan.AtFirst();
  scan.End();
  if (page.Rows() < rows_per_page) nothing_after = true;
  fill.more_after = !nothing_after;
  return fill;
}

bool FindVisibleBox(const std::string& number) {
  // The box takes a scanned barcode and its end mark: a longer text is no
  // box's number (never cut to one).
  if (core::TrimRight(number).size() > static_cast<size_t>(core::BOX_no.length)) return false;
  core::SetField(core::BOX_no, core::TrimRight(number));
  core::db_io_read(kBox, kBoxNumberKey, 0);
  // The access test judges the record in the buffer, so it runs only once one was found.
  return core::RecordFound(kBox) && !core::IsBoxRestricted();
}

}  // namespace brev::lookups
