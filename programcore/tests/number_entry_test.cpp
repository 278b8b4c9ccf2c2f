/*
 * Checks how typed folder and registration numbers are laid out by a template, and how folders and
 * documents are looked up under the user's rights. LayOutNumber is tested on strings alone. The
 * fixture then adds a C00 record with both templates, and folders and documents of which some must
 * stay hidden, for the functions that read the database.
 */
#include "core/number_entry.h"

#include <gtest/gtest.h>

#include "core/dictionary_fields.h"
#include "core/rights.h"
#include "records_fixture.h"

namespace brev::core {
namespace {

// Runs typed numbers through templates and checks both text and outcome. For 12345 on 99-99, 1 and
// 2 fill the first places, the hyphen is put in, 3 and 4 follow, and 5 is left over: a folder
// number keeps it as 12-345, a registration drops it and gives 12-34. A character that does not
// fit its place refuses the whole number and leaves the text empty, while input that ends early
// keeps what was laid out, as 12 becomes 12- there.
TEST(NumberLayout, TemplatesAndTypedNumbers) {
  struct Case {
    const char* typed;
    const char* pattern;
    bool folder;  // file folder template (20, blank tail appends) or registration (10)
    const char* result;
    LayoutOutcome outcome;
  } cases[] = {
      {"1234", "99-99", true, "12-34", LayoutOutcome::TailAppended},
      {"12-34", "99-99", true, "12-34", LayoutOutcome::TailAppended},
      {"12", "99-99", true, "12-", LayoutOutcome::RanOut},
      {"1A", "99-99", true, "", LayoutOutcome::Refused},
      {"12345", "99-99", true, "12-345", LayoutOutcome::TailAppended},
      {"12345", "99-99", false, "12-34", LayoutOutcome::Complete},
      {"ab12", "AA/99", true, "AB/12", LayoutOutcome::TailAppended},
      {"a1", "AA/99", true, "", LayoutOutcome::Refused},
      {"a", "AA/99", true, "A", LayoutOutcome::RanOut},
      {"1 2", "9X9", false, "", LayoutOutcome::Refused},
      {"1 2", "9*9", false, "1 2", LayoutOutcome::Complete},
      {"2007/15", "YYYY/SSSS", false, "2007/15", LayoutOutcome::RanOut},
      {"abc", "", true, "ABC", LayoutOutcome::TailAppended},
      {"abc", "", false, "", LayoutOutcome::Complete},
  };
  for (const auto& c : cases) {
    const LayoutResult laid = LayOutNumber(c.typed, c.pattern, c.folder ? 20 : 10, c.folder);
    EXPECT_EQ(laid.text, c.result) << c.typed << " / " << c.pattern;
    EXPECT_EQ(laid.outcome, c.outcome) << c.typed << " / " << c.pattern;
  }
}

class NumberEntry : public testkit::RecordsFixture {
 protected:
  NumberEntry() {
    OpenFiles({kConf, kDocs, kFile});
    AddRecord(kConf, {{&CONF_key, std::string("C00")},
                      {&CONF_file_no_template, std::string("99-99")},
                      {&CONF_regno_template, std::string("AA/99")}});
    int32_t internal = 0;
    for (const auto& [number, part, security] : {std::tuple{"12-34", "0001", 0}, {"12-34", "0002", 0},
                                                 {"12-34", "0003", 0}, {"HIDDEN", "0001", 9}, {"odd 1", "0001", 0}})
      AddRecord(kFile, {{&FILE_no, std::string(number)},
                        {&FILE_part_no, std::string(part)},
                        {&FILE_sec, security},
                        {&FILE_internal_no, ++internal}});
    // Filed in part 0002, neither the first nor the last of its folder, so a test can tell that
    // the document's own part was read.
    AddRecord(kDocs, {{&DOCS_file_no, std::string("12-34")},
                      {&DOCS_file_part_no, std::string("0002")},
                      {&DOCS_internal_no, int32_t{1}},
                      {&DOCS_registration, std::string("RG/01")},
                      {&DOCS_on_file, std::string("Y")},
                      {&DOCS_sec, int32_t{0}}});
    // The document has the same security as RG/01; what must hide it is its folder, which has
    // security 9.
    AddRecord(kDocs, {{&DOCS_file_no, std::string("HIDDEN")},
                      {&DOCS_file_part_no, std::string("0001")},
                      {&DOCS_internal_no, int32_t{2}},
                      {&DOCS_registration, std::string("RG/02")},
                      {&DOCS_on_file, std::string("Y")},
                      {&DOCS_sec, int32_t{0}}});
    // The rights are globals, set here so that security 0 is visible and 9 is not; with
    // unrestricted rights the hidden cases below would prove nothing.
    SecurityUnrestricted = false;
    CodeSecuritySwitch.clear();
    AllowedSecurityList.Reset();
  }
};

TEST_F(NumberEntry, GenerateAgainstTheDatabase) {
  struct Case {
    const char* typed;
    const char* file_result;
    const char* registration_result;
  } cases[] = {
      {"1234", "12-34", "1234"},  // the registration template wants letters first
      {"ODD 1", "ODD 1", "ODD 1"},
      {"odd 1  ", "ODD 1  ", "ODD 1  "},  // exists as typed: upper-cased, not laid out
      {"   ", "   ", "   "},
      {"ab12", "AB12", "AB/12"},
      {"rg/01", "RG/01", "RG/01"},
  };
  for (const auto& c : cases) {
    // Both functions change their argument in place, so each gets its own copy of the typed text.
    std::string file = c.typed, registration = c.typed;
    GenerateFileNo(file);
    GenerateRegistrationNo(registration);
    EXPECT_EQ(file, c.file_result) << c.typed;
    EXPECT_EQ(registration, c.registration_result) << c.typed;
  }
  // The caller's FILE and DOCS records stay in their buffers.
  ClearRecordBuffer(kFile);
  // A number that is in no record: if the lookups inside GenerateFileNo left their own key or
  // record behind, MINE would be gone.
  SetField(FILE_no, std::string("MINE"));
  std::string number = "5678";
  GenerateFileNo(number);
  EXPECT_EQ(number, "56-78");
  EXPECT_EQ(testkit::RecordsFixture::Text(FILE_no), "MINE");

  // Without C00 nothing is laid out.
  SetField(CONF_key, std::string("C00"));
  // Makes the C00 record current, as the delete on the next line names just the file.
  db_io_read(kConf, 0, 1);
  db_io_delete(kConf);
  number = "5678";
  GenerateFileNo(number);
  EXPECT_EQ(number, "5678");
}

TEST_F(NumberEntry, LookupsHonourTheRights) {
  EXPECT_EQ(FileExists("12-34"), -1);
  // The start of an existing number is no match; the whole number has to agree.
  EXPECT_EQ(FileExists("12-3"), 0);
  EXPECT_EQ(FileExists("HIDDEN"), 0);

  std::string part = "kept";
  EXPECT_EQ(GetLastPartNo("12-34", part), -1);
  EXPECT_EQ(part, "0003");
  // Set again to show that a folder that is not found leaves the caller's text alone.
  part = "kept";
  EXPECT_EQ(GetLastPartNo("NONE", part), 0);
  EXPECT_EQ(part, "kept");

  EXPECT_EQ(DocumentIsVisible("RG/01"), -1);
  EXPECT_EQ(testkit::RecordsFixture::Text(FILE_part_no), "0002");  // its folder part is current
  EXPECT_EQ(DocumentIsVisible("RG/02"), 0);  // filed in a hidden folder
  EXPECT_EQ(DocumentIsVisible("RG/99"), 0);
}

}  // namespace
}  // namespace brev::core
