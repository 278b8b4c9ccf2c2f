/*
 * Checks the texts and numbers that tell where folder parts, documents and boxes are. The fixture
 * opens the files and adds one officer and one space; the tests add movements, boxes and content
 * lines of their own and compare the answers. Several of the functions take no number but work on
 * the record the last read left in its buffer, so that read has to come first. The last test makes
 * one file at a time unreachable and expects an exception that names it.
 */
#include "core/locations.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/dictionary_fields.h"
#include "core/number_entry.h"
#include "core/raw_date.h"
#include "core/session_databases.h"
#include "core/texts.h"
#include "core/unreachable_records.h"
#include "message_recorder.h"
#include "records_fixture.h"
#include "unreachable_reads.h"

namespace brev::core {
namespace {

using Fields = std::initializer_list<std::pair<const FieldDescriptor*, FieldValue>>;

class Locations : public testkit::RecordsFixture {
 protected:
  // The files are opened under the database selected just before them, and all of them before the
  // first AddRecord.
  Locations() {
    // Pinned so the expected texts do not follow the machine's settings: 5 March 2001 has to come
    // out as 05/03/2001, day first.
    SetShortDatePatternSource([] { return std::string("dd/MM/yyyy"); });
    SetValue("DATABASENAME", "TEST");
    SelectDatabase(Folder(), "std");
    OpenFiles({kBox, kSpce, kCont, kBxmv, kBxct});
    SelectDatabase(Folder(), "TST");
    OpenFiles({kAo, kDomv, kDocs, kFile, kMove});
    AddRecord(kAo, {{&AO_no, std::string("AO1")}, {&AO_name, std::string("Jane Smith JS")}});
    AddRecord(kSpce, {{&SPCE_no, std::string("SP1")}, {&SPCE_rc_code, std::string("NORTH")}});
  }
  ~Locations() override { SetShortDatePatternSource(nullptr); }

  // The creation date is a FieldValue and not a Date so that a test can pass a blank text for a
  // part with no date, as P8 does.
  static void Part(const std::string& number, FieldValue created, const std::string& disposition = "   ") {
    // Static, so the numbers go on rising across tests in one run; no test may count on a part
    // having a certain internal number.
    static int32_t internal = 0;
    AddRecord(kFile, {{&FILE_no, number},
                      {&FILE_part_no, std::string("A")},
                      {&FILE_date_created, created},
                      {&FILE_disposition, disposition},
                      {&FILE_internal_no, ++internal}});
  }
  // The time is the same for each row, so two movements of one part need different dates for one
  // to be the newest.
  static void Moved(const std::string& number, Date date, const std::string& officer) {
    AddRecord(kMove, {{&MOVE_file_no, number},
                      {&MOVE_part_no, std::string("A")},
                      {&MOVE_date, date},
                      {&MOVE_time, std::string("1200")},
                      {&MOVE_ao_no, officer}});
  }
  // Adds the content line that puts a part in a box and, if asked, the box itself. The database
  // name on the line has to equal the one passed to the lookups. A second call with box_exists for
  // the same box would add a second box record.
  static void InBox(const std::string& number, const std::string& box, bool box_exists,
                    const std::string& space = "") {
    AddRecord(kBxct, {{&BXCT_box_no, box},
                      {&BXCT_file_no, number},
                      {&BXCT_part_no, std::string("A")},
                      {&BXCT_registration, std::string()},
                      {&BXCT_database, std::string("TEST")}});
    static int32_t internal = 0;
    if (box_exists) AddRecord(kBox, {{&BOX_no, box}, {&BOX_space_no, space}, {&BOX_internal_no, ++internal}});
  }
  static void BoxMoved(const std::string& box, Date date, const std::string& kind, const std::string& to,
                       const std::string& officer = "") {
    AddRecord(kBxmv, {{&BXMV_box_no, box},
                      {&BXMV_date, date},
                      {&BXMV_time, std::string("0900")},
                      {&BXMV_kind, kind},
                      {&BXMV_to, to},
                      {&BXMV_ao_no, officer}});
  }
  // Reads the part and returns its text. The record stays in the FILE buffer afterwards, and the
  // calls of GetFileLocationText below rely on that.
  static std::string LocationOf(const std::string& number) {
    ClearRecordBuffer(kFile);
    SetField(FILE_no, number);
    SetField(FILE_part_no, std::string("A"));
    db_io_read(kFile, 0, 0);
    EXPECT_EQ(db_io_erc, 0) << number;
    std::string text;
    GetBoxLocationText("TEST", text);
    return text;
  }
};

TEST_F(Locations, FilePartScenarios) {
  const Date created{2000, 1, 10};
  Part("P1", created);
  Moved("P1", {2000, 2, 1}, "AO2");
  Moved("P1", {2001, 3, 5}, "AO1");  // the newest movement counts
  Part("P2", created);
  // There is no officer record AO9, so the text falls back to the bare number.
  Moved("P2", {2001, 3, 6}, "AO9");
  Part("P3", created);
  // Neither the part nor the box has moved, so the place comes from the box's space and its
  // centre, NORTH SP1, and the date from the part's creation.
  InBox("P3", "BX3", true, "SP1");
  Part("P4", created, "005");
  // A content line without a box record, plus disposition 005: the part must be told as destroyed
  // and not as in box BX404.
  InBox("P4", "BX404", false);
  Part("P5", created);
  Part("P6", created);
  InBox("P6", "BX6", true, "SP1");
  BoxMoved("BX6", {1999, 1, 1}, "S", "SP1");
  BoxMoved("BX6", {2002, 4, 2}, "R", "BASEMENT");
  Part("P7", created);
  InBox("P7", "BOX7", true);
  Moved("P7", {2001, 7, 7}, "BOX7");
  // With no creation date and no movement there is no date to tell: the text is plain "Registry",
  // with no "since" and no blank at its end.
  Part("P8", std::string(" "));
  Part("P9", created);
  InBox("P9", "BX9", true);
  BoxMoved("BX9", {2003, 5, 5}, "S", "", "AO1");

  struct Case {
    const char* part;
    const char* text;
  } cases[] = {
      {"P1", "AO1 - Jane Smith JS since 05/03/2001 "},
      {"P2", "AO9 since 06/03/2001 "},
      {"P3", "Box BX3 at NORTH SP1 since 10/01/2000 "},
      {"P4", "Destroyed since 10/01/2000 "},
      {"P5", "Registry since 10/01/2000 "},
      {"P6", "Box BX6 at BASEMENT  since 02/04/2002 "},
      {"P7", "Box BOX7 since 07/07/2001 "},  // moved into its own box
      {"P8", "Registry"},
      {"P9", "Box BX9 at AO1 - Jane Smith JS since 05/05/2003 "},
  };
  for (const auto& c : cases) EXPECT_EQ(LocationOf(c.part), c.text) << c.part;

  // The officer who holds a part, else the officer of its box's newest movement.
  LocationOf("P1");
  EXPECT_EQ(GetFileLocationText(), "AO1");
  LocationOf("P9");
  EXPECT_EQ(GetFileLocationText(), "AO1");
  LocationOf("P3");
  EXPECT_EQ(GetFileLocationText(), "");
}

TEST_F(Locations, DocumentNowAtTakesTheOfficerOfTheNewestMovementElseItsBoxElseItsStatus) {
  // The documents are loose ("N") and received on 3 February 2004, the date the texts fall back to
  // when there is no movement to an officer.
  auto document = [&](int32_t internal, const std::string& registration, const std::string& status) {
    AddRecord(kDocs, {{&DOCS_internal_no, internal},
                      {&DOCS_registration, registration},
                      {&DOCS_on_file, std::string("N")},
                      {&DOCS_retention_status, status},
                      {&DOCS_date_received, Date{2004, 2, 3}}});
  };
  auto moved = [&](int32_t internal, Date date, const std::string& kind, const std::string& to) {
    AddRecord(kDomv, {{&DOMV_docintno, internal},
                      {&DOMV_date, date},
                      {&DOMV_time, std::string("1000")},
                      {&DOMV_kind, kind},
                      {&DOMV_to, to}});
  };
  document(1, "R-OFFICER", "");
  moved(1, {2004, 3, 1}, "M", "AO1");
  moved(1, {2004, 4, 1}, "X", "ELSEWHERE");  // not a movement to an officer
  document(2, "R-BOXED", "");
  // A loose document's content line has a blank folder number and part, filled to 20 and 4
  // characters, and is found by its registration.
  AddRecord(kBxct, {{&BXCT_box_no, std::string("BXD")},
                    {&BXCT_file_no, std::string(20, ' ')},
                    {&BXCT_part_no, std::string(4, ' ')},
                    {&BXCT_registration, std::string("R-BOXED")},
                    {&BXCT_database, std::string("TEST")}});
  AddRecord(kBox, {{&BOX_no, std::string("BXD")}, {&BOX_space_no, std::string()}, {&BOX_internal_no, int32_t{90}}});
  document(3, "R-STATUS", "ARCHIVED");
  document(4, "R-NOTHING", "");
  struct Case {
    int32_t internal;
    const char* text;
  } cases[] = {{1, "AO1 - Jane Smith JS since 01/03/2004 "},
               {2, "Box BXD since 03/02/2004 "},
               {3, "ARCHIVED since 03/02/2004 "},
               {4, "Registry since 03/02/2004 "}};
  for (const Case& c : cases) {
    ClearRecordBuffer(kDocs);
    SetField(DOCS_internal_no, c.internal);
    // Key 1 finds a document by its internal number; key 0, used in the Documents test, by folder,
    // part and document number.
    db_io_read(kDocs, 1, 0);
    ASSERT_EQ(db_io_erc, 0);
    std::string text;
    GetDocumentNowAtText("TEST", text);
    EXPECT_EQ(text, c.text) << c.internal;
  }
}

TEST_F(Locations, BoxNumbersAndOtherContent) {
  InBox("P3", "BX3", true, "SP1");
  AddRecord(kBxct, {{&BXCT_box_no, std::string("BXD")},
                    {&BXCT_file_no, std::string(20, ' ')},
                    {&BXCT_part_no, std::string(4, ' ')},
                    {&BXCT_registration, std::string("R1")},
                    {&BXCT_database, std::string("TEST")}});
  std::string box;
  FindBoxOfFilePart("P3", "A", box, "TEST");
  EXPECT_EQ(box, "BX3");
  // The variable still holds BX3 from the call above, so this also shows that a lookup without a
  // match empties it. The content line is marked TEST and must not answer for another database.
  FindBoxOfFilePart("P3", "A", box, "OTHER");
  EXPECT_EQ(box, "");
  FindBoxOfDocument("R1", box, "TEST");
  EXPECT_EQ(box, "BXD");
  // Unlike FindBoxOfFilePart, this returns the number padded to 20 characters; for a part in no
  // box it returns an empty text, not 20 blanks.
  EXPECT_EQ(GetFileBoxNo("P3", "A"), PadToLength("BX3", 20));
  EXPECT_EQ(GetFileBoxNo("P4", "A"), "");
  DatabaseList.push_back({"TEST ", Folder(), "TST", "", "", "", -1, MainConnection, 0});
  EXPECT_EQ(GetDocumentBoxNo("R1"), PadToLength("BXD", 20));
  DatabaseList.clear();
  EXPECT_EQ(GetRecCenterSpace("SP1"), "NORTH");
  EXPECT_EQ(GetRecCenterSpace("SP2"), "");

  // Each line ends in two blanks, which must be gone from the joined text.
  for (int sequence = 1; sequence <= 3; ++sequence)
    AddRecord(kCont, {{&CONT_internal_no, int32_t{77}},
                      {&CONT_line_no, int32_t{sequence}},
                      {&CONT_text, "part" + std::to_string(sequence) + "  "}});
  // The next box's line, there to show that reading stops where the internal number changes from
  // 77 to 78.
  AddRecord(kCont,
            {{&CONT_internal_no, int32_t{78}}, {&CONT_line_no, int32_t{1}}, {&CONT_text, std::string("next box")}});
  std::string content;
  // A marker value: the caller's error code has to be the same after the call, both when lines are
  // found and when there are none.
  db_io_erc = 123;
  GetOtherBoxContent(77, content);
  EXPECT_EQ(content, "part1part2part3");
  EXPECT_EQ(db_io_erc, 123);
  GetOtherBoxContent(5, content);
  EXPECT_EQ(content, "");
  EXPECT_EQ(db_io_erc, 123);
}

TEST_F(Locations, Documents) {
  Part("P1", Date{2000, 1, 10});
  Moved("P1", {2001, 3, 5}, "AO1");
  struct Doc {
    const char* number;
    const char* on_file;
    int32_t internal;
  } docs[] = {{"0001", "Y", 1}, {"0002", "N", 2}, {"0003", " ", 3}};
  for (const auto& d : docs)
    AddRecord(kDocs, {{&DOCS_file_no, std::string("P1")},
                      {&DOCS_file_part_no, std::string("A")},
                      {&DOCS_no, std::string(d.number)},
                      {&DOCS_internal_no, d.internal},
                      {&DOCS_on_file, std::string(d.on_file)},
                      {&DOCS_registration, "R" + std::string(d.number)}});
  // Neither movement sets a kind, and the newer one's LEGAL DEPT is still the answer, whereas
  // GetDocumentNowAtText passes over a movement of kind X.
  AddRecord(kDomv, {{&DOMV_docintno, int32_t{2}},
                    {&DOMV_date, Date{2001, 1, 1}},
                    {&DOMV_time, std::string("0800")},
                    {&DOMV_to, std::string("OLDER")}});
  AddRecord(kDomv, {{&DOMV_docintno, int32_t{2}},
                    {&DOMV_date, Date{2002, 1, 1}},
                    {&DOMV_time, std::string("0800")},
                    {&DOMV_to, std::string("LEGAL DEPT")}});
  // A failed ASSERT in here leaves just the lambda; the test itself goes on with whatever is in
  // the buffer.
  auto current = [](const char* number) {
    ClearRecordBuffer(kDocs);
    SetField(DOCS_file_no, std::string("P1"));
    SetField(DOCS_file_part_no, std::string("A"));
    SetField(DOCS_no, std::string(number));
    db_io_read(kDocs, 0, 0);
    ASSERT_EQ(db_io_erc, 0);
  };
  current("0001");
  EXPECT_EQ(GetDocumentLocationText(), "AO1");  // on file: where its folder is
  current("0002");
  EXPECT_EQ(GetDocumentLocationText(), "LEGAL DEPT");
  current("0003");
  EXPECT_EQ(GetDocumentLocationText(), "");  // a blank flag is a loose document

  // ReadParentFile reads the folder for "Y" and a blank flag only.
  ClearRecordBuffer(kFile);
  // A marker in the FILE buffer: for "N" it must survive, with result 0, as no folder is read.
  SetField(FILE_no, std::string("UNTOUCHED"));
  current("0002");
  EXPECT_EQ(ReadParentFile(), 0);
  EXPECT_EQ(Text(FILE_no), "UNTOUCHED");
  current("0003");
  EXPECT_EQ(ReadParentFile(), -1);
  EXPECT_EQ(Text(FILE_no), "P1");
  // On file in a folder that is not there.
  SetField(DOCS_on_file, std::string("Y"));
  SetField(DOCS_file_no, std::string("GONE"));
  EXPECT_EQ(ReadParentFile(), 99);
}

// Each read the location texts make, answered by records that cannot be
// reached: told as a failure of its file, never taken for "no movement", "no
// box" or "not there" (which would show a folder as in the registry, or
// destroyed by its disposition).
TEST_F(Locations, ReadsThatFailAreToldNeverTakenForNone) {
  // P1 has a movement, a box and an officer, and disposition 005, so a failed read taken for none
  // would give a believable but wrong text.
  Part("P1", Date{2000, 1, 10}, "005");
  InBox("P1", "BX1", true, "SP1");
  Moved("P1", {2001, 3, 5}, "AO1");
  BoxMoved("BX1", {2002, 4, 2}, "S", "SP1", "AO1");
  Part("P2", Date{2000, 1, 10});  // in its box, never moved
  InBox("P2", "BX2", true);
  const auto folder_of = [](const char* number) {
    return [number] {
      ClearRecordBuffer(kFile);
      SetField(FILE_no, std::string(number));
      SetField(FILE_part_no, std::string("A"));
      db_io_read(kFile, 0, 0);
      ASSERT_EQ(db_io_erc, 0);
    };
  };
  const auto folder = folder_of("P1");
  const auto box = [] {
    SetField(BOX_no, std::string("BX1"));
    db_io_read(kBox, 0, 0);
    ASSERT_EQ(db_io_erc, 0);
  };
  std::string text;
  const struct {
    const char* place;
    RecordFile file;
    std::function<void()> arrange, read;
  } places[] = {
      {"the part's movement", kMove, folder, [&] { GetBoxLocationText("TEST", text); }},
      {"the part's box", kBxct, folder, [&] { GetBoxLocationText("TEST", text); }},
      {"the officer's name", kAo, folder, [&] { GetBoxLocationText("TEST", text); }},
      {"the box of a part", kBox, folder_of("P2"), [] { GetFileLocationText(); }},
      {"the box's movement", kBxmv, box, [] { GetLatestBoxMovement(); }},
      {"a space's centre", kSpce, [] {}, [] { GetRecCenterSpace("SP1"); }},
      {"the box number of a part", kBxct, [] {}, [] { GetFileBoxNo("P1", "A"); }},
      {"the box number of a document", kBxct, [] {}, [] { GetDocumentBoxNo("R0001"); }},
      {"a folder's last part", kFile, [] {}, [] {
         std::string part;
         GetLastPartNo("P1", part);
       }},
      // Not "on file but its folder missing" (99), which the lists take for
      // a document attached to no folder.
      {"the folder a document is filed in", kFile,
       [] {
         SetField(DOCS_on_file, std::string("Y"));
         SetField(DOCS_file_no, std::string("P1"));
         SetField(DOCS_file_part_no, std::string("A"));
       },
       [] { ReadParentFile(); }},
  };
  for (const auto& p : places) {
    // Run before the file is made unreachable, so that a failure comes from the call under test
    // and not from making its record current.
    p.arrange();
    const testkit::UnreachableReads unreachable(p.file);
    try {
      p.read();
      ADD_FAILURE() << p.place << ": answered as though the records had been read";
    } catch (const RecordReadError& error) {
      // The code of the row's own file must be in the message, which shows that the expected read
      // failed and not one of another file.
      EXPECT_EQ(error.what(), "Error #94 while reading " + std::string(layouts::RecordFileRowOf(p.file).code) +
                                  " rec.")
          << p.place;
    }
  }
}

}  // namespace
}  // namespace brev::core
