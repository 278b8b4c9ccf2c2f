/*
 * Tests the barcode checks that run on a text box once a scanner has filled it. A scan ends with
 * the marker "[%]"; the check looks up the barcode before it and replaces the text with the
 * record's number, or refuses it. The fixture holds one open and one restricted record for files
 * and boxes, so that both an unknown barcode and a withheld record can be tried. Each table row
 * gives the typed text, the result, the text left behind and the messages shown.
 */
#include "core/barcodes.h"

#include <gtest/gtest.h>

#include "core/dictionary_fields.h"
#include "core/rights.h"
#include "forms/testing/harness.h"
#include "forms/text_controls.h"
#include "records_fixture.h"

namespace brev::core {
namespace {

// A minimal form whose text boxes stand in for the number fields of a real one.
class NumberBoxes : public forms::Form {
 public:
  NumberBoxes() : Form("numbers") {
    file = Add<forms::TextBox>("FileNo");
    part = Add<forms::TextBox>("PartNo");
    other = Add<forms::TextBox>("Number");
  }
  forms::TextBox *file, *part, *other;
};

// F/02 and BOX-2 carry security code 7 and no grant is given, so their barcodes exist but must be
// refused.
class Barcodes : public testkit::RecordsFixture {
 protected:
  Barcodes() : boxes(h.Load<NumberBoxes>()) {
    OpenFiles({kAo, kDocs, kFile, kBox, kSpce});
    AddRecord(kFile, {{&FILE_no, std::string("F/01")}, {&FILE_part_no, std::string("A")},
                   {&FILE_barcode, std::string("FB1")}, {&FILE_sec, int32_t{0}}});
    AddRecord(kFile, {{&FILE_no, std::string("F/02")}, {&FILE_part_no, std::string("A")},
                   {&FILE_barcode, std::string("FB2")}, {&FILE_sec, int32_t{7}}, {&FILE_internal_no, int32_t{2}}});
    AddRecord(kDocs, {{&DOCS_file_no, std::string("F/01")}, {&DOCS_no, std::string("0001")},
                   {&DOCS_registration, std::string("R100")}, {&DOCS_barcode, std::string("DB1")},
                   {&DOCS_sec, int32_t{0}}});
    AddRecord(kBox, {{&BOX_no, std::string("BOX-1")}, {&BOX_barcode, std::string("BB1")}});
    AddRecord(kBox, {{&BOX_no, std::string("BOX-2")}, {&BOX_barcode, std::string("BB2")}, {&BOX_sec, int32_t{7}},
                   {&BOX_internal_no, int32_t{2}}});
    AddRecord(kSpce, {{&SPCE_no, std::string("SP-1")}, {&SPCE_barcode, std::string("SB1")}});
    AddRecord(kAo, {{&AO_no, std::string("AO7")}});
    // These settings live outside the fixture, so each test sets them afresh instead of relying on
    // what an earlier one left.
    SecurityUnrestricted = false;
    CodeSecuritySwitch.clear();
    AllowedSecurityList.Reset();  // no grants: F/02 with its security code is hidden
  }

  // Must stay declared before boxes: members are initialised in declaration order, and boxes is
  // loaded through h.
  forms::testing::Harness h;
  NumberBoxes& boxes;
};

// Text without the marker is left alone and refused silently. With two scans in the box the first
// one counts, so "FB1[%]FB2[%]" gives F/01. Accepted numbers come back at full field width: 20
// characters for the file and 4 for the part.
TEST_F(Barcodes, FileAndDocumentScans) {
  struct Case {
    const char* typed;
    bool accepted;
    const char* file_after;
    const char* part_after;
    std::vector<std::string> messages;
  } cases[] = {
      {"FB1", false, "FB1", "x", {}},                                  // typing by hand
      {"[%]", false, "", "x", {}},                                     // an empty scan
      {"FB1[%]FB2[%]", true, "F/01                ", "A   ", {}},       // a second scan appended
      {"NOPE[%]", false, "", "", {"Invalid File barcode number."}},
      {"FB2[%]", false, "", "", {"You are not permitted this file."}},
  };
  for (const auto& c : cases) {
    // Clears the recorded messages so that each row is compared with its own only.
    h.Ui().ClearRecords();
    boxes.file->SetText(c.typed);
    // The "x" shows whether the check touched the part: it stays for an empty scan and is blanked
    // for a refused barcode.
    boxes.part->SetText("x");
    EXPECT_EQ(ValidateFileBarcode(*boxes.file, *boxes.part), c.accepted) << c.typed;
    EXPECT_EQ(boxes.file->Text(), c.file_after) << c.typed;
    EXPECT_EQ(boxes.part->Text(), c.part_after) << c.typed;
    EXPECT_EQ(h.Ui().Prompts(), c.messages) << c.typed;
  }
  ASSERT_FALSE(h.Ui().MessageBoxes().empty());
  // The box recorded here is the refusal from the last row, "FB2[%]", since the records are
  // cleared before each row.
  EXPECT_EQ(h.Ui().MessageBoxes()[0].buttons, forms::vbCritical);

  struct DocCase {
    const char* typed;
    bool accepted;
    const char* after;
    std::vector<std::string> messages;
  } documents[] = {
      {"DB1[%]", true, "R100      ", {}},
      {" DB1[%]", false, "", {"Invalid Document barcode number."}},  // looked up with the blank
  };
  for (const auto& c : documents) {
    h.Ui().ClearRecords();
    boxes.other->SetText(c.typed);
    EXPECT_EQ(ValidateDocumentBarcode(*boxes.other), c.accepted) << c.typed;
    EXPECT_EQ(boxes.other->Text(), c.after) << c.typed;
    EXPECT_EQ(h.Ui().Prompts(), c.messages) << c.typed;
  }
}

// The checks treat failure differently. An unknown box barcode stays in the field without a
// message, while a withheld box, an unknown space and an unknown officer empty it and show one.
// Blanks around a box barcode are ignored, and a colon before an officer is dropped. "registry" is
// accepted although the fixture adds no such officer.
TEST_F(Barcodes, BoxSpaceAndOfficerScans) {
  struct Case {
    // One function type lets checks with different signatures share the table; BcAOVal reports
    // success as -1, so its rows wrap it in a lambda.
    std::function<bool(forms::Control&)> check;
    const char* typed;
    bool accepted;
    const char* after;
    std::vector<std::string> messages;
  } cases[] = {
      {ValidateBoxBarcode, " BB1 [%]", true, "BOX-1               ", {}},
      {ValidateBoxBarcode, "XX[%]", false, "XX", {}},  // no such box: kept, no message
      {ValidateBoxBarcode, "BB2[%]", false, "", {"Invalid Box barcode number."}},  // withheld
      {ValidateSpaceBarcode, "SB1[%]", true, "SP-1                ", {}},
      {ValidateSpaceBarcode, "XX[%]", false, "", {"Invalid Space barcode number."}},
      {[](forms::Control& c) { return BcAOVal(c) == -1; }, ":AO7[%]", true, "AO7", {}},
      {[](forms::Control& c) { return BcAOVal(c) == -1; }, "registry[%]", true, "registry", {}},
      {[](forms::Control& c) { return BcAOVal(c) == -1; }, "AO8[%]", false, "", {"Invalid Action Officer barcode number."}},
      {StripBarcodeMarker, "12345[%]tail", true, "12345", {}},
      {StripBarcodeMarker, "12345", true, "12345", {}},
  };
  for (const auto& c : cases) {
    h.Ui().ClearRecords();
    boxes.other->SetText(c.typed);
    EXPECT_EQ(c.check(*boxes.other), c.accepted) << c.typed;
    EXPECT_EQ(boxes.other->Text(), c.after) << c.typed;
    EXPECT_EQ(h.Ui().Prompts(), c.messages) << c.typed;
  }
}

}  // namespace
}  // namespace brev::core
