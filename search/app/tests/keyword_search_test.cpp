// The keyword search of one database over the real index library and record
// layer: the sample databases with a few records of known words added, and
// their word indexes built again by the index builder.
#include <algorithm>
#include <cstring>
#include <set>

#include "app/keyword_search.h"
#include "app_fixture.h"
#include "sample_records.h"
#include "brantel32/brantel32.h"
#include "core/data_dictionary.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "word_index_db.h"

namespace brev::app::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;



// Fails the second FILE open from the moment it is armed.
int g_file_opens = -1;
// Takes the place of the record layer's open call. The counter is -1 while disarmed and 0 when
// armed, and it advances only on a FILE open while armed. The first FILE open therefore goes
// through, the second answers IO_NO_FILE, and a third would go through again. Opens of other files
// are passed on uncounted.
short OpenFailingSecondFile(FileControlBlock* block, const char* name) {
  if (g_file_opens >= 0 && std::memcmp(block->file_code, "FILE", 4) == 0 && ++g_file_opens == 2) return IO_NO_FILE;
  return io_open(block, name);
}

// Fails every FILE open as records that cannot be reached, while armed.
short OpenUnreachableFile(FileControlBlock* block, const char* name) {
  // Here the counter serves just as the armed flag: it is tested but not advanced, so each FILE
  // open fails until it returns to -1.
  if (g_file_opens >= 0 && std::memcmp(block->file_code, "FILE", 4) == 0) return IO_UNREACHABLE;
  return io_open(block, name);
}

// Each test starts with GENERAL open as the program's own database and a search for "zebra" with
// no second word set. The tests steer the search through the Global variables and then read the
// library's result set.
class KeywordSearchTest : public AppFixture {
 protected:
  KeywordSearchTest() {
    core::InitFileCodes();
    core::InitDataDictionary();
    // Adding the records ends by terminating the record layer, so it has to come before Start,
    // after which the tests work on MainConnection.
    AddZebraRecords();
    Start();
    GlobalWords1 = "zebra";
    GlobalWords2.clear();
    GlobalOperator = "1";
    GlobalTargets = {0, 0, 0, 0, 0};
  }

  static int16_t Row(const std::string& name) {
    for (size_t i = 0; i < core::DatabaseList.size(); ++i)
      if (core::SameText(core::DatabaseList[i].Name, name)) return static_cast<int16_t>(i);
    ADD_FAILURE() << "no row " << name;
    return -1;
  }

  // Searches the files of one database with the record layer's opens
  // answered by `open`, armed for the search alone; as Search.
  static int32_t SearchWithOpens(short (*open)(FileControlBlock*, const char*), const std::string& database) {
    core::RecordCalls calls;
    calls.open = open;
    core::SetRecordCalls(calls);
    g_file_opens = 0;
    const int32_t estimate = Search(database, 0);
    // At -1 the replacement passes every open on to io_open, so it can stay installed for later
    // searches in the same test. The fixture's destructor takes it out.
    g_file_opens = -1;
    return estimate;
  }

  // Runs the search of one database and kind; the estimate, or -1 when it failed.
  static int32_t Search(const std::string& database, int16_t kind) {
    int16_t row = Row(database);
    const core::DatabaseRow& entry = core::DatabaseList[static_cast<size_t>(row)];
    // The start value is no possible count, so a search that succeeds without setting its estimate
    // shows up as -7.
    int32_t estimate = -7;
    // SearchDatabase_New answers -1 for success and 0 for failure. This helper turns that round: a
    // count of hits on success, -1 on failure.
    return SearchDatabase_New(entry.DataDir, entry.Prefix, kind, estimate, row) == -1 ? estimate : -1;
  }

  // Reads the set left by the latest search, until the library reports a nonzero status or a
  // record number that is not positive. Being a std::set, the result does not show the order or
  // any repeats.
  static std::set<int32_t> Hits() {
    std::set<int32_t> hits;
    for (int32_t record = 0; index_next(&record) == 0 && record > 0;) hits.insert(record);
    return hits;
  }

  static std::pair<std::string, std::string> SelectedDatabase() {
    std::string directory, prefix;
    core::db_io_getDirectory(core::MainConnection, directory, prefix);
    return {directory, prefix};
  }
};

// A blank second set must not narrow or widen the result: three GENERAL folders have "zebra" in
// the title, and one in ARCHIVE.
TEST_F(KeywordSearchTest, FileFoldersOfEachDatabaseAreFoundWithTheChosenJoin) {
  EXPECT_EQ(Search("GENERAL", 0), 3) << "a blank second set is left out";
  EXPECT_EQ(Search("ARCHIVE", 0), 1);
  EXPECT_EQ(Hits(), (std::set<int32_t>{900001}));
  EXPECT_TRUE(core::SameText(SelectedDatabase().second, "ARC")) << "the record layer stays on the searched database";
  EXPECT_EQ(core::DatabaseList[static_cast<size_t>(Row("ARCHIVE"))].FilesOpen, -1);

  // But not keeps the first set's hits: the re-check drops those that hold the second set's words.
  const std::pair<const char*, std::set<int32_t>> joins[] = {{"1", {900001, 900002, 900003, 900004}},
                                                             {"2", {900002}},
                                                             {"3", {900001, 900002, 900003}},
                                                             {"4", {900002, 900004}}};
  // "zebra" is in folders 900001, 900002 and 900003, "quokka" in 900002 and 900004. Join "1" gives
  // all four, "2" just the shared 900002, "3" the whole zebra set and "4" the whole quokka set.
  GlobalWords2 = "quokka";
  for (const auto& [op, expected] : joins) {
    SCOPED_TRACE(op);
    GlobalOperator = op;
    EXPECT_EQ(Search("GENERAL", 0), static_cast<int32_t>(expected.size()));
    EXPECT_EQ(Hits(), expected);
  }
  EXPECT_EQ(GlobalWords1, "zebra") << "the library's changes to its text stay there";
  EXPECT_THAT(h_.Ui().Prompts(), IsEmpty());
}

TEST_F(KeywordSearchTest, DocumentsByAuthorAbstractOrBothAndBoxesOfTheStandardDatabase) {
  // Element 2 chooses authors and element 3 abstracts. "zebra" is the author of ZR2 alone and is
  // in the abstracts of ZR1 and ZR3, so the counts are 1, then 2, then 3 with both chosen.
  GlobalTargets[2] = 1;
  EXPECT_EQ(Search("GENERAL", 1), 1);
  EXPECT_EQ(Hits(), (std::set<int32_t>{900002}));
  GlobalTargets = {0, 0, 0, 1, 0};
  EXPECT_EQ(Search("GENERAL", 1), 2);
  GlobalTargets = {0, 0, 1, 1, 0};
  EXPECT_EQ(Search("GENERAL", 1), 3) << "authors or abstracts";
  GlobalTargets = {0, 0, 0, 0, 0};
  EXPECT_EQ(Search("GENERAL", 1), 0) << "no target searches nothing";

  int16_t kind = 2, row = Row("GENERAL");
  int32_t estimate = 0;
  GlobalWords2 = "quokka";
  GlobalOperator = "3";
  // Called directly because Search takes folder and prefix from the row, while the boxes are in
  // the standard database and the row is GENERAL's. Both boxes hold "zebra"; ZB-2 also holds
  // "quokka" but still counts under "3", hence 2.
  ASSERT_EQ(SearchDatabase_New("data", "std", kind, estimate, row), -1);
  EXPECT_EQ(estimate, 2) << "the zebra boxes, for the re-check to decide the But not";
  EXPECT_EQ(Hits(), (std::set<int32_t>{900001, 900002}));
  kind = 5;
  EXPECT_EQ(SearchDatabase_New("data", "std", kind, estimate, row), 0) << "an unknown kind answers 0 silently";
  EXPECT_THAT(h_.Ui().Prompts(), IsEmpty());
}

TEST_F(KeywordSearchTest, AFailedSearchPutsTheOwnDatabaseBackForLaterReads) {
  // ARCHIVE loses its configuration record C00.
  int16_t row = Row("ARCHIVE");
  const core::DatabaseRow archive = core::DatabaseList[static_cast<size_t>(row)];
  // The main connection moves to ARCHIVE first, so that the C00 read and deleted below is
  // ARCHIVE's and GENERAL keeps its own.
  core::db_io_setDirectory(core::MainConnection, archive.DataDir, archive.Prefix);
  core::db_io_open(kConf, "");
  core::SetField(core::CONF_key, std::string("C00"));
  core::db_io_read(kConf, 0, -1);
  ASSERT_EQ(core::db_io_erc, 0);
  core::db_io_delete(kConf);
  ASSERT_EQ(core::db_io_erc, 0);
  // Back on the own database before the search. The later check for GEN then shows that the failed
  // search itself returned from ARCHIVE.
  core::db_io_setDirectory(core::MainConnection, core::DatabaseDir, core::DbPrefix);
  core::db_io_open(kConf, "");

  EXPECT_EQ(Search("ARCHIVE", 0), -1);
  const std::vector<std::string> prompts = h_.Ui().Prompts();
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_TRUE(prompts[0].starts_with("Error reading CONF. record. Erc = ")) << prompts[0];
  EXPECT_EQ(prompts[1], "Search, Main module, SearchDatabase, Error :");
  // The mask 0x70 keeps the icon bits of the message box style, so the choice of buttons does not
  // affect the comparison.
  EXPECT_EQ(h_.Ui().MessageBoxes()[1].buttons & 0x70, forms::vbCritical);
  EXPECT_TRUE(core::SameText(SelectedDatabase().second, "GEN"));

  // The own database's files and index answer again.
  core::SetField(core::CONF_key, std::string("C00"));
  core::db_io_read(kConf, 0, 0);
  EXPECT_EQ(core::db_io_erc, 0);
  // Of the added folders, ZZ-4 is in GENERAL and not in ARCHIVE, so finding it shows which
  // database the reads now reach.
  core::SetField(core::FILE_no, std::string("ZZ-4"));
  core::SetField(core::FILE_part_no, std::string("0001"));
  core::db_io_read(kFile, 0, 0);
  EXPECT_EQ(core::db_io_erc, 0) << "a GENERAL folder is read from GENERAL";
  h_.Ui().ClearRecords();
  EXPECT_EQ(Search("GENERAL", 0), 3);

  // A folder that is not a database fails before anything changes.
  h_.Ui().ClearRecords();
  int16_t kind = 0;
  int32_t estimate = 0;
  EXPECT_EQ(SearchDatabase_New("", "XYZ", kind, estimate, row), 0);
  EXPECT_THAT(h_.Ui().Prompts(), ElementsAre("Error: Could not set connection handle."));
  EXPECT_TRUE(core::SameText(SelectedDatabase().second, "GEN"));
}

// The failure comes at the second FILE open, when the first has already succeeded. The search must
// report it, return to GEN and keep the connection, without asking the program to close. The last
// search runs with the replacement still installed but disarmed.
TEST_F(KeywordSearchTest, FilesThatWillNotOpenAgainFailTheSearchButNotTheProgram) {
  EXPECT_EQ(SearchWithOpens(OpenFailingSecondFile, "ARCHIVE"), -1);
  EXPECT_THAT(h_.Ui().Prompts(), ElementsAre("SearchDatabase_New, Error with Open_files : ",
                                             "Search, Main module, SearchDatabase, Error :"));
  EXPECT_EQ(CloseNotices(), 0) << "the program goes on";
  EXPECT_NE(core::MainConnection, -1);
  EXPECT_TRUE(core::SameText(SelectedDatabase().second, "GEN"));
  h_.Ui().ClearRecords();
  EXPECT_EQ(Search("GENERAL", 0), 3);
}

TEST_F(KeywordSearchTest, RecordsThatCannotBeReachedEndTheSearchWithTheirOneMessage) {
  EXPECT_EQ(SearchWithOpens(OpenUnreachableFile, "ARCHIVE"), -1);
  const std::vector<std::string> prompts = h_.Ui().Prompts();
  // Unlike the other failures, this one must not be followed by the general "Search, Main module"
  // message.
  ASSERT_EQ(prompts.size(), 1u) << ::testing::PrintToString(prompts);
  EXPECT_TRUE(prompts[0].ends_with(" cannot be reached. Erc = 94")) << prompts[0];
  EXPECT_TRUE(core::SameText(SelectedDatabase().second, "GEN"));
  h_.Ui().ClearRecords();
  EXPECT_EQ(Search("GENERAL", 0), 3);
}

TEST_F(KeywordSearchTest, CombiningReportsTheLibrarysRefusalWithTheDatabaseName) {
  int16_t row = Row("GENERAL");
  index_start(10);  // an empty stack: nothing to join
  // Join "2" needs sets on the stack. The library's refusal becomes 0, the value for failure, with
  // a message that takes the database name from the row.
  EXPECT_EQ(CombineIndexSets("2", row), 0);
  ASSERT_EQ(h_.Ui().Prompts().size(), 1u);
  EXPECT_TRUE(h_.Ui().Prompts()[0].starts_with("Index 'AND' failure. Document Author. Database = GENERAL . Erc="))
      << h_.Ui().Prompts()[0];
  // With the stack just as empty, the operator "x" still answers -1, the value for success.
  EXPECT_EQ(CombineIndexSets("x", row), -1);
}

}  // namespace
}  // namespace brev::app::testing
