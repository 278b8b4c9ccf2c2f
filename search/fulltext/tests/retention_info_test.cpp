/*
 * Checks HasRetentionInfo against a document record held in the record buffer. The fixture stores
 * two box rows, one for a loose document and one for a folder part. A single table-driven test
 * then fills the document fields case by case and asks for the answer. Status, disposal code,
 * either date or a box is enough for a yes. The function takes no arguments, so the buffer and the
 * box rows must be in place before each call.
 */
#include "fulltext/retention_info.h"

#include <gtest/gtest.h>

#include "core/dictionary_fields.h"
#include "core/field_at.h"
#include "core/session_databases.h"
#include "records_fixture.h"

namespace brev::fulltext {
namespace {

using core::FieldAt;
using core::FieldValue;

class RetentionInfo : public core::testkit::RecordsFixture {
 protected:
  // The box file is opened and filled under "std" before the switch to "TST", where the document
  // file is opened. The first row is keyed by registration and database with no folder, the second
  // by folder and part with no registration, so each can match one kind of document.
  RetentionInfo() {
    SetValue("DATABASENAME", "TEST");
    SelectDatabase(Folder(), "std");
    OpenFiles({kBxct});
    AddRecord(kBxct, {{&core::BXCT_box_no, std::string("BX-LOOSE")},
                      {&core::BXCT_file_no, std::string()},
                      {&core::BXCT_part_no, std::string()},
                      {&core::BXCT_registration, std::string("R-BOXED")},
                      {&core::BXCT_database, std::string("TEST")}});
    AddRecord(kBxct, {{&core::BXCT_box_no, std::string("BX-FILE")},
                      {&core::BXCT_file_no, std::string("F-BOXED")},
                      {&core::BXCT_part_no, std::string("0002")},
                      {&core::BXCT_registration, std::string()},
                      {&core::BXCT_database, std::string()}});
    SelectDatabase(Folder(), "TST");
    OpenFiles({kDocs});
    // A loose document's box is kept under the name of its database.
    core::DatabaseList.push_back({"TEST ", Folder(), "TST", "", "", "", -1, core::MainConnection, 0});
  }
  // The database list is global and would carry the entry into later tests.
  ~RetentionInfo() override { core::DatabaseList.clear(); }
};

TEST_F(RetentionInfo, AnyOfTheFiveValuesCountsAndAMissingDateDoesNot) {
  struct Case {
    const char* what;
    std::string registration, on_file, folder, part, status, disposal;
    FieldValue active, archived;
    bool expected;
  };
  const FieldValue none = std::string(" ");
  // Stored as four blanks (a record cleared to blanks), not as no date.
  const FieldValue blank_bytes = std::string("BLANK");
  // On file "N" looks for the box by registration, "Y" by folder and part. Part "2" finds the row
  // stored as "0002", while "0003" finds none, even though R-BOXED has a loose box of its own.
  const Case cases[] = {
      {"nothing: both dates missing", "R-1", "N", "", "", "", "", none, none, false},
      {"a date that is no day", "R-1", "N", "", "", "", "", std::string("31/02/2003"), none, false},
      {"blank date bytes", "R-1", "N", "", "", "", "", blank_bytes, blank_bytes, false},
      {"status", "R-1", "N", "", "", "CLOSED", "", none, none, true},
      {"disposal code", "R-1", "N", "", "", "", "D7", none, none, true},
      {"active-until date", "R-1", "N", "", "", "", "", core::Date{2010, 5, 1}, none, true},
      {"archive date", "R-1", "N", "", "", "", "", none, core::Date{2011, 6, 2}, true},
      {"loose document in a box", "R-BOXED", "N", "", "", "", "", none, none, true},
      {"attached document: its folder part's box", "R-BOXED", "Y", "F-BOXED", "2", "", "", none, none, true},
      {"attached document: a folder part in no box", "R-BOXED", "Y", "F-BOXED", "0003", "", "", none, none, false},
      {"NUL-filled status is no status", "R-1", "N", "", "", std::string(10, '\0'), "", none, none, false},
  };
  for (const Case& c : cases) {
    // Clearing first keeps values of an earlier case out of the fields not set below. The BLANK
    // marker is never stored itself: it makes the loop write four raw blanks at the date's offset.
    core::ClearRecordBuffer(kDocs);
    for (const auto& [field, value] : {std::pair{&core::DOCS_registration, FieldValue(c.registration)},
                                       {&core::DOCS_on_file, FieldValue(c.on_file)},
                                       {&core::DOCS_on_file_no, FieldValue(c.folder)},
                                       {&core::DOCS_file_part_no, FieldValue(c.part)},
                                       {&core::DOCS_retention_status, FieldValue(c.status)},
                                       {&core::DOCS_retention, FieldValue(c.disposal)},
                                       {&core::DOCS_active_until, c.active},
                                       {&core::DOCS_date_archived, c.archived}})
      if (value == blank_bytes)
        core::SetField(FieldAt(kDocs, field->offset, 4), std::string("    "));
      else
        core::SetField(*field, value);
    EXPECT_EQ(HasRetentionInfo(), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace brev::fulltext
