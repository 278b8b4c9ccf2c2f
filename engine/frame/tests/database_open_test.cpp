#include "engine/frame/database_open.h"

#include "engine/api/document_exports.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/frame/errors.h"
#include "engine/frame/host_path.h"
#include "engine/frame/index_config.h"
#include "engine/frame/index_swap.h"
#include "engine/frame/settings_state.h"
#include "engine_test_support.h"
#include "store_test_support.h"
#include "testsupport/outside_needs.h"

namespace brev::engine {
namespace {

using testing::ReadAll;
using testing::ScratchFolder;
using testing::WriteText;

// Index folders are named relative to a scratch current folder, in upper
// case, as the engine names them.
class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(scratch.Path(""));
    Begin_Export_Call();
  }
  void TearDown() override {
    Close_Database_Worker();
    Database().skip_failing_links = false;
    Config() = IndexConfig();
    std::filesystem::current_path(old_cwd_);
  }

  // Damages the index in `folder` as a crash or another program would: one
  // byte of its header set to `value`.
  static void SetIndexByte(const std::string& folder, std::size_t offset, std::uint8_t value) {
    auto ixb = ReadAll(folder + "/TARQ.IXB");
    ixb.at(offset) = value;
    testing::WriteAll(folder + "/TARQ.IXB", ixb);
  }

  // A new index in `folder` with documents named by `names`.
  void MakeIndex(const std::string& folder, const std::vector<std::string>& names, const std::string& cfg = "") {
    std::filesystem::create_directories(folder);
    if (!cfg.empty()) WriteText(folder + "/TARQ.CFG", cfg);
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    Create_Index_Files();
    ASSERT_EQ(Message_Area_Text(), "");
    FirstErrorReport r;
    BlockManager io(r);
    DocCatalogue catalogue(io);
    catalogue.Open("TARQ.IXC", FileAccessMode::kExclusive);
    for (std::size_t i = 0; i < names.size(); ++i) {
      TDocumentRecord record{};
      Set_Record_Name(record, names[i]);
      catalogue.Write(record, static_cast<std::int32_t>(i + 1));
    }
    catalogue.Close();
    std::filesystem::current_path(cwd);
  }

  // Every file below `folder` with its bytes.
  static std::map<std::string, std::vector<std::uint8_t>> FilesBelow(const std::string& folder) {
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
      if (entry.is_regular_file()) files[entry.path().lexically_normal().string()] = ReadAll(entry.path());
    return files;
  }

  std::string NameOf(std::int32_t n) {
    TDocumentRecord record{};
    Read_Document_Record(record, n);
    return Record_Name(record);
  }

  ScratchFolder scratch;
  std::filesystem::path old_cwd_;
};

TEST_F(DatabaseTest, CreateStoresTheConfigurationInTheHeader) {
  std::filesystem::create_directories("NEW");
  std::filesystem::current_path("NEW");
  Config().dot_handling = true;
  Config().date_recognition = true;
  Config().title_settings = 0x0341;
  Create_Index_Files();
  ASSERT_EQ(Message_Area_Text(), "");
  const auto ixb = ReadAll("TARQ.IXB");
  ASSERT_EQ(ixb.size(), 3330u);
  EXPECT_EQ(ixb[42], 0);                // update ended
  EXPECT_EQ(ixb[69 + '.'], 2);          // DOTHANDLING makes "." significant
  EXPECT_EQ(ixb[69 + 'A'], 2);
  EXPECT_EQ(ixb[393], 0x41);
  EXPECT_EQ(ixb[394], 0x03);
  EXPECT_EQ(ixb[395], 1);
  EXPECT_EQ(ixb[396], 1);
  EXPECT_EQ(ReadAll("TARQ.IXA").size(), 6u);
  EXPECT_EQ(ReadAll("TARQ.IXC").size(), 0u);
}

TEST_F(DatabaseTest, OpenAndCloseOneDatabase) {
  MakeIndex("ONE", {"C:\\A.TXT"});
  Open_Database_Worker("one", false);  // upper-cased like every argument
  ASSERT_EQ(Message_Area_Text(), "");
  EXPECT_TRUE(Database().database_open);
  EXPECT_EQ(Database().database_folder, "ONE\\");
  EXPECT_EQ(NameOf(1), "C:\\A.TXT");
  Close_Database_Worker();
  EXPECT_FALSE(Database().database_open);
  EXPECT_FALSE(Database().store->blocks.PoolExists());
}

TEST_F(DatabaseTest, SynonymsOfTheSettingsUnlessTheFolderHasItsOwnAndCloseForgetsSavedCriteria) {
  MakeIndex("SYNS", {"C:\\A.TXT"});
  WriteText("SYNS/WORDS.SYN", "CAR AUTO\r\n");
  WriteText("SYNS/TARQ.SET", "SYN = SYNS\\WORDS.SYN\r\n");
  std::vector<std::string> loaded;
  Store_Neighbours().Load_Synonym_File = [&](const std::string& file) { loaded.push_back(file); };
  Open_Database_Worker("SYNS", false);
  ASSERT_EQ(Message_Area_Text(), "");
  Settings().saved_criteria_file = "SYNS\\SAVED.SCT";
  Close_Database_Worker();
  EXPECT_EQ(Settings().saved_criteria_file, "");

  WriteText("SYNS/TARQ.SYN", "CAR AUTO\r\n");
  Open_Database_Worker("SYNS", false);
  Store_Neighbours().Load_Synonym_File = nullptr;
  Settings().synonym_file.clear();
  EXPECT_EQ(loaded, (std::vector<std::string>{"SYNS\\WORDS.SYN", "SYNS\\TARQ.SYN"}));
}

TEST_F(DatabaseTest, AnUpdateOpenWritesAndItsCloseEndsTheUpdate) {
  MakeIndex("UPD", {"C:\\A.TXT"});
  Open_Database_Worker("UPD", true);
  ASSERT_EQ(Message_Area_Text(), "");
  EXPECT_EQ(Database().access_mode, FileAccessMode::kExclusive);  // no CONCURRENT: others are kept out
  EXPECT_EQ(ReadAll("UPD/TARQ.IXB")[42], 1);                        // updates incomplete while open
  IndexStore& store = *Database().store;
  std::string word = "INVOICE";
  store.trees.Tree_Insert(store.vocabulary, 42, 1, word);
  Close_Database_Worker();
  EXPECT_EQ(ReadAll("UPD/TARQ.IXB")[42], 0);

  Open_Database_Worker("UPD", false);
  ASSERT_EQ(Message_Area_Text(), "");
  std::int32_t data = 0, field = 0;
  store.trees.Tree_Find(store.vocabulary, "INVOICE", data, field);
  EXPECT_TRUE(store.trees.tree_found);
  EXPECT_EQ(data, 42);
}

TEST_F(DatabaseTest, OpeningIsAuditedWhenAskedFor) {
  MakeIndex("AUD", {});
  AuditSettings& audit = Settings().audit;
  audit.on = true;
  audit.databases = true;
  audit.file = "AUDIT.LOG";
  Open_Database_Worker("aud", false);
  ASSERT_EQ(Message_Area_Text(), "");
  EXPECT_NE(testing::ReadText("AUDIT.LOG").find("\"DBOPEN\", \"AUD\"\r\n"), std::string::npos)
      << testing::ReadText("AUDIT.LOG");
  EXPECT_FALSE(audit.on);  // every open resets the settings before reading TARQ.SET

  // A name from the host cannot end the quoted field early.
  audit.on = true;
  Open_Database_Worker("au\"d\t", false);
  EXPECT_NE(testing::ReadText("AUDIT.LOG").find("\"DBOPEN\", \"AU\"\"D^I\"\r\n"), std::string::npos)
      << testing::ReadText("AUDIT.LOG");
  audit.on = false;
  audit.databases = false;
}

TEST_F(DatabaseTest, OpenFailuresLeaveTheDatabaseClosed) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
    const char* database;
    bool exclusive;
    const char* message_part;
  };
  const std::vector<Case> cases = {
      {"no index", [] { std::filesystem::create_directories("EMPTY"); }, "EMPTY", false, "No TARQ index in directory"},
      {"chained update",
       [&] {
         MakeIndex("L1", {"A"});
         std::filesystem::create_directories("CHAIN");
         WriteText("CHAIN/TARQ.CFG", "INCLUDE L1\r\n");
       },
       "CHAIN", true, "Cannot update a chained index, access each link individually"},
      {"foreign file",
       [&] {
         MakeIndex("FOREIGN", {});
         SetIndexByte("FOREIGN", 3, 'X');
       },
       "FOREIGN", false, "Not an TARQ index"},
      {"cd-optimised update",
       [&] {
         MakeIndex("CD", {});
         SetIndexByte("CD", 355, 1);
       },
       "CD", true, "Index has been CD-Optimized and cannot be updated. Recreate."},
      {"other version",
       [&] {
         MakeIndex("OLD", {"A"});
         SetIndexByte("OLD", 32, 0x53);  // 1363
       },
       "OLD", true, "This index was created using a different version of TARQ."},
      {"left mid-update",
       [&] {
         MakeIndex("HALF", {"A"});
         SetIndexByte("HALF", 42, 1);
       },
       "HALF", true, "Index updates incomplete - index is corrupt"},
  };
  for (const Case& c : cases) {
    Begin_Export_Call();
    c.prepare();
    const auto before = FilesBelow(".");
    Open_Database_Worker(c.database, c.exclusive);
    EXPECT_NE(Message_Area_Text().find(c.message_part), std::string::npos) << c.what << ": " << Message_Area_Text();
    EXPECT_FALSE(Database().database_open) << c.what;
    EXPECT_FALSE(Database().store->blocks.PoolExists()) << c.what;
    EXPECT_TRUE(FilesBelow(".") == before) << c.what << ": a refused open writes nothing";
  }
}

// An index a crash left mid-update is refused to its updater and to every
// reader but a CONCURRENT one, at this open and every later one: no refusal
// and no reader's close marks it complete.
TEST_F(DatabaseTest, AnIndexLeftMidUpdateStaysRefused) {
  MakeIndex("HALF", {"C:\\A.TXT"}, "CONCURRENT\r\n");
  SetIndexByte("HALF", 42, 1);
  const auto left = FilesBelow("HALF");
  struct Step {
    bool exclusive;
    const char* cfg;  // TARQ.CFG written before the open
    bool opens;
  };
  for (const Step s : {Step{true, "CONCURRENT\r\n", false}, Step{false, "", false}, Step{true, "", false},
                       Step{false, "CONCURRENT\r\n", true}, Step{true, "CONCURRENT\r\n", false}}) {
    WriteText("HALF/TARQ.CFG", s.cfg);
    Begin_Export_Call();
    Open_Database_Worker("HALF", s.exclusive);
    EXPECT_EQ(Database().database_open, s.opens) << s.exclusive << " " << s.cfg;
    if (!s.opens) {
      EXPECT_NE(Message_Area_Text().find("Index updates incomplete - index is corrupt"), std::string::npos)
          << Message_Area_Text();
    }
    Close_Database_Worker();
    auto now = FilesBelow("HALF");
    now.erase("HALF/TARQ.CFG");
    auto expected = left;
    expected.erase("HALF/TARQ.CFG");
    EXPECT_TRUE(now == expected) << s.exclusive << " " << s.cfg;
  }
}

TEST_F(DatabaseTest, AReaderMeetsAnExclusiveUpdater) {
  MakeIndex("BUSY", {"A"});
  FirstErrorReport r;
  BlockManager updater(r);
  DocCatalogue held(updater);
  held.Open("BUSY\\TARQ.IXC", FileAccessMode::kExclusive);
  updater.Open_Block_Files("BUSY\\TARQ", true, FileAccessMode::kExclusive);
  ASSERT_FALSE(r.Aborted());
  Open_Database_Worker("BUSY", false);
  EXPECT_NE(Message_Area_Text().find("Index is currently being updated - try later"), std::string::npos)
      << Message_Area_Text();
  EXPECT_FALSE(Database().database_open);
}

TEST_F(DatabaseTest, ChainedDocumentNumbersRunFromTheLastLink) {
  MakeIndex("FIRST", {"F1", "F2", "F3"});
  MakeIndex("SECOND", {"S1", "S2"});
  Open_Database_Worker("FIRST,SECOND,FIRST", false);
  ASSERT_EQ(Message_Area_Text(), "");
  const auto& links = Database().links;
  ASSERT_EQ(links.size(), 2u);  // a folder named twice is linked once
  EXPECT_EQ(links[0].folder, "FIRST\\");
  EXPECT_EQ(links[0].first, 3);
  EXPECT_EQ(links[0].last, 5);
  EXPECT_EQ(links[1].first, 1);
  EXPECT_EQ(links[1].last, 2);
  EXPECT_EQ(NameOf(1), "S1");
  EXPECT_EQ(NameOf(3), "F1");
  EXPECT_EQ(NameOf(2), "S2");
  EXPECT_EQ(NameOf(5), "F3");
  EXPECT_EQ(Find_Chain_Link(6), 0);
  EXPECT_EQ(Message_Area_Text(), "");
}

TEST_F(DatabaseTest, ChangedLinksAreCountedAgainDuringAFind) {
  MakeIndex("FIRST", {"F1", "F2", "F3"}, "CONCURRENT\r\n");
  MakeIndex("SECOND", {"S1", "S2"}, "CONCURRENT\r\n");
  Database().recount_links = true;
  Store_Neighbours().Find_Being_Evaluated = [] { return true; };
  Open_Database_Worker("FIRST,SECOND", false);
  ASSERT_EQ(Message_Area_Text(), "");
  EXPECT_EQ(NameOf(3), "F1");  // link 1 is now the open one
  {
    // Another process adds a document to the second link.
    std::ofstream append("SECOND/TARQ.IXC", std::ios::binary | std::ios::app);
    TDocumentRecord record{};
    Set_Record_Name(record, "S3");
    append.write(reinterpret_cast<const char*>(&record), sizeof record);
  }
  EXPECT_EQ(NameOf(1), "S1");  // switching to link 2 counts it again
  EXPECT_EQ(NameOf(3), "S3");
  EXPECT_EQ(NameOf(4), "F1");
  EXPECT_EQ(Database().links[0].first, 4);
  EXPECT_EQ(Database().links[0].last, 6);
  Store_Neighbours().Find_Being_Evaluated = nullptr;
  Database().recount_links = false;
}

TEST_F(DatabaseTest, IncludeLinesAndTheirLimits) {
  MakeIndex("A1", {"A"});
  MakeIndex("B1", {"B", "B"});
  // A chain that includes itself and an index twice: every folder once, no loop.
  // Relative INCLUDE folders lie in the first database's folder.
  std::filesystem::create_directories("ALL");
  std::filesystem::rename("A1", "ALL/A1");
  std::filesystem::rename("B1", "ALL/B1");
  WriteText("ALL/TARQ.CFG", "* the whole archive\r\nINCLUDE A1\r\nINCLUDE ..\\ALL\r\nINCLUDE\tB1\r\nINCLUDE A1\r\n");
  Open_Database_Worker("ALL", false);
  ASSERT_EQ(Message_Area_Text(), "");
  ASSERT_EQ(Database().links.size(), 2u);
  EXPECT_EQ(Database().current_link, 1);
  EXPECT_EQ(NameOf(1), "B");
  EXPECT_EQ(NameOf(3), "A");
  Close_Database_Worker();

  // More than 64 folders: the first 64 are linked, the rest ignored.
  std::string list;
  for (int i = 0; i < 66; ++i) {
    const std::string name = "M" + std::to_string(i);
    MakeIndex(name, {name});
    list += (i ? "," : "") + name;
  }
  Open_Database_Worker(list, false);
  EXPECT_EQ(Message_Area_Text(), "");
  EXPECT_EQ(Database().links.size(), 64u);
  EXPECT_EQ(NameOf(1), "M63");
  EXPECT_EQ(NameOf(64), "M0");
}

TEST_F(DatabaseTest, FailingLinksStopTheOpenOrAreLeftOut) {
  MakeIndex("GOOD", {"G"});
  std::filesystem::create_directories("BAD");
  Open_Database_Worker("GOOD,BAD", false);
  EXPECT_NE(Message_Area_Text().find("No TARQ index in directory"), std::string::npos);
  Close_Database_Worker();

  Begin_Export_Call();
  Database().skip_failing_links = true;
  Open_Database_Worker("GOOD,BAD", false);
  EXPECT_EQ(Message_Area_Text(), "");
  ASSERT_EQ(Database().links.size(), 1u);
  EXPECT_EQ(NameOf(1), "G");
}

TEST_F(DatabaseTest, CatalogueReadsRewriteNamesAndNetFile) {
  MakeIndex("DOCS", {"C:\\LETTERS\\A.DOC", "D:\\B.DOC"}, "PATHTODOCS \\\\SRV\\ARCHIVE\r\nLOAD C:\\ELSEWHERE\\EVIL.DLL\r\n");
  WriteText("DOCS/TARQ.NET", "SHORT\tX\r\nC:\\LETTERS\t\\\\SRV\\LETTERS \r\n");
  Open_Database_Worker("DOCS", false);
  ASSERT_EQ(Message_Area_Text(), "");
  EXPECT_EQ(NameOf(1), "\\\\SRV\\ARCHIVE\\LETTERS\\A.DOC");
  EXPECT_EQ(NameOf(2), "\\\\SRV\\ARCHIVE\\B.DOC");
  EXPECT_EQ(Database().database_folder, "\\\\SRV\\ARCHIVE\\");
  EXPECT_EQ(Database().external_module, "EVIL.DLL");  // a module of the engine folder only
  ASSERT_TRUE(Database().net_paths.has_value());
  ASSERT_EQ(Database().net_paths->size(), 1u);  // a line of 8 characters or fewer is ignored
  EXPECT_EQ((*Database().net_paths)[0].prefix, "C:\\LETTERS");
  EXPECT_EQ((*Database().net_paths)[0].replacement, "\\\\SRV\\LETTERS");

  // Reopening takes the catalogue from the index folder, not the documents folder.
  Reopen_Index_Files();
  EXPECT_EQ(Message_Area_Text(), "");
  EXPECT_EQ(NameOf(2), "\\\\SRV\\ARCHIVE\\B.DOC");
}

TEST_F(DatabaseTest, HostRecordsOfFoundDocumentsAndTheFrontPage) {
  MakeIndex("FP", {"C:\\WELCOME.TXT", "C:\\B.TXT"}, "FRONTPAGE C:\\WELCOME.TXT\r\n");
  Open_Database_Worker("FP", false);
  ASSERT_EQ(Message_Area_Text(), "");
  // Not in the document-name tree: the text itself, NUL-terminated.
  THostDocumentRecord host = Get_Document_Record_Worker(0);
  EXPECT_STREQ(host.name, "C:\\WELCOME.TXT");
  EXPECT_EQ(host.document_number, 0x20202020);
  EXPECT_EQ(host.title[0], ' ');
  // Indexed: name and title from its catalogue record.
  Close_Database_Worker();
  {
    FirstErrorReport r;
    BlockManager bm(r);
    VocabTree tree(bm, r);
    TVtreeCursor names;
    bm.Open_Block_Files("FP\\TARQ", true, FileAccessMode::kExclusive);
    tree.Open_Tree(names, 2, 255);
    std::string key = "C:\\WELCOME.TXT";
    tree.Tree_Insert(names, 1, 1, key);
    tree.Close_Tree(names);
    bm.Close_Block_Files();
    ASSERT_FALSE(r.Aborted());
  }
  Open_Database_Worker("FP", false);
  host = Get_Document_Record_Worker(0);
  EXPECT_EQ(std::string(host.name, 15), "C:\\WELCOME.TXT ");
  EXPECT_EQ(host.document_number, 0x20202020);

  // Found documents come from the query side; outside its list, zeros.
  Store_Neighbours().Fetch_Found_Document = [](std::int32_t n) -> std::optional<FoundDocument> {
    if (n != 1) return std::nullopt;
    FoundDocument found;
    found.document_number = 2;
    Set_Record_Name(found.record, "C:\\B.TXT");
    found.record.format = 20;
    found.hit_count = 3;
    found.relevance = 60;
    return found;
  };
  host = Get_Document_Record_Worker(1);
  EXPECT_EQ(host.document_number, 2);
  EXPECT_EQ(host.hit_count, 3);
  EXPECT_EQ(std::string(host.title, 9), "C:\\B.TXT ");
  EXPECT_EQ(Get_Document_Type_Worker(1), 0);  // the catalogue's format byte, 0 in this record
  EXPECT_EQ(Get_Document_Record_Worker(5).document_number, 0);
  Store_Neighbours().Fetch_Found_Document = nullptr;
}

TEST_F(DatabaseTest, DisplayNames) {
  MakeIndex("NAMED", {}, "VERSION 6\r\nNAME Contracts \xE9t\xE9\r\n");
  MakeIndex("PLAIN", {}, "CONCURRENT\r\n");
  MakeIndex("BARE", {});
  std::filesystem::create_directories("NOTHING");
  EXPECT_EQ(Get_Database_Name_Worker("NAMED,PLAIN,BARE,NOTHING"),
            "Contracts \xE9t\xE9, Index PLAIN\\, Index BARE\\, NOTHING\\ No TARQ Index");
}

TEST_F(DatabaseTest, AutomaticBackupsRotate) {
  MakeIndex("BK", {"X"});
  for (int k = 1; k <= 3; ++k) {
    const std::string dir = "BK/TARQIndexBackups/" + std::to_string(k);
    std::filesystem::create_directories(dir);
    WriteText(dir + "/TARQ.IXA", std::to_string(k));
  }
  Database().database_folder = "BK\\";
  Auto_Index_Backup(3);
  EXPECT_EQ(testing::ReadText("BK/TARQIndexBackups/3/TARQ.IXA"), "2");
  EXPECT_EQ(testing::ReadText("BK/TARQIndexBackups/2/TARQ.IXA"), "1");
  EXPECT_EQ(ReadAll("BK/TARQIndexBackups/1/TARQ.IXB"), ReadAll("BK/TARQ.IXB"));
  const std::string log = testing::ReadText("BK/TARQIndexBackups/1/TARQ Auto Backup.Log");
  EXPECT_EQ(log.rfind("Automatic index backup\r\n\r\nExecuted at ", 0), 0u);
  EXPECT_EQ(log.find("Error copying"), std::string::npos);  // missing TARQ.IXD and TARQ.LOG are no error
}


// An index folder its members share, its TARQ.CFG and TARQ.NET another
// account's: every keyword that names a folder or file outside it is refused,
// named on one line, and the open goes on as if it were not there; one name
// inside the folder is obeyed there. The search program opens so (no update).
TEST_F(DatabaseTest, AConfigurationOthersMayWriteNamesOnlyWhatIsInItsOwnFolder) {
  BREV_SKIP_UNLESS_ROOT("root's rights, to give the index's files to another account");
  constexpr uid_t kAnother = 65534;
  MakeIndex("OUTSIDE", {"C:\\OUT.TXT"});
  WriteText("OUTSIDE/TARQ.SET", "NOPRINT\r\n");
  const std::string outside = Windows_Path(scratch.Path("OUTSIDE").string());
  const auto share = [&](const std::string& cfg, const std::string& net) {
    std::filesystem::remove_all("SHARED");
    MakeIndex("SHARED", {"C:\\A.TXT"}, cfg);
    MakeIndex("SHARED/SUB", {"C:\\B.TXT"});
    std::filesystem::create_directories("SHARED/DOCS");
    WriteText("SHARED/DOCS/TARQ.SET", "NOPRINT\r\n");
    WriteText("SHARED/TARQ.NET", net);
    for (const char* name : {"SHARED", "SHARED/TARQ.CFG", "SHARED/TARQ.NET"})
      ASSERT_EQ(::chown(name, kAnother, kAnother), 0) << name;
    std::filesystem::permissions("SHARED", std::filesystem::perms::all);
  };
  share("PATHTODOCS " + outside + "\r\nANNOTATIONDRIVE " + outside + "\r\nFRONTPAGE " + outside +
            "\\TARQ.SET\r\nINCLUDE " + outside + "\r\nLOAD " + outside + "\\EVIL.DLL\r\nCONCURRENT\r\n",
        "C:\\LETTERS\t" + outside + "\r\n");
  const std::string cfg = scratch.Path("SHARED/TARQ.CFG").string(), net = scratch.Path("SHARED/TARQ.NET").string();
  {
    testing::Host_Lines told;
    Open_Database_Worker("SHARED", false);
    ASSERT_EQ(Message_Area_Text(), "");
    for (const std::string& refused :
         {"PATHTODOCS of " + cfg, "ANNOTATIONDRIVE of " + cfg, "FRONTPAGE of " + cfg, "INCLUDE of " + cfg,
          "C:\\LETTERS of " + net})
      EXPECT_NE(told.Starting("Refused " + refused + ", a file others may write: \""), "")
          << refused << "\n" << ::testing::PrintToString(told.lines());
    const DatabaseState& db = Database();
    EXPECT_EQ(db.database_folder, "SHARED\\");
    EXPECT_EQ(db.documents_folder, "");
    EXPECT_EQ(db.annotation_folder, "");
    EXPECT_EQ(db.front_page, "");
    EXPECT_TRUE(db.links.empty());
    EXPECT_TRUE(db.net_paths.has_value() && db.net_paths->empty());
    EXPECT_EQ(db.external_module, "EVIL.DLL") << "a module of the engine folder only";
    EXPECT_TRUE(db.concurrent) << "the rest of the file is read";
    EXPECT_TRUE(Settings().permissions.print) << "no TARQ.SET read from the outside folder";
    Close_Database_Worker();
  }

  // One name inside the folder is obeyed there.
  share("PATHTODOCS DOCS\r\n", "C:\\LETTERS\tDOCS\r\n");
  testing::Host_Lines told;
  Open_Database_Worker("SHARED", false);
  ASSERT_EQ(Message_Area_Text(), "");
  EXPECT_EQ(Database().documents_folder, "SHARED\\DOCS");
  EXPECT_FALSE(Settings().permissions.print) << "TARQ.SET of the documents folder inside the index folder";
  ASSERT_TRUE(Database().net_paths.has_value() && Database().net_paths->size() == 1u);
  EXPECT_EQ((*Database().net_paths)[0].replacement, "SHARED\\DOCS");
  Close_Database_Worker();
  share("INCLUDE SUB\r\n", "");
  Open_Database_Worker("SHARED", false);
  ASSERT_EQ(Message_Area_Text(), "");
  ASSERT_EQ(Database().links.size(), 1u);
  EXPECT_EQ(Database().links[0].folder, "SHARED\\SUB\\");
  EXPECT_EQ(told.Starting("Refused "), "");
}

// The swap record honours only the renames a rebuild writes, of one side
// file over its index file in the record's folder: a rename of any other
// name, or one that would leave the folder, is refused and named before any
// name becomes a path, and the file it names stays as it was.
TEST_F(DatabaseTest, TheSwapRecordMakesOnlyTheRebuildsOwnRenames) {
  MakeIndex("IDX", {"C:\\A.TXT"});
  std::filesystem::copy_file("IDX/TARQ.IXA", "IDX/TARQNEW.IXA");
  WriteText("IDX/TARQNEW.rc", "a member's lines\n");
  WriteText("IDX/TARQ.rc", "the index folder's own\n");
  WriteText("PROFILE", "the runner's own\n");
  WriteText("IDX/TARQ.SWP",
            "TARQNEW.rc TARQ.\\..\\..\\PROFILE\r\nTARQNEW.IXA TARQ.IXA\r\nTARQNEW.rc TARQ.rc\r\n"
            "TARQNEW.IXB ../PROFILE\r\n");
  testing::Host_Lines told;
  Open_Database_Worker("IDX", false);
  ASSERT_EQ(Message_Area_Text(), "");
  const std::string record = scratch.Path("IDX/TARQ.SWP").string();
  for (const char* rename : {"TARQNEW.rc TARQ.\\..\\..\\PROFILE", "TARQNEW.rc TARQ.rc", "TARQNEW.IXB ../PROFILE"})
    EXPECT_NE(told.Starting("Refused a rename of " + record + ": \"" + rename +
                            "\" is not one of the rebuild's own in its folder"),
              "")
        << rename << "\n" << ::testing::PrintToString(told.lines());
  EXPECT_EQ(testing::ReadText("PROFILE"), "the runner's own\n");
  EXPECT_EQ(testing::ReadText("IDX/TARQ.rc"), "the index folder's own\n");
  EXPECT_FALSE(std::filesystem::exists("IDX/TARQNEW.IXA")) << "the rebuild's own rename is made";
  EXPECT_FALSE(std::filesystem::exists("IDX/TARQ.SWP"));
}

// An update open of an index a crash left mid-update is refused; the backups
// made before the header is read stay as they were, the oldest included,
// however often it is tried. Once the index is whole again, the next update
// open makes its backup first, as before.
TEST_F(DatabaseTest, ARefusedUpdateOpenOfAMarkedIndexKeepsTheBackups) {
  for (const char* cfg : {"", "CONCURRENT\r\n"}) {
    SCOPED_TRACE(cfg);
    std::filesystem::remove_all("BK");
    MakeIndex("BK", {"C:\\A.TXT"}, cfg);
    for (int k = 1; k <= 2; ++k) {
      const std::string dir = "BK/TARQIndexBackups/" + std::to_string(k);
      std::filesystem::create_directories(dir);
      WriteText(dir + "/TARQ.IXA", "good copy " + std::to_string(k));
    }
    SetIndexByte("BK", 42, 1);
    const auto before = FilesBelow("BK");
    Config().auto_index_backups = 2;
    for (int attempt = 0; attempt < 2; ++attempt) {
      Begin_Export_Call();
      Open_Database_Worker("BK", true);
      EXPECT_NE(Message_Area_Text().find("Index updates incomplete - index is corrupt"), std::string::npos)
          << Message_Area_Text();
      EXPECT_FALSE(Database().database_open);
      EXPECT_TRUE(FilesBelow("BK") == before) << "attempt " << attempt;
    }

    SetIndexByte("BK", 42, 0);
    Begin_Export_Call();
    Config().auto_index_backups = 2;
    Open_Database_Worker("BK", true);
    ASSERT_EQ(Message_Area_Text(), "");
    Close_Database_Worker();
    EXPECT_EQ(testing::ReadText("BK/TARQIndexBackups/2/TARQ.IXA"), "good copy 1");
    EXPECT_EQ(ReadAll("BK/TARQIndexBackups/1/TARQ.IXC"), ReadAll("BK/TARQ.IXC"));
  }
}

}  // namespace
}  // namespace brev::engine
