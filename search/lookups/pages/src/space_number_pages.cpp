/*
 * Lists storage spaces by their number, forwards or backwards, into a sliding page table, and
 * finds a space by an exact number. No access test applies, so the fills use plain reads, and each
 * record read is a row. A row is built from the SPCE buffer before the scan moves on. PageFill
 * tells the caller how many rows came in and whether spaces remain at either end.
 */
#include "lookups/space_number_pages.h"

#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/unreachable_records.h"
#include "core/texts.h"
#include "layouts/record_file.h"
#include "lookups/visible_scan.h"

namespace brev::lookups {

namespace {

constexpr int16_t kSpaceNumberKey = 0;

PageRow SpaceRow() {
  return {"",
          core::FieldText(core::SPCE_no),
          core::FieldText(core::SPCE_box_type),
          core::FieldText(core::SPCE_rc_code),
          SpaceFigure(core::SPCE_capacity),
          SpaceFigure(core::SPCE_space_left)};
}

// Every space is listed: no access test.
VisibleScan SpaceScan() { return VisibleScan(kSpce, kSpaceNumberKey, nullptr); }

}  // namespace

// The number is narrowed to a signed 16-bit value before it becomes text.
std::string SpaceFigure(const core::FieldDescriptor& field) {
  return std::to_string(static_cast<int16_t>(core::FieldNumber(field)));
}

PageFill FillSpacesForward(PageTable& page, const std::string& start, int count, int rows_per_page,
                           bool include_start) {
  PageFill fill;
  const int rows_before = page.Rows();
  VisibleScan scan = SpaceScan();
  core::SetField(core::SPCE_no, start);
  scan.Start(include_start ? kIncludeStart : kPassOverStart, kForward);
  bool found = scan.Read();
  fill.more_before = !(found && scan.AtFirst());
  while (found && fill.added < count) {
    page.AppendSliding(SpaceRow(), rows_per_page);
    // The scan stays on the last space listed, which is the one AtLast tests below.
    if (++fill.added < count) found = scan.Read();
  }
  // Fewer rows than were put in means that some slid off the front: 8 rows and 5 added on a page
  // of 10 leave 10, and 13 > 10 shows that spaces now lie before it.
  if (rows_before + fill.added > page.Rows()) fill.more_before = true;
  fill.more_after = found && !scan.AtLast();
  scan.End();
  return fill;
}

PageFill FillSpacesBackward(PageTable& page, const std::string& start, int count, int rows_per_page) {
  PageFill fill;
  // Taken first, as the added row may fill the page: 9 of 10 rows become 10 although none was
  // pushed out.
  bool nothing_after = count == 1 && page.Rows() < rows_per_page;
  VisibleScan scan = SpaceScan();
  core::SetField(core::SPCE_no, start);
  scan.Start(kPassOverStart, kBackward);
  bool found = scan.Read();
  while (found && fill.added < count) {
    page.PrependSliding(SpaceRow(), rows_per_page);
    if (++fill.added < count) found = scan.Read();
  }
  fill.more_before = found && !scan.AtFirst();
  scan.End();
  if (page.Rows() < rows_per_page) nothing_after = true;
  fill.more_after = !nothing_after;
  return fill;
}

bool FindSpace(const std::string& number) {
  // The box takes a scanned barcode and its end mark: a longer text is no
  // space's number (never cut to one).
  if (core::TrimRight(number).size() > static_cast<size_t>(core::SPCE_no.length)) return false;
  // On success the space stays in the SPCE buffer for the caller.
  core::SetField(core::SPCE_no, core::TrimRight(number));
  core::db_io_read(kSpce, kSpaceNumberKey, 0);
  return core::RecordFound(kSpce);
}

}  // namespace brev::lookups
