#include "core/locations.h"

#include <gtest/gtest.h>

#include "core/field_at.h"
#include "core/raw_date.h"
#include "core/session_databases.h"
#include "core/texts.h"
#include "message_recorder.h"
#include "records_fixture.h"

namespace brev::core {
namespace {

using Fields = std::initializer_list<std::pair<const FieldDescriptor*, FieldValue>>;

const FieldDescriptor kFileNo = FieldAt(kFile, 0, 20), kFilePart = FieldAt(kFile, 1028, 4),
                      kFileDisposition = FieldAt(kFile, 20, 3), kFileCreated = FieldAt(kFile, 362, 4, kFieldDate),
                      kFileInternal = FieldAt(kFile, 84, 8, kFieldNumber);
const FieldDescriptor kMoveFile = FieldAt(kMove, 0, 20), kMoveDate = FieldAt(kMove, 20, 4, kFieldDate),
                      kMoveTime = FieldAt(kMove, 24, 4), kMoveOfficer = FieldAt(kMove, 28, 10),
                      kMovePart = FieldAt(kMove, 39, 4);
const FieldDescriptor kAoNo = FieldAt(kAo, 0, 10), kAoName = FieldAt(kAo, 10, 30);
const FieldDescriptor kBoxNo = FieldAt(kBox, 0, 20), kBoxSpace = FieldAt(kBox, 20, 20),
                      kBoxInternal = FieldAt(kBox, 268, 8, kFieldNumber);
const FieldDescriptor kBxmvBox = FieldAt(kBxmv, 0, 20), kBxmvDate = FieldAt(kBxmv, 20, 4, kFieldDate),
                      kBxmvTime = FieldAt(kBxmv, 24, 4), kBxmvOfficer = FieldAt(kBxmv, 28, 10),
                      kBxmvKind = FieldAt(kBxmv, 38, 1), kBxmvDestination = FieldAt(kBxmv, 39, 20);
const FieldDescriptor kBxctBox = FieldAt(kBxct, 0, 20), kBxctFile = FieldAt(kBxct, 20, 20), kBxctPart = FieldAt(kBxct, 40, 4),
                      kBxctRegistration = FieldAt(kBxct, 44, 10), kBxctDatabase = FieldAt(kBxct, 54, 10);
const FieldDescriptor kSpceNo = FieldAt(kSpce, 0, 20), kSpceCentre = FieldAt(kSpce, 40, 20);
const FieldDescriptor kContInternal = FieldAt(kCont, 0, 8, kFieldNumber), kContSequence = FieldAt(kCont, 8, 3, kFieldNumber),
                      kContText = FieldAt(kCont, 11, 500);
const FieldDescriptor kDocsFile = FieldAt(kDocs, 0, 20), kDocsNo = FieldAt(kDocs, 20, 4),
                      kDocsInternal = FieldAt(kDocs, 24, 8, kFieldNumber), kDocsRegistration = FieldAt(kDocs, 588, 10),
                      kDocsOnFile = FieldAt(kDocs, 598, 1), kDocsPart = FieldAt(kDocs, 615, 4);
const FieldDescriptor kDomvInternal = FieldAt(kDomv, 0, 8, kFieldNumber), kDomvDate = FieldAt(kDomv, 8, 4, kFieldDate),
                      kDomvTime = FieldAt(kDomv, 12, 4), kDomvDestination = FieldAt(kDomv, 27, 20);

class Locations : public testkit::RecordsFixture {
 protected:
  Locations() {
    SetShortDatePatternSource([] { return std::string("dd/MM/yyyy"); });
    SetValue("DATABASENAME", "TEST");
    SelectDatabase(Folder(), "std");
    OpenFiles({kBox, kSpce, kCont, kBxmv, kBxct});
    SelectDatabase(Folder(), "TST");
    OpenFiles({kAo, kDomv, kDocs, kFile, kMove});
    AddRecord(kAo, {{&kAoNo, std::string("AO1")}, {&kAoName, std::string("Jane Smith JS")}});
    AddRecord(kSpce, {{&kSpceNo, std::string("SP1")}, {&kSpceCentre, std::string("NORTH")}});
  }
  ~Locations() override { SetShortDatePatternSource(nullptr); }

  static void Part(const std::string& number, FieldValue created, const std::string& disposition = "   ") {
    static int32_t internal = 0;
    AddRecord(kFile, {{&kFileNo, number}, {&kFilePart, std::string("A")}, {&kFileCreated, created},
                   {&kFileDisposition, disposition}, {&kFileInternal, ++internal}});
  }
  static void Moved(const std::string& number, Date date, const std::string& officer) {
    AddRecord(kMove, {{&kMoveFile, number}, {&kMovePart, std::string("A")}, {&kMoveDate, date},
                   {&kMoveTime, std::string("1200")}, {&kMoveOfficer, officer}});
  }
  static void InBox(const std::string& number, const std::string& box, bool box_exists,
                    const std::string& space = "") {
    AddRecord(kBxct, {{&kBxctBox, box}, {&kBxctFile, number}, {&kBxctPart, std::string("A")},
                   {&kBxctRegistration, std::string()}, {&kBxctDatabase, std::string("TEST")}});
    static int32_t internal = 0;
    if (box_exists) AddRecord(kBox, {{&kBoxNo, box}, {&kBoxSpace, space}, {&kBoxInternal, ++internal}});
  }
  static void BoxMoved(const std::string& box, Date date, const std::string& kind, const std::string& to,
                       const std::string& officer = "") {
    AddRecord(kBxmv, {{&kBxmvBox, box}, {&kBxmvDate, date}, {&kBxmvTime, std::string("0900")},
                   {&kBxmvKind, kind}, {&kBxmvDestination, to}, {&kBxmvOfficer, officer}});
  }
  static std::string LocationOf(const std::string& number) {
    ClearRecordBuffer(kFile);
    SetField(kFileNo, number);
    SetField(kFilePart, std::string("A"));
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
  Moved("P2", {2001, 3, 6}, "AO9");
  Part("P3", created);
  InBox("P3", "BX3", true, "SP1");
  Part("P4", created, "005");
  InBox("P4", "BX404", false);
  Part("P5", created);
  Part("P6", created);
  InBox("P6", "BX6", true, "SP1");
  BoxMoved("BX6", {1999, 1, 1}, "S", "SP1");
  BoxMoved("BX6", {2002, 4, 2}, "R", "BASEMENT");
  Part("P7", created);
  InBox("P7", "BOX7", true);
  Moved("P7", {2001, 7, 7}, "BOX7");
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
  const FieldDescriptor kDocsStatus = FieldAt(kDocs, 485, 10), kDocsReceived = FieldAt(kDocs, 89, 4, kFieldDate),
                        kDomvKind = FieldAt(kDomv, 26, 1);
  auto document = [&](int32_t internal, const std::string& registration, const std::string& status) {
    AddRecord(kDocs, {{&kDocsInternal, internal}, {&kDocsRegistration, registration}, {&kDocsOnFile, std::string("N")},
                   {&kDocsStatus, status}, {&kDocsReceived, Date{2004, 2, 3}}});
  };
  auto moved = [&](int32_t internal, Date date, const std::string& kind, const std::string& to) {
    AddRecord(kDomv, {{&kDomvInternal, internal}, {&kDomvDate, date}, {&kDomvTime, std::string("1000")},
                  {&kDomvKind, kind}, {&kDomvDestination, to}});
  };
  document(1, "R-OFFICER", "");
  moved(1, {2004, 3, 1}, "M", "AO1");
  moved(1, {2004, 4, 1}, "X", "ELSEWHERE");  // not a movement to an officer
  document(2, "R-BOXED", "");
  AddRecord(kBxct, {{&kBxctBox, std::string("BXD")}, {&kBxctFile, std::string(20, ' ')},
                 {&kBxctPart, std::string(4, ' ')}, {&kBxctRegistration, std::string("R-BOXED")},
                 {&kBxctDatabase, std::string("TEST")}});
  AddRecord(kBox, {{&kBoxNo, std::string("BXD")}, {&kBoxSpace, std::string()}, {&kBoxInternal, int32_t{90}}});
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
    SetField(kDocsInternal, c.internal);
    db_io_read(kDocs, 1, 0);
    ASSERT_EQ(db_io_erc, 0);
    std::string text;
    GetDocumentNowAtText("TEST", text);
    EXPECT_EQ(text, c.text) << c.internal;
  }
}

TEST_F(Locations, BoxNumbersAndOtherContent) {
  InBox("P3", "BX3", true, "SP1");
  AddRecord(kBxct, {{&kBxctBox, std::string("BXD")}, {&kBxctFile, std::string(20, ' ')},
                 {&kBxctPart, std::string(4, ' ')}, {&kBxctRegistration, std::string("R1")},
                 {&kBxctDatabase, std::string("TEST")}});
  std::string box;
  FindBoxOfFilePart("P3", "A", box, "TEST");
  EXPECT_EQ(box, "BX3");
  FindBoxOfFilePart("P3", "A", box, "OTHER");
  EXPECT_EQ(box, "");
  FindBoxOfDocument("R1", box, "TEST");
  EXPECT_EQ(box, "BXD");
  EXPECT_EQ(GetFileBoxNo("P3", "A"), PadToLength("BX3", 20));
  EXPECT_EQ(GetFileBoxNo("P4", "A"), "");
  DatabaseList.push_back({"TEST ", Folder(), "TST", "", "", "", -1, MainConnection, 0});
  EXPECT_EQ(GetDocumentBoxNo("R1"), PadToLength("BXD", 20));
  DatabaseList.clear();
  EXPECT_EQ(GetRecCenterSpace("SP1"), "NORTH");
  EXPECT_EQ(GetRecCenterSpace("SP2"), "");

  for (int sequence = 1; sequence <= 3; ++sequence)
    AddRecord(kCont, {{&kContInternal, int32_t{77}}, {&kContSequence, int32_t{sequence}},
                   {&kContText, "part" + std::to_string(sequence) + "  "}});
  AddRecord(kCont, {{&kContInternal, int32_t{78}}, {&kContSequence, int32_t{1}}, {&kContText, std::string("next box")}});
  std::string content;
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
    AddRecord(kDocs, {{&kDocsFile, std::string("P1")}, {&kDocsPart, std::string("A")}, {&kDocsNo, std::string(d.number)},
                   {&kDocsInternal, d.internal}, {&kDocsOnFile, std::string(d.on_file)},
                   {&kDocsRegistration, "R" + std::string(d.number)}});
  AddRecord(kDomv, {{&kDomvInternal, int32_t{2}}, {&kDomvDate, Date{2001, 1, 1}}, {&kDomvTime, std::string("0800")},
                {&kDomvDestination, std::string("OLDER")}});
  AddRecord(kDomv, {{&kDomvInternal, int32_t{2}}, {&kDomvDate, Date{2002, 1, 1}}, {&kDomvTime, std::string("0800")},
                {&kDomvDestination, std::string("LEGAL DEPT")}});
  auto current = [](const char* number) {
    ClearRecordBuffer(kDocs);
    SetField(kDocsFile, std::string("P1"));
    SetField(kDocsPart, std::string("A"));
    SetField(kDocsNo, std::string(number));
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
  SetField(kFileNo, std::string("UNTOUCHED"));
  current("0002");
  EXPECT_EQ(ReadParentFile(), 0);
  EXPECT_EQ(Text(kFileNo), "UNTOUCHED");
  current("0003");
  EXPECT_EQ(ReadParentFile(), -1);
  EXPECT_EQ(Text(kFileNo), "P1");
}

}  // namespace
}  // namespace brev::core
