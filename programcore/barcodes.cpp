/*
 * Turns a barcode scanned into a text box into the number of the record it belongs to. A scan
 * counts as complete when the box holds the marker; the text before it is looked up by barcode,
 * and the box then gets the record's number or is blanked on a refusal. Text without a marker is
 * left alone and also answered false, so false does not always mean a refusal. The restriction
 * checks concern the record just read, so they must follow a successful read. Action officers are
 * only checked for existence, and their scan stays as the box's text.
 */
#include "core/barcodes.h"

#include <optional>
#include <string>

#include "codepage/codepage.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/rights.h"
#include "core/texts.h"
#include "forms/control.h"
#include "forms/ui_services.h"

namespace brev::core {

namespace {

constexpr const char* kMarker = "[%]";

// The scan text of a completed scan (the box is cut to it), or nothing when
// the box holds no marker or only a blank scan.
std::optional<std::string> TakeScan(forms::Control& box) {
  const std::string text = box.Text();
  const size_t marker = text.find(kMarker);
  if (marker == std::string::npos) return std::nullopt;
  const std::string scan = text.substr(0, marker);
  // For "12345[%]" the box now shows "12345". The cut happens before the blank test, so a blank
  // scan also loses its marker.
  box.SetText(scan);
  if (IsBlank(scan)) return std::nullopt;
  return scan;
}

// Barcode refusals are shown straight to the user, without a trace line.
void Refuse(const std::string& prompt) { forms::MsgBox(prompt, forms::vbOKOnly + forms::vbCritical); }


}  // namespace

bool ValidateFileBarcode(forms::Control& file_box, forms::Control& part_box) {
  const auto scan = TakeScan(file_box);
  if (!scan) return false;
  SetField(FILE_barcode, PadToLength(*scan, 20));
  // Reads by key 3, the barcode, without the lock that the audit trail's read of C00 asks for.
  db_io_read(kFile, 3, 0);
  if (db_io_erc != 0) {
    Refuse("Invalid File barcode number.");
    file_box.SetText("");
    part_box.SetText("");
    return false;
  }
  if (IsFileRestricted()) {
    file_box.SetText("");
    part_box.SetText("");
    Refuse("You are not permitted this file.");
    return false;
  }
  file_box.SetText(PadToLength(FieldText(FILE_no), 20));
  part_box.SetText(PadToLength(FieldText(FILE_part_no), 4));
  return true;
}

bool ValidateDocumentBarcode(forms::Control& registration_box) {
  const auto scan = TakeScan(registration_box);
  if (!scan) return false;
  SetField(DOCS_barcode, PadToLength(*scan, 10));
  db_io_read(kDocs, 3, 0);
  if (db_io_erc != 0) {
    Refuse("Invalid Document barcode number.");
    registration_box.SetText("");
    return false;
  }
  if (IsDocumentRestricted()) {
    Refuse("Access to this document is denied.");
    registration_box.SetText("");
    return false;
  }
  registration_box.SetText(PadToLength(FieldText(DOCS_registration), 10));
  return true;
}

bool ValidateBoxBarcode(forms::Control& box_number_box) {
  const auto scan = TakeScan(box_number_box);
  if (!scan) return false;
  SetField(BOX_barcode, PadToLength(Trim(*scan), 20));
  // The find comes first to tell an unknown barcode, which passes without a message, from a known
  // one that cannot be read or shown, which is refused. What stays in the box is the scan already
  // cut by TakeScan.
  db_io_find(kBox, 3);
  if (db_io_erc != 0) return false;  // no such box: the typed text stays
  db_io_read(kBox, 3, 0);
  // A box the user may not see is answered as one that cannot be read: its
  // number is never shown.
  if (db_io_erc != 0 || IsBoxRestricted()) {
    Refuse("Invalid Box barcode number.");
    box_number_box.SetText("");
    return false;
  }
  box_number_box.SetText(PadToLength(FieldText(BOX_no), 20));
  return true;
}

bool ValidateSpaceBarcode(forms::Control& space_number_box) {
  const auto scan = TakeScan(space_number_box);
  if (!scan) return false;
  SetField(SPCE_barcode, PadToLength(*scan, 20));
  // The barcode is key 4 in this file, not key 3 as for files, documents and boxes.
  db_io_read(kSpce, 4, 0);
  if (db_io_erc != 0) {
    Refuse("Invalid Space barcode number.");
    space_number_box.SetText("");
    return false;
  }
  space_number_box.SetText(PadToLength(FieldText(SPCE_no), 20));
  return true;
}

int16_t BcAOVal(forms::Control& officer_box) {
  int16_t result = 0;
  try {
    const std::string text = officer_box.Text();
    const size_t marker = text.find(kMarker);
    if (marker == std::string::npos) return result;
    std::string scan = text.substr(0, marker);
    // One leading colon is dropped, so ":SMITH[%]" is looked up as "SMITH".
    if (!scan.empty() && scan[0] == ':') scan.erase(0, 1);
    officer_box.SetText(scan);
    if (IsBlank(scan)) return result;
    SetField(AO_no, PadToLength(scan, 10));
    db_io_find(kAo, 0);
    // REGISTRY, in any letter case, is accepted even when the find has no such officer.
    if (codepage::ToUpper1252(TrimRight(scan)) != "REGISTRY" && db_io_erc != 0) {
      Refuse("Invalid Action Officer barcode number.");
      officer_box.SetText("");
      return result;
    }
    result = -1;
  } catch (const std::exception& error) {
    // The result is still 0 here, because -1 is set only as the last step of the try block.
    forms::MsgBox(std::string("General, BcAOVal: ") + error.what());
  }
  return result;
}

bool StripBarcodeMarker(forms::Control& box) {
  try {
    const std::string text = box.Text();
    const size_t marker = text.find(kMarker);
    if (marker != std::string::npos) box.SetText(text.substr(0, marker));
  } catch (const std::exception&) {
    // Errors of the box are ignored.
  }
  // The answer is true whether or not a marker was found, so it tells the caller nothing about a
  // scan.
  return true;
}

}  // namespace brev::core
