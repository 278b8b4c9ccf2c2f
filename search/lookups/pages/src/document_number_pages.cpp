/*
 * Lists documents by registration number into a sliding page table, forwards or backwards, and
 * finds single documents. Each fill sets the start key in the DOCS buffer, starts a scan on it and
 * turns the record just read into a row, so rows must be built before the next read. Withheld
 * documents are passed over without counting towards the rows asked for. PageFill returns the rows
 * added and whether the list goes on at either end.
 */
#include "lookups/document_number_pages.h"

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

constexpr int16_t kRegistrationKey = 2;
constexpr char kSectionSign[] = "\xA7";
// Sorts above every blank registration number.
const std::string kAboveBlankRegistrations = std::string(9, ' ') + "!";

PageRow DocumentRow() {
  // FieldText hands back a copy, so cleaning the abstract leaves the record buffer as it was.
  std::string abstract = core::FieldText(core::DOCS_abstract);
  core::ReplaceNonPrintable(abstract, " ");
  return {"",
          core::FieldText(core::DOCS_registration),
          core::FieldText(core::DOCS_date),
          core::FieldNumber(core::DOCS_attachment_count) > 0 ? kSectionSign : " ",
          core::FieldText(core::DOCS_author),
          abstract,
          core::SameText(core::FieldText(core::DOCS_on_file), "Y") ? "Attached" : "Loose"};
}

VisibleScan DocumentScan() { return VisibleScan(kDocs, kRegistrationKey, core::IsDocumentRestricted); }

}  // namespace

PageFill FillDocumentsForward(PageTable& page, const std::string& start, int count, int rows_per_page,
                              bool include_start) {
  PageFill fill;
  VisibleScan scan = DocumentScan();
  core::SetField(core::DOCS_registration, core::IsBlank(start) ? kAboveBlankRegistrations : start);
  scan.Start(include_start ? kIncludeStart : kPassOverStart, kForwardFrom);
  bool read = scan.Read();
  // This is judged on the first record read, even when it is withheld. A scan that reads nothing
  // also reports more before.
  fill.more_before = !(read && scan.AtFirst());
  while (read && fill.added < count) {
    if (!scan.Withheld()) {
      page.AppendSliding(DocumentRow(), rows_per_page);
      ++fill.added;
    }
    // Reading stops with the last row wanted, so that AtLast below tests the record last listed
    // and not the one after it.
    if (fill.added < count) read = scan.Read();
  }
  fill.more_after = read && !scan.AtLast();
  scan.End();
  return fill;
}

PageFill FillDocumentsBackward(PageTable& page, const std::string& start, int count, int rows_per_page) {
  PageFill fill;
  // This must be taken before rows are added: with 9 of 10 rows, one added row fills the page, and
  // the test at the end could no longer tell that nothing was pushed out.
  bool nothing_after = count == 1 && page.Rows() < rows_per_page;
  VisibleScan scan = DocumentScan();
  core::SetField(core::DOCS_registration, start);
  scan.Start(kPassOverStart, kBackwardFrom);
  // A blank number ends the scan as the start of the file does.
  auto read_listed = [&] { return scan.Read() && !core::IsBlank(core::FieldText(core::DOCS_registration)); };
  bool read = read_listed();
  while (read && fill.added < count) {
    if (!scan.Withheld()) {
      page.PrependSliding(DocumentRow(), rows_per_page);
      ++fill.added;
    }
    if (fill.added < count) read = read_listed();
  }
  fill.more_before = read && !scan.AtFirst();
  scan.End();
  if (page.Rows() < rows_per_page) nothing_after = true;
  fill.more_after = !nothing_after;
  return fill;
}

bool FindVisibleDocument(const std::string& number) {
  core::SetField(core::DOCS_registration, number);
  core::db_io_read(kDocs, kRegistrationKey, 0);
  // The access test reads an attached document's folder into the FILE buffer.
  return core::RecordFound(kDocs) && !core::IsDocumentRestricted();
}

// Takes its key from the document in the DOCS buffer, so one must have been read before. The
// folder replaces what the FILE buffer held.
bool ReadParentFolder() {
  core::SetField(core::FILE_no, core::FieldText(core::DOCS_file_no));
  core::SetField(core::FILE_part_no, core::FieldText(core::DOCS_file_part_no));
  core::db_io_read(kFile, 0, 0);
  return core::RecordFound(kFile);
}

}  // namespace brev::lookups
