// The text search window and its hit list on the recording engine: the
// engine session it holds, the query of each mode, the word list filled by
// the engine's records through WM_SETTEXT, the hit list's rows and widths,
// sorting, and the refusals while a find runs.
#include <gtest/gtest.h>

#include <QTest>

#include "forms/colour.h"
#include "forms/message_window.h"
#include "fulltext/hit_state.h"
#include "fulltext_fixture.h"
#include "unreachable_reads.h"

namespace brev::fulltext::testing {
namespace {

// Drives the search window through its own controls against an engine double that records each
// call as a line of text, then checks those lines, the prompts and the grids. The tests set the
// double's inputs first (word records, found documents, messages, a hook run during a find),
// because the window reads them when it opens or when Find is clicked. Tests on the hit list share
// stored attachments that the found file names are matched against. Recorded calls and prompts
// pile up, so a test clears them before the step it wants to judge alone.
const std::string kMissing =
    "ERROR: The current Brevant database does not contain a Tarq database,\r\n"
    "Please use the Indexing module to create an Tarq database.";

using FullText = FullTextOnDouble;

// Widths of columns 2 to 4 in twips, as near as whole pixels keep them.
void ExpectWidths(forms::MSFlexGrid& grid, std::vector<int> twips) {
  // Column 2 is compared with twips[0] and column 4 with twips[2], so a caller must pass at least
  // three widths. The column number is printed when one is off.
  for (int c = 2; c <= 4; ++c) EXPECT_NEAR(grid.ColWidth(c), twips[static_cast<std::size_t>(c - 2)], 14) << c;
}

// Starts at row 1 because row 0 is the heading; a grid with only its heading gives an empty
// vector.
std::vector<std::string> Column(forms::MSFlexGrid& grid, int col) {
  std::vector<std::string> cells;
  for (int r = 1; r < grid.Rows(); ++r) cells.push_back(grid.TextMatrix(r, col));
  return cells;
}

TEST_F(FullText, TheMenuOpensTheWindowOnTheEngineDatabaseAndCloseEndsTheSession) {
  TextSearch& form = OpenSearch();
  EXPECT_EQ(form.Caption(), "Text Search Using Nerreth Tarq");
  ASSERT_EQ(engine_.CallsOf("Init_Instance"), std::vector<std::string>{"Init_Instance " + Windows("TARQ")});
  EXPECT_EQ(engine_.last_window, forms::MessageWindowOf(*form.Callback));
  EXPECT_EQ(engine_.CallsOf("Open_Database"),
            std::vector<std::string>{"Open_Database " + Windows("MISC/TARQ/GENERAL") + "\\ 0"});
  EXPECT_FALSE(form.cmdall[0]->Enabled());
  EXPECT_TRUE(h_.Ui().Prompts().empty());

  h_.Click(form, "cmdall", 2);
  EXPECT_EQ(forms::Forms().FindByName("frmSearch"), nullptr);
  const auto calls = engine_.calls;
  ASSERT_GE(calls.size(), 2u);
  // Only the last two calls are compared, since their order is the point: the database is closed
  // while its instance is still open. The size check above keeps end() - 2 inside the vector.
  EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
            (std::vector<std::string>{"Close_Database", "Close_Instance"}));
}

TEST_F(FullText, EachModeSendsItsQuery) {
  // C00 asks for synonyms (offset 870) but not for conflation (869).
  core::ClearRecordBuffer(kConf);
  core::SetField(core::CONF_key, std::string("C00"));
  // The record is read before two of its fields are changed, so the rewrite keeps the other fields
  // as they were stored. The assertion stops the test rather than let it rewrite a record that was
  // not read.
  core::db_io_read(kConf, 0, 1);
  ASSERT_EQ(core::db_io_erc, 0);
  core::SetField(core::CONF_conflation, std::string("N"));
  core::SetField(core::CONF_synonyms, std::string("Y"));
  core::db_io_rewrite(kConf);

  struct Case {
    std::string line1, line2;
    // An op of -1 goes with an empty second line; no option is clicked then.
    int op;
    std::string caption, call;
    bool line2_enabled;
  } cases[] = {
      {"zebra", "", -1, " - Normal Search", "Perform_Find zebra 1", true},
      {"zebra", "lion", 1, " - Extended Search", "Perform_Find zebra OR lion 1", true},
      {"zebra", "lion", 3, " - Extended Search", "Perform_Find zebra XOR lion 1", true},
      {"big cats", "", -1, " - Plain English Search", "Perform_English_Find big cats", false},
      {"*", "", -1, " - Normal Search", "Perform_Find * 1", true},
  };
  for (const Case& c : cases) {
    TextSearch& form = OpenSearch();
    h_.Type(form, "txtSearch", c.line1, 0);
    EXPECT_TRUE(form.cmdall[0]->Enabled()) << c.line1;
    EXPECT_EQ(form.cmdall[2]->Caption(), "&Cancel");
    if (!c.line2.empty()) h_.Type(form, "txtSearch", c.line2, 1);
    EXPECT_EQ(form.Caption(), "Text Search Using Nerreth Tarq" + c.caption) << c.line1;
    if (!c.line2.empty()) h_.Click(form, "optSearch", c.op);
    EXPECT_EQ(form.txtSearch[1]->Enabled(), c.line2_enabled) << c.line1;
    engine_.calls.clear();
    h_.Click(form, "cmdall", 0);
    // CallsOf looks calls up by name, so the name has to be picked from the expected line: "big
    // cats" goes out as Perform_English_Find, a single word or "*" as Perform_Find.
    const std::string find = c.call.starts_with("Perform_English") ? "Perform_English_Find" : "Perform_Find";
    EXPECT_EQ(engine_.CallsOf(find), std::vector<std::string>{c.call});
    EXPECT_EQ(engine_.CallsOf("Tarq_Multiplex"), std::vector<std::string>{"Tarq_Multiplex 4 12 0"});
    // Closes the window so that the next case starts with empty lines and no option left from this
    // one.
    form.Unload();
  }
  TextSearch& form = OpenSearch();
  h_.Type(form, "txtSearch", "big cats", 0);
  h_.Focus(form, "cmdall", 0);
  EXPECT_FALSE(form.txtSearch[1]->Enabled()) << "leaving line 1 with two words keeps line 2 off";
}

TEST_F(FullText, TheEngineRecordsFillTheWordList) {
  TextSearch& form = OpenSearch();
  // The first two blanks end the term, whose last character (the
  // separator) goes; a common word or a count of five digits has no row.
  engine_.host_records = {"Hzebra\t     2", "Hthe\tCommon", "Hlion\t 12345", "Bbusy", "Hnotab  3",
                          "Hgnu\t  None", "HFinal Result:\t     2"};
  Find(form, "zebra");
  auto& words = *form.lstDisplay;
  // Traced: "Hnotab  3" loses its leading H, the two blanks end the term at "notab", and dropping
  // the last character leaves "nota" with count 3. In "Hzebra" the dropped character is the tab.
  // "Hlion" has a single blank before 12345, so no term ends there. The empty row comes just
  // before the final result.
  EXPECT_EQ(Column(words, 0), (std::vector<std::string>{"zebra", "nota", "gnu", "", "Final Result:"}));
  EXPECT_EQ(Column(words, 1), (std::vector<std::string>{"2", "3", "None", "", "2"}));
  const int width = words.ColWidth(0);
  EXPECT_NEAR(width, 1597, 15);

  engine_.host_records.clear();
  for (int i = 1; i <= 12; ++i) engine_.host_records.push_back("Hword" + std::to_string(i) + "\t     1");
  h_.Click(form, "cmdall", 0);
  // Twelve words and the heading; the five rows of the search before are gone.
  EXPECT_EQ(words.Rows(), 13);
  EXPECT_NEAR(words.ColWidth(0), width - 250, 15) << "narrowed once, at the eleventh row";
  EXPECT_NEAR(words.ColWidth(1), 750, 15);

  // A word wider than the column widens it to show the word whole.
  const std::string long_word = "INTERDEPARTMENTALLY";
  engine_.host_records = {"H" + long_word + "\t     4"};
  h_.Click(form, "cmdall", 0);
  EXPECT_EQ(Column(words, 0), std::vector<std::string>{long_word});
  EXPECT_GT(words.ColWidth(0), form.TextWidth(long_word)) << "the word is not cut";
}

TEST_F(FullText, MissingFoldersOrAFailedStartCloseTheWindowWhenActivated) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::vector<std::string> prompts;
    bool instance_closed;
  } cases[] = {
      {"failed start", [&] { engine_.messages["Init_Instance"] = "No engine settings"; },
       {"Tarq: No engine settings, in procedure main.main", kMissing}, false},
      {"no engine database folder", [&] { fs::remove_all(dir_.path() / "MISC"); }, {kMissing}, true},
      {"no engine folder", [&] { fs::remove_all(dir_.path() / "TARQ"); }, {kMissing}, false},
  };
  for (const Case& c : cases) {
    // Runs inside the loop because the effects carry over: MISC stays removed in the third case.
    // The case without TARQ has to come last, as no instance is started then and the second case
    // expects one to be closed.
    c.arrange();
    engine_.calls.clear();
    h_.Ui().ClearRecords();
    h_.Click(*main_, "doctarq");  // shown, and so activated
    h_.Process();
    EXPECT_EQ(h_.Ui().Prompts(), c.prompts) << c.what;
    EXPECT_EQ(forms::Forms().FindByName("frmSearch"), nullptr) << c.what;
    // An instance is closed only where one was started: the second case gets that far before the
    // database folder is found missing.
    EXPECT_EQ(engine_.CallsOf("Close_Instance").size(), c.instance_closed ? 1u : 0u) << c.what;
    EXPECT_EQ(TarqInstanceOpen, 0);
  }
}

TEST_F(FullText, NoUnloadAndNoSecondFindWhileTheFindRuns) {
  TextSearch& form = OpenSearch();
  // Starts as false, so the test also fails if the hook never runs.
  bool refused = false;
  engine_.during_find = [&] {
    refused = !form.Unload();
    // Raised directly on the control while the engine is still inside Perform_Find; the single
    // call counted below shows that it started no other find.
    form.lstHitList->DblClick.Raise();
  };
  Find(form, "zebra");
  EXPECT_TRUE(refused);
  EXPECT_EQ(engine_.CallsOf("Perform_Find").size(), 1u);
  EXPECT_TRUE(form.Unload()) << "after the find the window closes";
}

class HitList : public FullText {
 protected:
  // Restricted security makes the access check count. Only the first two attachments are expected
  // in the list: the others are one stored with 999, a component with no attachment record and an
  // attachment whose document is not there.
  HitList() {
    core::SecurityUnrestricted = false;
    Attachment(1, 1, 3, "00000001\\00000002.TXT", "\\\\SERVER\\SHARE\\report.txt");
    Attachment(2, 1, 1, "00000002\\00000001.TXT", "C:\\letters\\letter.txt");
    Attachment(4, 2, 1, "00000004\\00000007.TXT", "C:\\secret.txt", 999);
    Component(5, 1, 1, "00000005\\00000005.TXT", "C:\\no-atts.txt");
    Attachment(999999, 1, 1, "00999999\\00000006.TXT", "C:\\no-docs.txt");
  }
  // Replaces the found documents, numbered from 1 in the order given. The word counts rise from
  // 100, so a row's count tells which document it came from: 104 is the fifth.
  void Found(const std::vector<std::string>& names) {
    engine_.documents.clear();
    int32_t words = 100;
    for (const std::string& name : names) {
      DoubleDocument document;
      document.file_name = name;
      document.words = words++;
      document.hits = 7;
      engine_.documents.push_back(document);
    }
  }
  std::string Temp(const std::string& name) const { return Windows("TMP") + "\\" + name; }
};

TEST_F(HitList, ListsTheAttachmentsTheUserMaySeeWithoutGaps) {
  Found({Temp("00000002.TXT"), Temp("00000099.TXT"), Temp("X00000002.TXT"), Temp("00000007.TXT"),
         Temp("00000001.TXT"), "", Temp("00000005.TXT"), Temp("00000006.TXT"), Temp("00000002.TXT")});
  TextSearch& form = OpenSearch();
  Find(form, "zebra");
  auto& list = *form.lstHitList;
  EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"D000001", "D000002", "D000001"}));
  EXPECT_EQ(Column(list, 1), (std::vector<std::string>{"\\\\SERVER\\SHARE\\report.txt", "C:\\letters\\letter.txt",
                                                       "\\\\SERVER\\SHARE\\report.txt"}));
  EXPECT_EQ(Column(list, 2), (std::vector<std::string>{"3", "1", "3"}));
  // Documents 1, 5 and 9 of the nine survive, hence 100, 104 and 108. The ninth repeats the first
  // file and still gets its own row.
  EXPECT_EQ(Column(list, 3), (std::vector<std::string>{"100", "104", "108"}));
  EXPECT_EQ(Column(list, 4), (std::vector<std::string>{"7", "7", "7"}));
  std::vector<std::string> shadow;
  for (int i = 0; i < form.lstShadow->ListCount(); ++i) shadow.push_back(form.lstShadow->List(i));
  // Holds the found document's number for each row. Skipped documents make row and number differ,
  // so row 2 must be looked up here to reach document 5.
  EXPECT_EQ(shadow, (std::vector<std::string>{"1", "5", "9"}));
  EXPECT_EQ(HitFileName(5), "00000002\\00000001.TXT");
  ExpectWidths(list, {600, 900, 532});
  EXPECT_TRUE(form.cmdall[5]->Enabled());

  // View Attach on row 2 opens found document 5, the row's own.
  list.SetRow(2);
  h_.Click(form, "cmdall", 5);
  EXPECT_EQ(SelectedHitDocument, 5);
  EXPECT_NE(forms::Forms().FindByName("frmDisplay"), nullptr);
  EXPECT_FALSE(form.Enabled()) << "the search window waits for the display";
}

TEST_F(HitList, WidthsForTwelveAndTheMessagesOfAnEmptyList) {
  Found(std::vector<std::string>(12, Temp("00000099.TXT")));
  TextSearch& form = OpenSearch();
  h_.Click(form, "cmdall", 5);
  Find(form, "zebra");
  auto& list = *form.lstHitList;
  // Twelve documents are found but none is listed, and the columns are still narrower than for the
  // nine found in the test above (500 against 600 in column 2): the width does not follow the rows
  // shown.
  ExpectWidths(list, {500, 800, 500});
  EXPECT_EQ(list.Rows(), 1);
  EXPECT_FALSE(form.cmdall[5]->Enabled());
  h_.Ui().ClearRecords();
  // Enabled by hand so that the click reaches the handler, which must refuse an empty list by
  // itself.
  form.cmdall[3]->SetEnabled(true);
  h_.Click(form, "cmdall", 3);
  EXPECT_EQ(h_.Ui().Prompts(), std::vector<std::string>{"Run a search first"});
}

TEST_F(HitList, SortingReloadsOnlyForANewKey) {
  Found({Temp("00000002.TXT"), Temp("00000001.TXT")});
  TextSearch& form = OpenSearch();
  Find(form, "zebra");
  EXPECT_EQ(engine_.CallsOf("Sort_Documents"), std::vector<std::string>{"Sort_Documents 0"});
  engine_.calls.clear();
  h_.Click(form, "optSort", 2);
  EXPECT_EQ(engine_.CallsOf("Sort_Documents"), std::vector<std::string>{"Sort_Documents 2"});
  // Two documents, so two reads: the new order is fetched from the engine again.
  EXPECT_EQ(engine_.CallsOf("Get_Document_Record").size(), 2u);
  EXPECT_EQ(form.lstShadow->ListCount(), 2) << "one entry per row after the reload";
  engine_.calls.clear();
  // "None" is short: the user clicks on its caption, left in the option.
  for (int click = 0; click < 2; ++click) {
    QWidget* none = form.optSort[1]->Widget();
    QTest::mouseClick(none, Qt::LeftButton, Qt::KeyboardModifiers(), QPoint(8, none->height() / 2));
    h_.Process();
  }
  // Two clicks give one call: the second finds the key already chosen and sends nothing.
  EXPECT_EQ(engine_.CallsOf("Sort_Documents"), std::vector<std::string>{"Sort_Documents 1"});
}

// Hits whose records cannot be read (the server stopped while the list
// loads, a lock held past the lock wait): the failure is told, and neither
// list is left looking read: the hit list is empty and the word list says
// the search did not complete instead of its final count. A find that
// failed says the same.
TEST_F(HitList, ListsThatCouldNotBeReadSayTheSearchDidNotComplete) {
  Found({Temp("00000002.TXT"), Temp("00000001.TXT")});
  // The final count is among the records, so a word list that kept it after a failed read would be
  // caught below.
  engine_.host_records = {"Hzebra\t     2", "HFinal Result:\t     2"};
  TextSearch& form = OpenSearch();
  h_.Type(form, "txtSearch", "zebra", 0);
  const std::vector<std::string> incomplete{"Search did not complete"};
  struct Case {
    const char* what;
    RecordFile unreachable;
    std::string told;
  } cases[] = {
      {"the hits' attachments", kAtts, "Error #94 while reading ATTS rec."},
      {"the configuration the find reads first", kConf, "Error reading CONF. record. Erc = 94"},
  };
  for (const Case& c : cases) {
    h_.Ui().ClearRecords();
    {
      // Reads of this file fail only while the object lives; the inner block ends that before the
      // checks and the next case.
      const core::testkit::UnreachableReads unreachable(c.unreachable);
      h_.Click(form, "cmdall", 0);
    }
    const std::vector<std::string> prompts = h_.Ui().Prompts();
    // One failure is told once. The assertion also guards prompts[0] below.
    ASSERT_EQ(prompts.size(), 1u) << c.what << ": " << ::testing::PrintToString(prompts);
    EXPECT_NE(prompts[0].find(c.told), std::string::npos) << c.what << ": " << prompts[0];
    EXPECT_EQ(form.lstHitList->Rows(), 1) << c.what;
    EXPECT_EQ(form.lstShadow->ListCount(), 0) << c.what;
    EXPECT_FALSE(form.cmdall[5]->Enabled()) << c.what;
    EXPECT_EQ(Column(*form.lstDisplay, 0), incomplete) << c.what;
  }
  // Read again, the search lists its hits under its counts.
  h_.Ui().ClearRecords();
  h_.Click(form, "cmdall", 0);
  EXPECT_EQ(form.lstHitList->Rows(), 3);
  EXPECT_EQ(Column(*form.lstDisplay, 0), (std::vector<std::string>{"zebra", "", "Final Result:"}));
}

TEST_F(HitList, TheLastFolderAndNameNameTheComponentElsewhereAndTwoThousandRowsAreShown) {
  core::RelationalBackEnd = 0;
  fs::create_directories(paths::ToPosix(core::ComponentStoreDir + "TARQ"));
  // One more than the limit, each with the same path outside the temporary folder; its last two
  // parts, 00000001\00000002.TXT, are the name the first attachment is stored under.
  Found(std::vector<std::string>(2001, "C:\\IMAGES\\00000001\\00000002.TXT"));
  TextSearch& form = OpenSearch();
  Find(form, "zebra");
  // The heading and 2000 rows; the 2001st document is left out.
  EXPECT_EQ(form.lstHitList->Rows(), 2001);
  EXPECT_EQ(h_.Ui().Prompts(), std::vector<std::string>{"Only the first 2000 entries will be displayed."});
  EXPECT_EQ(engine_.CallsOf("Get_Document_Record").size(), 2000u) << "the loading stops at the 2000th row";
}

}  // namespace
}  // namespace brev::fulltext::testing
