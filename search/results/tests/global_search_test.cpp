// The global search over the sample databases: the form, one word search
// run per chosen database and kind on the real index library and record
// layer, the window of estimates and the list it opens.
#include <algorithm>

#include "app/available_forms.h"
#include "app/keyword_search.h"
#include "app/search_menu.h"
#include "app_fixture.h"
#include "sample_records.h"
#include "brantel32/brantel32.h"
#include "core/configuration.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/global_listing.h"
#include "core/index_query.h"
#include "core/rights.h"
#include "core/session_databases.h"
#include "forms/button_controls.h"
#include "forms/forms_collection.h"
#include "forms/list_controls.h"
#include "forms/text_controls.h"
#include "forms/view_controls.h"
#include "results/global_search.h"
#include "results/result_list_form.h"
#include "global_search_fixture.h"
#include "word_index_db.h"

namespace brev::results {
namespace {


class GlobalSearchTest : public testing::GlobalSearchFixture {};

TEST_F(GlobalSearchTest, FormListsTheDatabasesTargetsAndSortFields) {
  GlobalSearchForm& form = Open();
  // The counts are asserted before any entry is read, and the prompts are printed on failure
  // because a start that went wrong may have explained itself there.
  ASSERT_EQ(form.DbList->ListCount(), static_cast<int>(core::DatabaseList.size()))
      << core::DatabaseCount << ::testing::PrintToString(h_.Ui().Prompts());
  const core::DatabaseRow& first = core::DatabaseList.front();
  EXPECT_EQ(form.DbList->List(0), first.Name + "\t" + first.Description);
  EXPECT_EQ(form.OptSearch[1]->Caption(), "Search Document " + core::DocumentCaptions[5]);
  EXPECT_EQ(form.OptSearch[2]->Caption(), "Search Document " + core::DocumentCaptions[7]);
  EXPECT_EQ(form.FileSortCombo->ListCount(), 8);
  EXPECT_EQ(form.DocSortCombo->ListCount(), 10);
  EXPECT_EQ(form.BoxSortCombo->ListCount(), 8);
  // Positions in the combo and in the captions differ: entry 2 shows caption 3. The tests that
  // sort folders by title choose entry 2.
  EXPECT_EQ(form.FileSortCombo->List(2), core::FileCaptions[3]);
  EXPECT_EQ(form.DocSortCombo->List(9), core::DocumentCaptions[26]);
  EXPECT_EQ(form.BoxSortCombo->ListIndex(), 0);
  // The flag is -1 while the form is open and goes back to 0 when it closes.
  EXPECT_EQ(core::GlobalSearchOpen, -1);

  // All Databases and the list never answer each other.
  form.chkAll->SetValue(1);
  EXPECT_EQ(form.DbList->SelCount(), form.DbList->ListCount());
  // One line is taken out of a full selection and the list's Click is raised by the test. That
  // must clear the check box without the cleared box deselecting the remaining lines in turn.
  form.DbList->SetSelected(0, false);
  form.DbList->Click.Raise();
  EXPECT_EQ(form.chkAll->Value(), 0);
  EXPECT_EQ(form.DbList->SelCount(), form.DbList->ListCount() - 1) << "the other lines stay selected";
}

TEST_F(GlobalSearchTest, OkChecksItsEntriesInOrder) {
  GlobalSearchForm& form = Open();
  struct Case {
    const char* words;
    bool database, target;
    const char* message;
  };
  // Each case lacks exactly one entry, so the message tells which check stopped the search. Two
  // blanks count as no words.
  for (const Case& c : {Case{"zebra", false, true, "No database selected to search for"},
                        Case{"  ", true, true, "No words to search for"},
                        Case{"zebra", true, false, "No Search Target selected"}}) {
    // The same form serves all three cases, so the prompts are cleared and each of the entries is
    // set again every time.
    h_.Ui().ClearRecords();
    form.Text1->SetText(c.words);
    form.DbList->SetSelected(0, c.database);
    form.OptSearch[0]->SetValue(c.target ? 1 : 0);
    form.OK_Click();
    EXPECT_EQ(h_.Ui().Prompts(), std::vector<std::string>{c.message});
    EXPECT_EQ(Results(), nullptr);
  }
}

TEST_F(GlobalSearchTest, EstimatesPerDatabaseAndKindAndBoxesOnceInTheStandardDatabase) {
  GlobalSearchForm& form = Open();
  // The first set left blank: the second is searched as the first.
  form.Text1->SetText(" ");
  // Both databases are chosen along with the box target, yet the boxes must appear on one line,
  // because they are searched in the standard database.
  Run(form, " ", {"GENERAL", "ARCHIVE"}, {1, 2, 3, 4}, "zebra");
  ASSERT_NE(Results(), nullptr) << ::testing::PrintToString(h_.Ui().Prompts());
  // The second set has moved into the place of the first, which was blank.
  EXPECT_EQ(app::GlobalWords1, "zebra");
  std::vector<std::string> expected;
  // The expected lines follow the order of the database list instead of a fixed one. A kind
  // without hits keeps its line, as ARCHIVE's documents with 0 show.
  for (const core::DatabaseRow& row : core::DatabaseList) {
    if (core::SameText(row.Name, "STANDARD")) expected.push_back(row.Name + "\tBoxes\t2\t");
    if (core::SameText(row.Name, "GENERAL"))
      for (const char* line : {"\tFile Folders\t3\t", "\tDocuments\t3\t"}) expected.push_back(row.Name + line);
    if (core::SameText(row.Name, "ARCHIVE"))
      for (const char* line : {"\tFile Folders\t1\t", "\tDocuments\t0\t"}) expected.push_back(row.Name + line);
  }
  // When the user's list lacks STANDARD, the boxes come as an extra line at the end.
  if (std::none_of(core::DatabaseList.begin(), core::DatabaseList.end(),
                   [](const core::DatabaseRow& row) { return core::SameText(row.Name, "STANDARD"); }))
    expected.push_back("STANDARD\tBoxes\t2\t");
  EXPECT_EQ(ResultLines(), expected);
  // These are the choices of a form left untouched: ascending, and no sort field.
  EXPECT_EQ(Results()->FindControl("FileAscending")->Text(), "-1");
  EXPECT_EQ(Results()->FindControl("DocSortField")->Text(), "0");
}

TEST_F(GlobalSearchTest, AFailingDatabaseEndsTheRunWithoutResults) {
  GlobalSearchForm& form = Open();
  // The directory is broken after the form has opened, so the failure comes from the search and
  // not from filling the list.
  core::DatabaseList[static_cast<size_t>(Line("ARCHIVE"))].DataDir = "data\\missing";
  Run(form, "zebra", {"GENERAL", "ARCHIVE"}, {1, 4});
  EXPECT_EQ(Results(), nullptr);
  EXPECT_FALSE(h_.Ui().Prompts().empty()) << "the search's own messages";
  // Columns count from 1 and Line counts from 0, hence the added one. A nonzero StandardBoxColumn
  // is the column used when STANDARD is not in the list. A box search that had run would have left
  // 2 here.
  EXPECT_EQ(GlobalEstimates.At(3, StandardBoxColumn() != 0 ? StandardBoxColumn() : Line("STANDARD") + 1), 0)
      << "the box search after it never ran";
}

TEST_F(GlobalSearchTest, AnEmptyRunDisablesListAndZeroLinesListNothing) {
  GlobalSearchForm& form = Open();
  // The word matches nothing in ARCHIVE, but the chosen database and kind still give a line, with
  // an estimate of 0.
  Run(form, "narwhal", {"ARCHIVE"}, {1});
  ASSERT_NE(Results(), nullptr);
  ASSERT_EQ(ResultLines().size(), 1u);
  EXPECT_TRUE(ResultLines()[0].ends_with("\tFile Folders\t0\t"));
  h_.Ui().ClearRecords();
  Results()->ListBtn_Click();
  EXPECT_EQ(h_.Ui().Prompts(), std::vector<std::string>{"No records in the list"});
  EXPECT_EQ(forms::Forms().FindByName("sdl0"), nullptr);

  // A run that leaves no line at all (no database and no target chosen when
  // the window loads): nothing to list or print.
  for (core::DatabaseRow& row : core::DatabaseList) row.Selected = 0;
  for (int16_t& target : app::GlobalTargets) target = 0;
  Results()->Unload();
  app::NewForm("GlbSrchResults").Show();
  ASSERT_NE(Results(), nullptr);
  EXPECT_TRUE(ResultLines().empty());
  for (const char* button : {"ListBtn", "PrintBtn", "PrintAll"})
    EXPECT_FALSE(Results()->FindControl(button)->Enabled()) << button;
}

TEST_F(GlobalSearchTest, ListOpensTheLinesListOnItsDatabaseAndClosingGoesBackToTheSession) {
  GlobalSearchForm& form = Open();
  // Entry 2 and descending must arrive in the opened list as SortField 2 and Ascending 0, which is
  // checked below.
  form.FileSortCombo->SetListIndex(2);
  form.FileDescending->SetValue(true);
  Run(form, "zebra", {"GENERAL", "ARCHIVE"}, {1});
  GlbSrchResults* results = Results();
  ASSERT_NE(results, nullptr);
  const std::vector<std::string> lines = ResultLines();
  // The line is looked up by name because its position depends on the order of the database list.
  const auto archive = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.starts_with(core::DatabaseList[static_cast<size_t>(Line("ARCHIVE"))].Name);
  });
  ASSERT_NE(archive, lines.end());
  results->List1->SetListIndex(static_cast<int>(archive - lines.begin()));
  // The list is looked at as List leaves it, before its first fill: the
  // index library's re-check is not in the copy linked into this test.
  results->List1->DblClick.Raise();
  auto* list = dynamic_cast<ResultListForm*>(forms::Forms().FindByName("sdl0"));
  ASSERT_NE(list, nullptr) << ::testing::PrintToString(h_.Ui().Prompts());
  EXPECT_EQ(list->Caption(), "File keywords search results");
  EXPECT_EQ(list->FindControl("parent")->Text(), "G");
  EXPECT_EQ(list->FindControl("SortField")->Text(), "2");
  EXPECT_EQ(list->FindControl("Ascending")->Text(), "0");
  EXPECT_EQ(list->FindControl("disposition")->Text(), "*ALL");
  EXPECT_TRUE(core::SameText(core::ListDbName, "ARCHIVE"));
  EXPECT_TRUE(core::SameText(core::ListDbPrefix, "ARC"));
  // ARCHIVE has one matching folder, against three in GENERAL, so the value shows which line was
  // opened.
  EXPECT_EQ(core::LastGlobalEstimate, 1);
  EXPECT_TRUE(results->Enabled());

  // Closed: the session's own index answers a keyword search again.
  form.cancel->Click.Raise();
  h_.Process();
  EXPECT_EQ(core::GlobalSearchOpen, 0);
  EXPECT_EQ(Results(), nullptr);
  EXPECT_EQ(forms::Forms().FindByName("sdl0"), nullptr);
  std::string directory, prefix;
  // The main connection must be back on the session's own database, whose prefix is GEN, after the
  // list had worked on ARC.
  core::db_io_getDirectory(core::MainConnection, directory, prefix);
  EXPECT_TRUE(core::SameText(prefix, "GEN"));
  core::db_io_index_start(1000000);
  // index_search takes a writable character pointer, so the word is held in a string of its own
  // and not passed as a literal.
  std::string words = "zebra";
  ASSERT_EQ(index_search(words.data(), 0, 0), 0);
  int32_t estimate = 0;
  index_estimate(&estimate);
  // ARCHIVE would answer 1, so 3 proves that the session's index is the one being asked.
  EXPECT_EQ(estimate, 3) << "the general database's folders, not the archive's one";
}

}  // namespace
}  // namespace brev::results

namespace brev::results {
namespace {

// A zebra folder in GENERAL under the confidential code, which the records
// officer's grants there leave out.
void AddConfidentialFolder() {
  // The fixture calls this before the program starts, so the connection and the record layer are
  // closed again at the end to leave the start unaffected.
  int16_t connection = -1;
  core::db_io_connect(1, connection);
  app::testing::FillDatabase(connection, "data\\general", "GEN", [] {
    app::testing::AddRecord(kFile, {{core::FILE_no, std::string("ZZ-8")},
                                    {core::FILE_part_no, std::string("0001")},
                                    {core::FILE_internal_no, int32_t{900008}},
                                    {core::FILE_title1, std::string("zebra confidential")},
                                    {core::FILE_sec, int32_t{3}}});
  });
  core::db_io_disconnect(1, connection);
  core::db_io_appTerminate();
}

// The records officer holds GENERAL and ARCHIVE but not the standard database.
class GlobalSearchAsOfficer : public testing::GlobalSearchFixture {
 protected:
  GlobalSearchAsOfficer() : GlobalSearchFixture(AddConfidentialFolder, "OFFICER") {}
};

TEST_F(GlobalSearchAsOfficer, ListWalksTheLinesDatabaseByTheGrantsHeldThere) {
  GlobalSearchForm& form = Open();
  // GENERAL is chosen with folders and boxes. The boxes lie in a database this user does not hold.
  Run(form, "zebra", {"GENERAL"}, {1, 4});
  ASSERT_NE(Results(), nullptr) << ::testing::PrintToString(h_.Ui().Prompts());
  const std::string general = core::DatabaseList[static_cast<size_t>(Line("GENERAL"))].Name;
  // The estimate is 4 because the index also counts the confidential folder ZZ-8; what the user
  // may see is decided when the list is filled.
  EXPECT_EQ(ResultLines(), (std::vector<std::string>{general + "\tFile Folders\t4\t", "STANDARD\tBoxes\t2\t"}));
  // STANDARD is missing from the officer's list, so its boxes take the column right after the last
  // listed database.
  EXPECT_EQ(StandardBoxColumn(), GlobalListCount + 1);

  // The folders of GENERAL as its grants show them: the confidential one left out.
  Results()->List1->SetListIndex(0);
  Results()->List1->DblClick.Raise();
  // Pending events are processed so that the list has filled before its rows are read.
  h_.Process();
  auto* folders = dynamic_cast<ResultListForm*>(forms::Forms().FindByName("sdl0"));
  ASSERT_NE(folders, nullptr) << ::testing::PrintToString(h_.Ui().Prompts());
  auto& view = static_cast<forms::ListView&>(h_.Find(*folders, "Table1"));
  std::vector<std::string> listed;
  // Rows count from 1, so the loop includes ItemCount itself.
  for (int row = 1; row <= view.ItemCount(); ++row) listed.push_back(view.ItemText(row));
  EXPECT_EQ(listed, (std::vector<std::string>{"ZZ-1", "ZZ-2", "ZZ-3"}));

  // The extra line: the standard database's boxes, listed from "DATA"/"STD".
  Results()->List1->SetListIndex(1);
  // The button is used here and the double click above, so both ways of opening a line are
  // covered.
  Results()->ListBtn_Click();
  h_.Process();
  auto* boxes = dynamic_cast<ResultListForm*>(forms::Forms().FindByName("BCL0"));
  ASSERT_NE(boxes, nullptr) << ::testing::PrintToString(h_.Ui().Prompts());
  EXPECT_EQ(core::ListDbDir, "DATA");
  EXPECT_EQ(core::ListDbPrefix, "STD");
  EXPECT_EQ(core::ListDbName, "STANDARD");
  EXPECT_EQ(static_cast<forms::ListView&>(h_.Find(*boxes, "Table1")).ItemCount(), 2);

  // Closing the form closes what the box search opened in the standard database.
  form.cancel->Click.Raise();
  h_.Process();
  // The standard database was opened for the box search beside the officer's own, so zero shows
  // that its files were closed with the form.
  EXPECT_EQ(core::ExtraStandardFilesOpen, 0);
  EXPECT_EQ(core::GlobalSearchOpen, 0);
}

}  // namespace
}  // namespace brev::results
