/*
 * Checks whom the security codes keep from a folder, document, box, term, code or department. The
 * fixture fills the standard database and the two databases of the user with codes, grants and
 * records; signing on then sets the switches and the officer and builds the global lists of
 * allowed codes and secured tables. The restriction tests work on those lists and on the record in
 * its file's buffer. A case therefore signs on first, then reads or fills a record, and only then
 * asks.
 */
#include "core/rights.h"

#include <gtest/gtest.h>

#include "core/configuration.h"
#include "core/dictionary_fields.h"
#include "core/field_at.h"
#include "core/unreachable_records.h"
#include "records_fixture.h"
#include "unreachable_reads.h"

namespace brev::core {
namespace {

using Fields = std::initializer_list<std::pair<const FieldDescriptor*, FieldValue>>;

// The user "jsmith" may use the databases TEST (prefix TST, officer AO2) and
// OTHER (prefix OTH, officer AO9). Security codes SECRET, PUBLIC, OTHERDB.
class Rights : public testkit::RecordsFixture {
 protected:
  Rights() {
    SelectDatabase(Folder(), "std");
    OpenFiles({kSec, kUid, kDb, kUdb, kSers});
    for (const char* code : {"SECRET", "PUBLIC", "OTHERDB"}) AddRecord(kSec, {{&SEC_code, std::string(code)}});
    // Grants and records name a code by its bookmark, so the codes must be on file before anything
    // that refers to them is added.
    secret = GetSecurityBookmark("SECRET");
    open = GetSecurityBookmark("PUBLIC");
    otherdb = GetSecurityBookmark("OTHERDB");
    AddRecord(kDb, {{&DB_name, std::string("TEST")}, {&DB_prefix, std::string("TST")}});
    AddRecord(kDb, {{&DB_name, std::string("OTHER")}, {&DB_prefix, std::string("OTH")}});
    AddRecord(kUdb, {{&UDB_user_id, std::string("jsmith")}, {&UDB_database, std::string("TEST")},
                   {&UDB_ao_no, std::string("AO2")}});
    AddRecord(kUdb, {{&UDB_user_id, std::string("jsmith")}, {&UDB_database, std::string("OTHER")},
                   {&UDB_ao_no, std::string("AO9")}});
    AddRecord(kSers, {{&SERS_code, std::string("S1")}, {&SERS_sec, secret}});

    SelectDatabase(Folder(), "OTH");
    OpenFiles({kAsec, kSsec});
    Grant(kAsec, otherdb, "AO9");
    Grant(kSsec, otherdb, "AO9");
    // Closed before the switch, so that the open below reaches the grant files of TST and not
    // those of OTH.
    db_io_close(kAsec);
    db_io_close(kSsec);

    SelectDatabase(Folder(), "TST");
    OpenFiles({kAo, kCode, kConf, kDept, kDocs, kFile, kKwth, kLocn, kBox, kAtts, kAsec, kSsec, kAut});
    AddRecord(kConf, {{&CONF_key, std::string("C00")}});
    AddRecord(kKwth, {{&KWTH_kind, std::string("T")}, {&KWTH_term, std::string("CLASSIFIED")}, {&KWTH_sec, secret}});
    // In TST the grants go to AO1, while the user's entry for that database names AO2. The cases
    // sign on as one or the other to gain or lose SECRET.
    Grant(kAsec, secret, "AO1");
    Grant(kSsec, secret, "AO1");
    AddRecord(kAo, {{&AO_no, std::string("AO1")}, {&AO_sec, open}});

    AddFile("F1", {});
    AddFile("F2", {{&FILE_sec, secret}});
    // The folder's own code is 0; only its title ties it to the secured term, in other letter case
    // and with a blank behind it.
    AddFile("F3", {{&FILE_title1, std::string("classified ")}});
    AddFile("F4", {{&FILE_series, std::string("S1")}});
    AddRecord(kDept, {{&DEPT_no, std::string("D9")}, {&DEPT_sec, otherdb}});
    // The folder's own code can be granted in TST but the one of its department cannot, so even an
    // officer holding SECRET is refused.
    AddFile("F5", {{&FILE_sec, secret}, {&FILE_department, std::string("D9")}});
    AddDocument("F2", "0001", "N");
    AddDocument("F2", "0002", "Y");
    AddDocument("F9", "0003", "Y");
    AddRecord(kBox, {{&BOX_no, std::string("B1")}, {&BOX_sec, otherdb}, {&BOX_internal_no, int32_t{1}}});
    AddRecord(kBox, {{&BOX_no, std::string("B2")}, {&BOX_sec, secret}, {&BOX_internal_no, int32_t{2}}});
  }
  // These globals outlive the fixture; an unrestricted sign-on left standing would let every
  // record through in a later test.
  ~Rights() override {
    SecurityUnrestricted = false;
    CodeSecuritySwitch.clear();
  }

  // The fields are described by offset, so one function serves both ASEC and SSEC: the code's
  // bookmark in bytes 0 to 5, the access letter in byte 6 and the officer in bytes 7 to 16.
  static void Grant(RecordFile file, int32_t bookmark, const std::string& ao) {
    const FieldDescriptor code = FieldAt(file, 0, 6, kFieldNumber), access = FieldAt(file, 6, 1),
                          officer = FieldAt(file, 7, 10);
    AddRecord(file, {{&code, bookmark}, {&access, std::string("A")}, {&officer, ao}});
  }
  // The given fields are set after the defaults and so can replace them, as F2 does with the code
  // 0. The internal number is static and goes on rising over the cases.
  static void AddFile(const std::string& number, Fields fields) {
    ClearRecordBuffer(kFile);
    SetField(FILE_no, number);
    SetField(FILE_part_no, std::string("A"));
    SetField(FILE_sec, int32_t{0});
    static int32_t internal_no = 0;
    SetField(FILE_internal_no, ++internal_no);
    for (const auto& [field, value] : fields) SetField(*field, value);
    db_io_add(kFile);
    ASSERT_EQ(db_io_erc, 0);
  }
  // The number has to be digits, as std::stoi throws on other text; it also gives each document
  // its own internal number and registration, such as 1 and R0001. The flag on_file decides
  // whether the folder's security counts for the document.
  static void AddDocument(const std::string& file, const std::string& number, const std::string& on_file) {
    AddRecord(kDocs, {{&DOCS_file_no, file},
                      {&DOCS_file_part_no, std::string("A")},
                      {&DOCS_no, number},
                      {&DOCS_on_file, on_file},
                      {&DOCS_sec, int32_t{0}},
                      {&DOCS_internal_no, std::stoi(number)},
                      {&DOCS_registration, "R" + number}});
  }

  // Signs on "jsmith" with the switch 18 of the level, the officer number and
  // the code-security switch of C00, and builds the lists as start-up does.
  void SignOn(const std::string& switch18, const std::string& ao, const std::string& code_switch) {
    SetDefaultCodeSwitches();
    // Set after the defaults, which would otherwise replace it.
    CodeSwitches1[18] = switch18;
    SetValue("USER_AONO", ao);
    SetField(CONF_key, std::string("C00"));
    // The code-security switch is stored in the C00 record, so it is rewritten there before the
    // code tables are loaded by it.
    db_io_read(kConf, 0, 1);
    SetField(CONF_code_security, code_switch);
    db_io_rewrite(kConf);
    LoadUserSecurity();
    LoadUserSsecSecurity();
    LoadSecurityCodeTables();
    // The list of databases comes before the two box loads, which go through each of the user's
    // databases to collect grants.
    ASSERT_TRUE(LoadUserDatabaseList("jsmith"));
    LoadUserBoxSecurity();
    LoadUserSsecBoxSecurity();
  }

  // Looks a record up by its key fields. When found, it stays in the file's buffer, where the
  // restriction tests expect it.
  static bool Read(RecordFile file, Fields key) {
    ClearRecordBuffer(file);
    for (const auto& [field, value] : key) SetField(*field, value);
    db_io_read(file, 0, 0);
    return db_io_erc == 0;
  }
  static bool FileRestricted(const char* number) {
    // An EXPECT, because a fatal ASSERT can be used only in a function that returns void.
    EXPECT_TRUE(Read(kFile, {{&FILE_no, std::string(number)}, {&FILE_part_no, std::string("A")}})) << number;
    return IsFileRestricted();
  }
  static bool DocumentRestricted(const char* file, const char* number) {
    EXPECT_TRUE(Read(
        kDocs,
        {{&DOCS_file_no, std::string(file)}, {&DOCS_file_part_no, std::string("A")}, {&DOCS_no, std::string(number)}}));
    return IsDocumentRestricted();
  }
  static bool BoxRestricted(const char* number) {
    EXPECT_TRUE(Read(kBox, {{&BOX_no, std::string(number)}})) << number;
    return IsBoxRestricted();
  }

  int32_t secret = 0, open = 0, otherdb = 0;
};

TEST_F(Rights, UserByRecordMatrix) {
  struct User {
    const char* name;
    const char* switch18;
    const char* ao;
    const char* code_switch;
  } users[] = {
      {"unrestricted", "Y", "", "Y"},       {"switch 18 with officer", "Y", "AO1", "Y"},
      {"no grants", "N", "AO2", "Y"},       {"no grants, codes off", "N", "AO2", "N"},
      {"no grants, codes y", "N", "AO2", "y"},
  };
  // The five expected values follow the order of the users above. F3 and F4 show the switch at
  // work: with no grants they are refused under Y but open under N and y, as only the capital
  // letter makes secured terms and series count. F2 carries the code itself and is refused in all
  // three.
  struct Record {
    const char* what;
    std::function<bool()> restricted;
    std::array<bool, 5> expected;
  } records[] = {
      {"folder without codes", [] { return FileRestricted("F1"); }, {false, false, false, false, false}},
      {"folder with a granted code", [] { return FileRestricted("F2"); }, {false, false, true, true, true}},
      {"folder with a secured term", [] { return FileRestricted("F3"); }, {false, false, true, false, false}},
      {"folder with a secured series", [] { return FileRestricted("F4"); }, {false, false, true, false, false}},
      {"folder with a granted code and a secured department", [] { return FileRestricted("F5"); },
       {false, true, true, true, true}},
      {"loose document naming F2", [] { return DocumentRestricted("F2", "0001"); }, {false, false, false, false, false}},
      {"document filed in F2", [] { return DocumentRestricted("F2", "0002"); }, {false, false, true, true, true}},
      {"document filed in a missing folder", [] { return DocumentRestricted("F9", "0003"); },
       {false, false, false, false, false}},
      {"box granted in the other database", [] { return BoxRestricted("B1"); }, {false, false, false, false, false}},
      {"box granted only to another officer", [] { return BoxRestricted("B2"); }, {false, true, true, true, true}},
  };
  for (size_t u = 0; u < std::size(users); ++u) {
    SignOn(users[u].switch18, users[u].ao, users[u].code_switch);
    for (const auto& record : records)
      EXPECT_EQ(record.restricted(), record.expected[u]) << users[u].name << " / " << record.what;
  }
}

TEST_F(Rights, ListsBuiltAtSignOn) {
  // Switch 18 without an officer lifts every limit, so there is no list to build and no default
  // code.
  SignOn("Y", "", "Y");
  EXPECT_TRUE(SecurityUnrestricted);
  EXPECT_TRUE(AllowedSecurityList.Empty());
  EXPECT_EQ(DefaultSecurityBookmark, 0);

  SignOn("Y", "AO1", "Y");
  EXPECT_FALSE(SecurityUnrestricted);
  // The entry 0 lets records without a code pass. SECRET is there twice because the loads from
  // ASEC and SSEC each add their own grant.
  EXPECT_EQ(AllowedSecurityList.bookmarks, (std::vector<int32_t>{0, secret, secret}));  // ASEC and SSEC
  EXPECT_EQ(AllowedSecurityList.codes, (std::vector<std::string>{"", "SECRET", "SECRET"}));
  // SECRET is missing although AO1 holds it in TST: box grants go by the officer in the user's
  // entry for each database, AO2 and AO9 here, and not by the one signed on with. AO9 is granted
  // OTHERDB in both grant files.
  EXPECT_EQ(AllowedBoxSecurityList.bookmarks, (std::vector<int32_t>{0, otherdb}));  // held once
  // PUBLIC is the code in the record of officer AO1.
  EXPECT_EQ(DefaultSecurityBookmark, open);
  ASSERT_EQ(UserDatabaseList.size(), 2u);
  EXPECT_EQ(UserDatabaseList[0].name, "OTHER     ");  // in key order
  EXPECT_EQ(UserDatabaseList[0].prefix, "OTH");
  EXPECT_EQ(UserDatabaseList[0].ao_no, "AO9       ");
  // One term is secured but the size is 2: real entries start at index 1, and a table of size 1
  // holds none.
  ASSERT_EQ(SecurityCodeTables[kTermsTable].size(), 2u);
  EXPECT_EQ(SecurityCodeTables[kTermsTable][1].code, "CLASSIFIED");
  EXPECT_EQ(SecurityCodeTables[kSeriesTable][1].bookmark, secret);

  SignOn("N", "AO2", "N");
  EXPECT_EQ(SecurityCodeTables[kTermsTable].size(), 1u);  // code security off: no tables
}

// A filed document whose folder cannot be read neither passes the test nor
// is taken for one withheld (which every lookup tells as a record that is
// not there): the test ends with the read's failure.
TEST_F(Rights, UnreadableFolderOfAFiledDocument) {
  SignOn("Y", "AO1", "Y");  // may see F2 and its documents
  EXPECT_FALSE(DocumentRestricted("F2", "0002"));
  // Blanking the block loses the open file, so the read fails with something other than not found.
  // It also wipes the file code, which InitFileCodes puts back.
  Fcb(kFile) = FileControlBlock{};  // a folder file that was never opened
  InitFileCodes();
  EXPECT_THROW(DocumentRestricted("F2", "0002"), RecordReadError);
  EXPECT_NE(db_io_erc, 0);  // the failed read stays visible to the caller
}

// Grants and code tables that cannot be read are never taken for fewer
// grants or a table cut short (a secured code left unsecured): each load
// ends with the read's failure, and leaves the database and the scans as it
// found them, so that a sign-on once the records are back builds every list.
TEST_F(Rights, GrantsAndCodeTablesThatCannotBeRead) {
  // A load stands here once for each file whose failure is tried, LoadUserSecurity for example
  // three times: for ASEC, SEC and AO.
  const struct {
    RecordFile failing;
    void (*load)();
  } loads[] = {
      {kAsec, LoadUserSecurity},        {kSec, LoadUserSecurity},       {kAo, LoadUserSecurity},
      {kSsec, LoadUserSsecSecurity},    {kConf, LoadSecurityCodeTables}, {kKwth, LoadSecurityCodeTables},
      {kSers, LoadSecurityCodeTables},  {kCode, LoadSecurityCodeTables}, {kAsec, LoadUserBoxSecurity},
      {kSsec, LoadUserSsecBoxSecurity},
  };
  // A sign-on as start-up makes it, once: the box grants open and close
  // ASEC and SSEC in each of the user's databases.
  const auto sign_on = [&] {
    db_io_close(kAsec);
    db_io_close(kSsec);
    OpenFiles({kAsec, kSsec});
    SignOn("Y", "AO1", "Y");
  };
  std::string directory, prefix;
  db_io_getDirectory(MainConnection, directory, prefix);
  for (const auto& load : loads) {
    // A full sign-on before each failure gives the load complete lists to start from and shows
    // that the failure before it did no lasting harm.
    sign_on();
    // The object lives for this pass of the loop only, so the next sign-on finds the records
    // reachable again.
    testkit::UnreachableReads failing(load.failing);
    EXPECT_THROW(load.load(), RecordReadError) << load.failing;
    // Proves that the failing file was really read, and that the exception did not come from
    // somewhere else.
    EXPECT_GT(testkit::UnreachableReads::Failures(), 0) << load.failing;
    std::string now_directory, now_prefix;
    db_io_getDirectory(MainConnection, now_directory, now_prefix);
    // The box loads move the connection through other databases, so a throw halfway must still
    // bring it back to where it was.
    EXPECT_EQ(now_directory + now_prefix, directory + prefix) << load.failing;
  }
  sign_on();
  EXPECT_EQ(AllowedSecurityList.bookmarks, (std::vector<int32_t>{0, secret, secret}));
  EXPECT_EQ(AllowedBoxSecurityList.bookmarks, (std::vector<int32_t>{0, otherdb}));
  EXPECT_EQ(DefaultSecurityBookmark, open);
  EXPECT_EQ(SecurityCodeTables[kSeriesTable].size(), 2u);
}

TEST_F(Rights, OwnCodeTestsAndLookups) {
  SignOn("N", "AO2", "N");
  ASSERT_TRUE(Read(kKwth, {{&KWTH_kind, std::string("T")}, {&KWTH_term, std::string("CLASSIFIED")}}));
  EXPECT_TRUE(IsTermRestricted());  // not a matter of the code-security switch

  ClearRecordBuffer(kCode);
  SetField(CODE_type, std::string("S"));
  SetField(CODE_sec, secret);
  // No CODE record is stored here: the test judges the buffer alone, and a security bookmark
  // without a code restricts nothing.
  EXPECT_FALSE(IsCodeRecordRestricted());  // no code
  SetField(CODE_code, std::string("X1"));
  EXPECT_TRUE(IsCodeRecordRestricted());
  ClearRecordBuffer(kDept);
  SetField(DEPT_sec, secret);
  // As above, a bookmark in a buffer without a department number restricts nothing.
  EXPECT_FALSE(IsDepartmentRestricted());

  EXPECT_EQ(GetSecurityCodeAt(secret), "SECRET");
  // A bookmark with no record gives 30 blanks and leaves the status at 0, so a caller sees the
  // miss only in the text.
  EXPECT_EQ(GetSecurityCodeAt(9999), std::string(30, ' '));
  EXPECT_EQ(db_io_erc, 0);
  EXPECT_EQ(GetSecurityBookmark("NO SUCH CODE"), 0);
}

}  // namespace
}  // namespace brev::core
