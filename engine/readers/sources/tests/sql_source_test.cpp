/*
 * Runs the engine's CREATE and UPDATE commands over data sources named in TARQ.SQL and checks what
 * reaches the index. The fixture fills a small database through the access layer, and each test
 * writes its rules file before it gives the commands. A record is then opened by its source and
 * key and read character by character. The last test goes through the errors that UPDATE prints
 * when the rules, the query or the bridge fail.
 */
#include "engine/readers/sources/sql_source.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "ado/ado.h"
#include "engine/readers/frame/document_open.h"
#include "indexing_test_support.h"
#include "module_test_support.h"
#include "testsupport/temp_dir.h"

namespace brev::engine {
namespace {

using testing::Use_Engine_Folder;

class SqlSourceTest : public testing::IndexingFixture {
 protected:
  void SetUp() override {
    IndexingFixture::SetUp();
    // Both sections lead to one database file, so the single connection opened below as LETTERS
    // can make the tables for both sources.
    std::ofstream(program_ / "BREVWIN.INI") << "[SQL LETTERS]\nDatabase=D:\\letters.db\n"
                                            << "[SQL DRAFTS]\nDatabase=D:\\letters.db\n";
    std::ofstream(root_ / "letters.db").flush();  // the access layer opens existing files only
    ado::Connection c;
    c.Open("LETTERS");
    c.Execute("CREATE TABLE letters (id TEXT, changed TEXT, subject TEXT, body TEXT)");
    c.Execute("CREATE TABLE drafts (id TEXT, changed TEXT)");
    // The rows differ in what may trip the listing: a numeric change mark, one that is a word, and
    // a key holding a quote.
    c.Execute("INSERT INTO letters VALUES ('1', '100', 'Harbour dues', 'The harbour dues rose')");
    c.Execute("INSERT INTO letters VALUES ('2', 'Tuesday', 'Lighthouse', 'A lighthouse keeper wrote')");
    c.Execute("INSERT INTO letters VALUES ('O''Brien', '300', 'Quoted key', 'Kelp harvest figures')");
    Use_Engine_Folder(BRIDGE_FOLDER);
  }
  void TearDown() override {
    Unload_SQL_Bridge();
    State().engine_folder.clear();
    IndexingFixture::TearDown();
  }
  void Rules(const std::string& text) { Write("IDX/TARQ.SQL", text); }

  // Declared before program_dir_, which takes its path; members are built in the order of
  // declaration.
  testsupport::TempDir program_;
  testsupport::ScopedEnv program_dir_{"BREVWIN_PROGRAM_DIR", program_.path().string()};
};

// The NONSENSE line fits none of the rule forms and must not stop the sources around it from being
// listed.
constexpr char kLetters[] =
    "* letters and drafts\r\nSOURCE LETTERS\r\nLIST SELECT id, changed FROM letters\r\n"
    "RECORD SELECT subject, body FROM letters WHERE id = ?\r\nNONSENSE line\r\n"
    "SOURCE DRAFTS\r\nLIST SELECT id, changed FROM drafts\r\n";

TEST_F(SqlSourceTest, UpdateListsEveryRecordAndReadsItsText) {
  Rules(kLetters);
  Write("DOCS/A.TXT", "plain words\r\n");
  Command("CREATE");
  const auto lines = Command("UPDATE");
  EXPECT_TRUE(Has(lines, "SQL LETTERS\t 3 files.")) << ::testing::PrintToString(lines);
  EXPECT_TRUE(Has(lines, "SQL DRAFTS\t No files.")) << ::testing::PrintToString(lines);
  OpenForReading();
  std::set<std::string> names;
  for (const auto& [number, name] : Catalogue()) names.insert(name);
  EXPECT_EQ(names, (std::set<std::string>{"D:\\DOCS\\A.TXT", "LETTERS:1", "LETTERS:2", "LETTERS:O'Brien"}))
      << ::testing::PrintToString(names);
  EXPECT_EQ(Postings("KELP").size(), 1u);
  // Both hits come from record 2, one from its subject and one from its body, so both selected
  // columns are indexed.
  EXPECT_EQ(Postings("LIGHTHOUSE").size(), 2u);

  ReaderState r;
  r.format = 45;
  ASSERT_EQ(Open_Document_Reader(r, "LETTERS:O'Brien"), open_result::kOpened);
  std::string text;
  // The limit of 200 characters ends the loop even if the reader never reports its end.
  while (r.current != rc::kEnd && text.size() < 200) {
    text.push_back(static_cast<char>(r.current));
    Read_Reader_Character(r);
  }
  EXPECT_NE(text.find("Kelp harvest figures"), std::string::npos) << text;
  Close_Document_Reader(r);
  r = ReaderState();
  r.format = 45;
  // First a known source with a key it lacks, then a name without any source prefix.
  EXPECT_EQ(Open_Document_Reader(r, "LETTERS:nobody"), open_result::kCannotOpen);
  EXPECT_EQ(Open_Document_Reader(r, "no source"), open_result::kCannotOpen);
}

TEST_F(SqlSourceTest, BridgeErrorsAndAMissingBridgeAreReported) {
  const struct {
    const char* rules;
    bool bridge;
    const char* error;
  } cases[] = {
      {"SOURCE LETTERS\r\nLIST SELECT id FROM no_such_table\r\n", true, "SQL Error: "},
      {"* nothing\r\n", true, "SQL Error: TARQ.SQL names no data source"},
      {kLetters, false, "SQL Error: SQL Driver not loaded"},
  };
  for (const auto& c : cases) {
    // Without this, a bridge loaded by an earlier case could still answer in the last one, which
    // needs it missing.
    Unload_SQL_Bridge();
    Use_Engine_Folder(c.bridge ? BRIDGE_FOLDER : root_.path().string());
    Rules(c.rules);
    Command("CREATE");
    const auto lines = Command("UPDATE");
    EXPECT_TRUE(Has(lines, c.error)) << c.rules << ::testing::PrintToString(lines);
  }
}

}  // namespace
}  // namespace brev::engine
