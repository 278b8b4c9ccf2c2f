/*
 * Checks the session's list of databases: how user grants joined to database records become
 * DatabaseList, how rows are found by connection or name, and how their connections and record
 * files open and close. The fixture writes grants and records into the std database, then makes
 * TST current. Everything runs on shared globals such as DatabaseList, UserId and SearchKind, so
 * ReadDbNames has to fill the list before a lookup or a connect.
 */
#include "core/session_databases.h"

#include <gtest/gtest.h>

#include "core/dictionary_fields.h"
#include "core/texts.h"
#include "message_recorder.h"
#include "records_fixture.h"
#include "testsupport/temp_dir.h"

namespace brev::core {
namespace {

class SessionDatabases : public testkit::RecordsFixture {
 protected:
  SessionDatabases() {
    SelectDatabase(Folder(), "std");
    OpenFiles({kUid, kDb, kUdb});
    AddRecord(kDb, {{&DB_name, std::string("ALPHA")},
                    {&DB_directory, AlphaFolder() + "\\"},
                    {&DB_prefix, std::string("ALP")},
                    {&DB_description, std::string("First")},
                    {&DB_image_directory, std::string("C:\\IMG\\ALPHA")}});
    AddRecord(kDb, {{&DB_name, std::string("ZETA")}, {&DB_prefix, std::string("ZET")}});
    // ZETA has a database record but comes after MISSING, so its absence from the list shows that
    // reading stops at the gap instead of stepping over it.
    for (const char* name : {"", "ALPHA", "MISSING", "ZETA"})
      AddRecord(kUdb, {{&UDB_user_id, std::string("jsmith")}, {&UDB_database, std::string(name)},
                     {&UDB_ao_no, std::string("AO5")}});
    SelectDatabase(Folder(), "TST");
    // The grants are stored under jsmith, so the list fills only if user ids match regardless of
    // case.
    UserId = "JSMITH";
    ImageDirFull = "C:\\IMAGES\\";
    SearchKind = 0;
    GlobalSearchRow = -1;
  }
  // The list is global and would otherwise carry rows into the next test.
  ~SessionDatabases() override { DatabaseList.clear(); }

  std::string AlphaFolder() const { return alpha_.path().string(); }

  // ALPHA's folder: the record's folder field is fixed-width, so a folder in
  // a long $TMPDIR would be cut.
  testsupport::TempDir alpha_{"/tmp"};
};

TEST_F(SessionDatabases, ReadDbNamesAndLookups) {
  EXPECT_EQ(ReadDbNames(), -1);
  // The blank grant is skipped; MISSING has no DB record and ends the list.
  ASSERT_EQ(DatabaseCount, 1);
  const DatabaseRow& row = DatabaseList[0];
  EXPECT_EQ(row.Name, "ALPHA ");
  // The record's folder ends in a backslash; the row holds it without one.
  EXPECT_EQ(row.DataDir, AlphaFolder());
  EXPECT_EQ(row.Prefix, "ALP");
  EXPECT_EQ(row.Description, "First");
  EXPECT_EQ(row.AoNo, "AO5");
  EXPECT_EQ(row.Connection, -1);

  DatabaseList[0].Connection = 7;
  std::string name;
  EXPECT_EQ(FindDbName(7, name), -1);
  EXPECT_EQ(name, "ALPHA ");
  // A miss also empties name, so the "ALPHA " of the previous call does not linger.
  EXPECT_EQ(FindDbName(8, name), 0);
  EXPECT_EQ(name, "");
  EXPECT_EQ(FindDbNumber("alpha"), 7);
  // An unknown name yields MainConnection, not an error value; IsKnownDatabaseName is what tells
  // the two cases apart.
  EXPECT_EQ(FindDbNumber("BETA"), MainConnection);
  EXPECT_EQ(IsKnownDatabaseName("Alpha  "), -1);
  EXPECT_EQ(IsKnownDatabaseName("BETA"), 0);
  EXPECT_EQ(GetCurrentDatabaseDir(7), "C:\\IMG\\ALPHA\\");
  // No row has connection 8, so the session's ImageDirFull answers.
  EXPECT_EQ(GetCurrentDatabaseDir(8), "C:\\IMAGES\\");

  // While the global search runs, the database it is at answers.
  SearchKind = 6;
  GlobalSearchRow = 0;
  EXPECT_EQ(FindDbName(99, name), -1);
  EXPECT_EQ(name, "ALPHA ");

  UserId = "NOBODY";
  ReadDbNames();
  EXPECT_EQ(DatabaseCount, 0);
  EXPECT_EQ(FindDbNumber("ALPHA"), MainConnection);
}

TEST_F(SessionDatabases, ConnectOpenCloseAndDisconnect) {
  ReadDbNames();
  // ALPHA's files exist under its prefix.
  SelectDatabase(AlphaFolder(), "ALP");
  // The files go to the folder and prefix selected just above, so TST has to be selected again
  // afterwards.
  for (RecordFile file : {kMatr, kWord, kThes, kFile, kFact, kCal, kSact, kAo, kCode, kConf, kDept, kDomv, kDocs, kDwfl,
                          kKwth, kLocn, kMove, kSndr, kBup, kUcfg, kOrg, kKrel, kStop, kAtts, kVers, kComp, kAsec, kSsec,
                          kExt, kNote, kAud, kAut})
    db_io_create(file, "");
  SelectDatabase(Folder(), "TST");

  DatabaseList[0].Selected = -1;
  ASSERT_EQ(ConnectGlobal(), -1);
  const int16_t alpha = DatabaseList[0].Connection;
  EXPECT_NE(alpha, -1);
  EXPECT_NE(alpha, MainConnection);
  EXPECT_EQ(OpenDatabaseFiles(), -1);
  EXPECT_EQ(DatabaseList[0].FilesOpen, -1);
  EXPECT_EQ(Fcb(kFile).connection, alpha);  // the blocks keep the last database opened
  // Opening ALPHA's files must leave the main connection on TST.
  std::string directory, prefix;
  db_io_getDirectory(MainConnection, directory, prefix);
  EXPECT_TRUE(SameText(prefix, "TST")) << prefix;

  GlobalCloseFiles();
  EXPECT_EQ(DatabaseList[0].FilesOpen, 0);
  DisconnectGlobal();
  EXPECT_EQ(DatabaseList[0].Connection, -1);
  EXPECT_EQ(db_io_erc, 0);

  // A database whose files do not open.
  testkit::MessageRecorder recorder;
  // No files were created under the prefix EMP, so this open fails. ALPHA is deselected next,
  // which leaves EMPTY as the one row to try.
  DatabaseList.push_back({"EMPTY ", Folder(), "EMP", "", "", "", 0, MainConnection, -1});
  DatabaseList[0].Selected = 0;
  EXPECT_EQ(OpenDatabaseFiles(), 0);
  // Two blanks follow EMPTY because the row's name keeps its own trailing blank.
  EXPECT_EQ(recorder.Prompts(), std::vector<std::string>{"Database EMPTY  is in exclusive use."});
  db_io_getDirectory(MainConnection, directory, prefix);
  EXPECT_TRUE(SameText(prefix, "TST")) << prefix;
}

TEST_F(SessionDatabases, BoxFilesOfTheStandardDatabase) {
  RelationalBackEnd = -1;  // "data" as it stands
  EXPECT_EQ(open_box_files(), 0);  // the standard database has no box files yet
  SelectDatabase(Folder(), "std");
  for (RecordFile file : {kBox, kSec, kBoxt, kBxct, kCont, kBxmv, kSpce, kRpst, kSers, kConf}) db_io_create(file, "");
  SelectDatabase(Folder(), "TST");
  EXPECT_EQ(open_box_files(), -1);
  std::string directory, prefix;
  // The box files belong to std, yet the main connection has to be back on TST once they are open.
  db_io_getDirectory(MainConnection, directory, prefix);
  EXPECT_TRUE(SameText(prefix, "TST")) << prefix;
  EXPECT_EQ(close_box_files(), -1);
  RelationalBackEnd = 0;
}

}  // namespace
}  // namespace brev::core
