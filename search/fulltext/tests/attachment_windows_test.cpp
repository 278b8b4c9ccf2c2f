// The attachment search by file name through its two windows, on a copy of
// the sample installation whose records the SQL data source reads: the
// criteria window's rules, the search and its messages, the results' pages
// and single-row steps, and the details and version windows it opens
// (stand-ins here).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ado/ado.h"
#include "app/child_forms.h"
#include "attachments/current_attachment.h"
#include "attachments/version_control.h"
#include "core/dates.h"
#include "core/dictionary_fields.h"
#include "core/pick_values.h"
#include "core/sql_literals.h"
#include "core/texts.h"
#include "fulltext/attachment_results_window.h"
#include "fulltext/attachment_search_window.h"
#include "fulltext_fixture.h"
#include "core/record_category.h"

namespace brev::fulltext::testing {
namespace {

// A window another part of the program builds: the details, version and
// category windows.
class StandIn : public forms::Form {
 public:
  // The name is handed in, so this one class can take the place of several windows.
  explicit StandIn(const std::string& name) : Form(name) { Move(0, 0, 4000, 3000); }
};

// A document of the sample that the tests hang their attachments on: the number links the records,
// the registration is what the results and captions show.
struct SampleDocument {
  int32_t internal_no;
  std::string registration;
};

class AttachmentWindows : public FullTextFixture {
 protected:
  // Prepares the version file and collects the documents before a window is opened, so that the
  // tests can add attachments to known documents.
  AttachmentWindows() {
    UseSqlDataSource();
    core::db_io_open(kVers, "");
    // Creates the version file just when the copy has none; an existing file keeps its records.
    if (core::db_io_erc == IO_NO_FILE) core::db_io_create(kVers, "");
    ado::Connection connection;
    connection.Open(core::BuildConnectionString());
    ado::Recordset records;
    // Documents without a registration are left out. The sort makes documents_[0] come before
    // documents_[1] in the results too, and the tests of row order rely on that.
    records.Open("SELECT doc_internal_no, doc_registration FROM gen_doc WHERE doc_registration <> '' ORDER BY doc_registration", connection);
    for (; !records.Eof(); records.MoveNext())
      documents_.push_back({std::stoi(*records.Field(0)), core::Trim(records.Field(1).value_or(""))});
  }
  ~AttachmentWindows() override {
    for (const char* name : {"frmAttSearch", "frmAttName", "frmAttachment", "frmVer", "kwl0"}) app::UnregisterForm(name);
  }

  // An attachment whose latest version (of `versions`) has the file name.
  static void AddAttachment(int32_t document, int16_t number, const std::string& description,
                            const std::string& file_name, int16_t versions = 1, core::FieldValue created = {}) {
    // The record buffer is shared between calls, so a field not set below would otherwise keep the
    // value of the previous attachment.
    core::ClearRecordBuffer(kAtts);
    core::SetField(core::ATTS_docintno, document);
    core::SetField(core::ATTS_no, number);
    core::SetField(core::ATTS_description, description);
    core::SetField(core::ATTS_num_versions, versions);
    // The category follows from the number, so attachment 2 is expected to show "CAT 2".
    core::SetField(core::ATTS_record_category, std::string("CAT ") + std::to_string(number));
    // Without a date the field stays as cleared, and the attachment has no creation date.
    if (!std::holds_alternative<std::monostate>(created)) core::SetField(core::ATTS_date_created, created);
    core::db_io_add(kAtts);
    // A failed ASSERT leaves just this helper; the test that called it goes on.
    ASSERT_EQ(core::db_io_erc, 0);
    for (int16_t v = 1; v <= versions; ++v) {
      core::ClearRecordBuffer(kVers);
      core::SetField(core::VERS_docintno, document);
      core::SetField(core::VERS_att_no, number);
      core::SetField(core::VERS_no, v);
      // Older versions get a name that patterns such as "*.odt" match as well. With three versions
      // of "minutes.odt", a search that looked at old ones would list two more rows.
      core::SetField(core::VERS_filename, v == versions ? file_name : "OLD-" + file_name);
      core::db_io_add(kVers);
      ASSERT_EQ(core::db_io_erc, 0);
    }
  }

  // Goes through the menu entry as a user would. It throws because a gtest ASSERT needs a function
  // returning void, and this one returns a reference.
  AttachmentSearch& OpenCriteria() {
    h_.Click(*main_, "attname");
    auto* form = dynamic_cast<AttachmentSearch*>(app::LoadedForm("frmAttSearch"));
    if (form == nullptr) throw std::runtime_error("no criteria window");
    return *form;
  }
  // Search with the pattern; the results window, or nullptr when it closed.
  AttachmentResults* Search(AttachmentSearch& form, const std::string& pattern) {
    // Prompts of earlier steps are dropped, so what the tests read afterwards comes from this
    // search.
    h_.Ui().ClearRecords();
    form.txtSearch->SetText(pattern);
    h_.Click(form, "cmdSearch");
    auto* results = dynamic_cast<AttachmentResults*>(app::LoadedForm("frmAttName"));
    // A window can still be found by its name after it has closed, so being loaded is checked as
    // well.
    return results != nullptr && results->IsLoaded() ? results : nullptr;
  }
  // Items count from 1 but the returned cells from 0: cell 0 is the item's own text, cell 4 the
  // description, cell 5 the file name and cell 6 the number of versions.
  std::vector<std::string> Row(AttachmentResults& results, int item) {
    std::vector<std::string> cells{results.lsvTable->ItemText(item)};
    for (int c = 1; c < 8; ++c) cells.push_back(results.lsvTable->SubItem(item, c));
    return cells;
  }
  // Writes the date as the date boxes expect it, so the tests do not depend on one order of day
  // and month.
  std::string DateText(int year, int month, int day) {
    return core::DateToMaskText(core::FieldValue(core::Date{year, month, day}));
  }

  std::vector<SampleDocument> documents_;
};

TEST_F(AttachmentWindows, TheMenuOpensTheCriteriaWindowAndTheSearchTextRulesTheDefaultButton) {
  AttachmentSearch& form = OpenCriteria();
  EXPECT_EQ(form.Caption(), "Attachments Search by FileName");
  EXPECT_FALSE(form.cmdSearch->Enabled());
  EXPECT_TRUE(form.cmdExit->Default()) << "Enter closes a window with nothing to search for";
  EXPECT_NEAR(form.Height(), 2200, 15);
  EXPECT_FALSE(form.frameAdditional->Enabled());
  // The tag holds the bare code, while the text shows the code filled up to 15 characters and then
  // its description.
  EXPECT_EQ(form.txtRecordCategory->Tag(), "*ALL");
  EXPECT_EQ(form.txtRecordCategory->Text(), "*ALL           SELECT ALL");
  EXPECT_EQ(form.cboMediaType->Text(), "*ALL           SELECT ALL");
  EXPECT_FALSE(form.txtAuthor->Enabled());

  h_.Type(form, "txtSearch", "abra*.doc");
  EXPECT_TRUE(form.cmdSearch->Enabled());
  EXPECT_TRUE(form.cmdSearch->Default());
  // Ticking the box unfolds the window from about 2200 to 5685 and enables the frame; unticking it
  // below folds the frame to about 300.
  h_.Click(form, "chkAdditional");
  EXPECT_NEAR(form.Height(), 5685, 15);
  EXPECT_TRUE(form.frameAdditional->Enabled());
  EXPECT_NEAR(form.frameAdditional->Height(), 3785, 15);
  // The author box can be used once its operator is chosen; before that it was disabled.
  form.cboOperator[0]->SetListIndex(2);
  EXPECT_TRUE(form.txtAuthor->Enabled());
  h_.Click(form, "chkAdditional");
  EXPECT_NEAR(form.frameAdditional->Height(), 300, 15);
}

TEST_F(AttachmentWindows, SearchListsTheLatestVersionsWithTheirColumns) {
  // Names of a kind the sample's own attachments (text and RTF files) have not.
  ASSERT_GE(documents_.size(), 2u);
  // Added first but for the later registration, so its second place in the list shows that the
  // sort decides and not the order of adding.
  AddAttachment(documents_[1].internal_no, 1, "Minutes", "minutes.odt", 3);
  AddAttachment(documents_[0].internal_no, 2, "Plan", "plan.odt");
  // Does not match "*.odt", so it must stay out of the first search. The second search asks for it
  // in capitals and finds it all the same.
  AddAttachment(documents_[0].internal_no, 1, "Letter", "letter.doc");
  AttachmentSearch& form = OpenCriteria();
  AttachmentResults* results = Search(form, "*.odt");
  ASSERT_NE(results, nullptr) << ::testing::PrintToString(h_.Ui().Prompts());
  EXPECT_EQ(results->Caption(), "Results of attachments search by  - *.odt");
  ASSERT_EQ(results->lsvTable->ItemCount(), 2);
  // The second cell is taken from the row itself, so this comparison says nothing about it.
  EXPECT_EQ(Row(*results, 1), (std::vector<std::string>{documents_[0].registration, Row(*results, 1)[1], "0001", "CAT 2",
                                                       "Plan", "plan.odt", "1", ""}));
  EXPECT_EQ(Row(*results, 2)[5], "minutes.odt") << "the latest of three versions";
  EXPECT_EQ(Row(*results, 2)[6], "3");
  EXPECT_EQ(results->txtSum->Caption(), "1-2 of 2 Results (100 maximum results per page)");
  EXPECT_TRUE(form.Enabled());
  // BREV_ATTACHMENT_SCREENSHOT names a file prefix: both windows as shown.
  if (const char* shot = std::getenv("BREV_ATTACHMENT_SCREENSHOT")) {
    h_.Click(form, "chkAdditional");
    form.grab().save((std::string(shot) + "-criteria.png").c_str());
    results->grab().save((std::string(shot) + "-results.png").c_str());
  }

  // A new search replaces the results window.
  results = Search(form, "LETTER.DOC");
  ASSERT_NE(results, nullptr);
  EXPECT_EQ(results->lsvTable->ItemCount(), 1);
  // Finding the new window under the shared name shows that the earlier one does not linger in the
  // list of forms.
  EXPECT_EQ(forms::Forms().FindByName("frmAttName"), results);
}

// A search that found nothing says so; one that could not be run says why,
// and never that there are no results.
TEST_F(AttachmentWindows, ASearchThatCannotListTellsTheUser) {
  AddAttachment(documents_.at(0).internal_no, 1, "Letter", "letter.doc");
  struct Case {
    std::string name, prefix, engine, pattern;
    // The complete list of prompts expected, so an extra "No results found" after an error would
    // fail.
    std::vector<std::string> prompts;
  } cases[] = {
      {"nothing found", "GEN", "S", "*.xls", {"No results found"}},
      {"no prefix", "", "S", "*", {"Could not get the 'DB_PREFIX' to access database"}},
      {"a prefix that is no table name", "G;X", "S", "*", {"Could not get the 'DB_PREFIX' to access database"}},
      {"unknown back end", "GEN", "Z", "*", {"Operation is not allowed when the object is closed."}},
  };
  for (const Case& c : cases) {
    // An empty prefix stands for a setting that does not exist, so it is removed instead of being
    // set to an empty text.
    if (c.prefix.empty())
      Remove("DB_PREFIX");
    else
      Set("DB_PREFIX", c.prefix);
    // Set in each round, because the settings last from one case to the next.
    Set("DB_ENGINE", c.engine);
    AttachmentSearch& form = OpenCriteria();
    EXPECT_EQ(Search(form, c.pattern), nullptr) << c.name;
    EXPECT_EQ(h_.Ui().Prompts(), c.prompts) << c.name;
    ASSERT_FALSE(h_.Ui().MessageBoxes().empty());
    if (c.prompts.back() == "No results found") {
      EXPECT_EQ(h_.Ui().MessageBoxes().back().title, "Attachments Search");
      EXPECT_EQ(h_.Ui().MessageBoxes().back().buttons, forms::vbExclamation);
    }
    // The criteria window must be usable again after a failure too, or the user could not correct
    // the search.
    EXPECT_TRUE(form.Enabled()) << c.name;
  }
}

TEST_F(AttachmentWindows, PagesAndSingleRowSteps) {
  // Nested name prefixes select 100, 101, 150 and 250 of the attachments.
  const int32_t document = documents_.at(0).internal_no;
  for (int16_t n = 1; n <= 250; ++n) {
    // Number 120 becomes "PQ120.TXT", which "PQ*" and "P*" find but "PQR*" does not. "PQ*"
    // therefore gives 100 + 1 + 49 = 150 results.
    const std::string prefix = n <= 100 ? "PQRS" : n == 101 ? "PQR" : n <= 150 ? "PQ" : "P";
    AddAttachment(document, n, "Attachment " + std::to_string(n), prefix + std::to_string(n) + ".TXT");
  }
  struct Step {
    const char* button;  // nullptr: after the search
    std::string summary;
    int first, last;  // the attachments shown first and last
    // Each flag stands for two buttons: next for cmdNext and cmdDown, up for cmdUp and cmdPrev.
    bool next, up;
  };
  // The steps of a case work on one window, each from where the step before left it. After the
  // short last page 201-250, cmdPrev shows 51-150, which ends 100 results before that page did,
  // not the 101-200 seen earlier. cmdUp moves a full page as a whole, from 2-101 to 1-100, but
  // lets a short one grow at the top, from 101-150 to 100-150.
  struct Case {
    std::string pattern;
    std::vector<Step> steps;
  } cases[] = {
      {"PQRS*", {{nullptr, "1-100 of 100", 1, 100, false, false}}},
      {"PQR*",
       {{nullptr, "1-100 of 101", 1, 100, true, false},
        {"cmdNext", "101-101 of 101", 101, 101, false, true},
        {"cmdPrev", "1-100 of 101", 1, 100, true, false}}},
      {"P*",
       {{"cmdNext", "101-200 of 250", 101, 200, true, true},
        {"cmdNext", "201-250 of 250", 201, 250, false, true},
        {"cmdPrev", "51-150 of 250", 51, 150, true, true}}},
      {"PQ*",
       {{"cmdDown", "2-101 of 150", 2, 101, true, true},
        {"cmdUp", "1-100 of 150", 1, 100, true, false},
        {"cmdNext", "101-150 of 150", 101, 150, false, true},
        {"cmdUp", "100-150 of 150", 100, 150, false, true},
        {"cmdUp", "99-150 of 150", 99, 150, false, true}}},
  };
  AttachmentSearch& form = OpenCriteria();
  for (const Case& c : cases) {
    AttachmentResults* results = Search(form, c.pattern);
    ASSERT_NE(results, nullptr) << c.pattern;
    for (const Step& step : c.steps) {
      const std::string where = c.pattern + " " + (step.button ? step.button : "search");
      if (step.button) h_.Click(*results, step.button);
      EXPECT_EQ(results->txtSum->Caption(), step.summary + " Results (100 maximum results per page)") << where;
      const int rows = results->lsvTable->ItemCount();
      ASSERT_GT(rows, 0) << where;
      // The description carries the attachment's number. Since the attachments belong to one
      // document and are sorted by number, it equals the position among the results.
      EXPECT_EQ(results->lsvTable->SubItem(1, 4), "Attachment " + std::to_string(step.first)) << where;
      EXPECT_EQ(results->lsvTable->SubItem(rows, 4), "Attachment " + std::to_string(step.last)) << where;
      EXPECT_EQ(results->cmdNext->Enabled(), step.next) << where;
      EXPECT_EQ(results->cmdDown->Enabled(), step.next) << where;
      EXPECT_EQ(results->cmdUp->Enabled(), step.up) << where;
      EXPECT_EQ(results->cmdPrev->Enabled(), step.up) << where;
      // The selected row names its result.
      results->lsvTable->SetSelectedItem(rows);
      // The result is counted over the whole search and not within the page: row 1 of the page
      // "101-101" is result 101.
      EXPECT_EQ(results->SelectedResult(), step.last) << where;
    }
  }
}

TEST_F(AttachmentWindows, DetailsAndVersionsOpenOnTheRowsAttachment) {
  const SampleDocument& document = documents_.at(0);
  AddAttachment(document.internal_no, 1, "Letter", "letter.doc");
  AddAttachment(document.internal_no, 2, "Minutes", "minutes.doc", 2);
  AttachmentSearch& form = OpenCriteria();
  // Without the details and version windows their buttons wait.
  AttachmentResults* results = Search(form, "*.doc");
  ASSERT_NE(results, nullptr);
  EXPECT_FALSE(results->cmdDetails->Enabled());
  EXPECT_FALSE(results->cmdVersions->Enabled());

  // The name is copied into the lambda, which runs later, when the window is opened.
  for (const char* name : {"frmAttachment", "frmVer"})
    app::RegisterForm(name, [n = std::string(name)]() -> forms::Form& { return forms::Load<StandIn>(n); });
  // Searches again to get a results window made after the two forms were registered.
  results = Search(form, "*.doc");
  ASSERT_NE(results, nullptr);
  results->lsvTable->SetSelectedItem(2);
  h_.Click(*results, "cmdDetails");
  forms::Form* details = app::LoadedForm("frmAttachment");
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(details->Caption(), "View Attachment Details (Doc. Reg. No. -" + document.registration + ")");
  EXPECT_EQ(attachments::CurrentAttachment.attachment_no, 2);
  EXPECT_EQ(attachments::CurrentAttachment.description, "Minutes");
  EXPECT_EQ(attachments::ProgramVersionControl().EntryCount(attachments::kAttachmentTable, 0), 0)
      << "work areas emptied";

  // A marker that the next step has to overwrite; if it were still there, the description would
  // not have been filled for the version window.
  attachments::CurrentAttachment.description = "kept";
  bool seen = false;
  // The handler runs while the version window is open as a modal one, so its checks see the state
  // during the call and not after it.
  h_.OnModal("frmVer", [&](forms::Form& versions) {
    seen = true;
    EXPECT_FALSE(results->Enabled());
    EXPECT_EQ(attachments::CurrentAttachment.attachment_no, 1);
    EXPECT_EQ(attachments::CurrentAttachment.description, "Letter")
        << "the window's caption names this attachment, never the one shown before";
    EXPECT_EQ(attachments::AttachmentContext, 4);
    EXPECT_EQ(attachments::ProgramVersionControl().CurrentDocumentNo(), document.internal_no);
    // 1 + 2 versions: the entries of the whole document are loaded, not just those of the selected
    // attachment.
    EXPECT_EQ(attachments::ProgramVersionControl().EntryCount(attachments::kVersionTable, 0), 3);
    // A check-in there gives the attachment a second version.
    ado::Connection connection;
    // The change goes to the table past the results window, which can show it only by reading the
    // count again after the modal window has closed.
    connection.Open(core::BuildConnectionString());
    connection.Execute("UPDATE gen_atts SET atts_num_versions = 2 WHERE atts_docintno = " +
                       std::to_string(document.internal_no) + " AND atts_no = 1");
    // Closes the modal window, so that the click below can return.
    versions.Unload();
  });
  results->lsvTable->SetSelectedItem(1);
  EXPECT_EQ(Row(*results, 1).at(6), "1");
  h_.Click(*results, "cmdVersions");
  // Without this check a handler that did not run would let its expectations pass unnoticed.
  EXPECT_TRUE(seen);
  EXPECT_TRUE(results->Enabled());
  EXPECT_EQ(attachments::ProgramVersionControl().EntryCount(attachments::kVersionTable, 0), 0);
  EXPECT_EQ(Row(*results, 1).at(6), "2") << "the row tells the versions the attachment has now";
}

// Maximised, the window fills the main window's inside as a normal window;
// restored, it keeps its list, summary and buttons laid out inside it.
TEST_F(AttachmentWindows, MaximisedThenRestoredTheResultsKeepTheirLayout) {
  AddAttachment(documents_.at(0).internal_no, 1, "Letter", "letter.doc");
  main_->Move(0, 0, 15000, 10000);  // room beyond the window's least size
  AttachmentResults* results = Search(OpenCriteria(), "*.doc");
  ASSERT_NE(results, nullptr);
  // The same rules are checked in three states: the list is visible and has a usable height, the
  // summary lies below it and inside the window, and the buttons do not reach past the right edge.
  // The trace tells which state failed.
  auto laid_out = [&](const std::string& when) {
    SCOPED_TRACE(when);
    EXPECT_TRUE(results->lsvTable->Widget()->isVisible());
    EXPECT_GT(results->lsvTable->Height(), 1000);
    EXPECT_LE(results->txtSum->Top() + results->txtSum->Height(), results->ScaleHeight());
    EXPECT_GE(results->txtSum->Top(), results->lsvTable->Top() + results->lsvTable->Height());
    for (forms::CommandButton* b : {results->cmdVersions, results->cmdExit, results->cmdNext}) {
      EXPECT_TRUE(b->Widget()->isVisible());
      EXPECT_LE(b->Left() + b->Width(), results->ScaleWidth());
    }
  };
  laid_out("as loaded");
  results->SetWindowState(forms::vbMaximized);  // the title bar's button
  // Lets the pending window events run first, since the new size and layout are checked right
  // after.
  h_.Process();
  EXPECT_EQ(results->WindowState(), forms::vbNormal);
  EXPECT_EQ(results->Left(), 0);
  EXPECT_EQ(results->Top(), 0);
  EXPECT_NEAR(results->Width(), app::InsideWidth(*main_), 15);
  EXPECT_NEAR(results->Height(), app::InsideHeight(*main_), 15);
  laid_out("maximised");
  results->SetWindowState(forms::vbNormal);  // restored
  h_.Process();
  laid_out("restored");
}

TEST_F(AttachmentWindows, CriteriaReachTheQuery) {
  const int32_t document = documents_.at(0).internal_no;
  AddAttachment(document, 1, "Old", "a.txt", 1, core::Date{2004, 1, 1});
  AddAttachment(document, 2, "Middle", "b.txt", 1, core::Date{2004, 1, 2});
  AddAttachment(document, 3, "New", "c.txt", 1, core::Date{2004, 1, 3});
  AttachmentSearch& form = OpenCriteria();
  h_.Click(form, "chkAdditional");

  // One bound is that day, copied into the other box.
  form.dtCreated_From->SetText(DateText(2004, 1, 2));
  AttachmentResults* results = Search(form, "*");
  ASSERT_NE(results, nullptr) << ::testing::PrintToString(h_.Ui().Prompts());
  // The search fills in the empty upper bound itself, so the user sees which day was searched.
  EXPECT_EQ(form.dtCreated_To->Text(), DateText(2004, 1, 2));
  ASSERT_EQ(results->lsvTable->ItemCount(), 1);
  EXPECT_EQ(results->lsvTable->SubItem(1, 4), "Middle");

  // Both bounds are left out.
  form.dtCreated_From->SetText(DateText(2004, 1, 1));
  form.dtCreated_To->SetText(DateText(2004, 1, 3));
  // An operator chosen with an empty author box still finds the row, since the attachments were
  // added without an author.
  form.cboOperator[0]->SetListIndex(1);
  results = Search(form, "*");
  ASSERT_NE(results, nullptr);
  EXPECT_EQ(results->lsvTable->ItemCount(), 1);

  // A record category criterion with a quote finds nothing and runs.
  form.txtRecordCategory->SetTag("CAT 3' OR 'a'='a");
  // The search takes the tag as the criterion; the visible text was not changed. If its quote
  // ended the literal, the OR part would hold for each row and list attachments.
  EXPECT_EQ(Search(form, "*"), nullptr);
  EXPECT_EQ(h_.Ui().Prompts(), std::vector<std::string>{"No results found"});

  // An invalid date stops the search at its box.
  form.dtReceived_To->SetText("99/99/9999");
  // The search ends before a new results window opens, and the prompt names the box to correct.
  EXPECT_EQ(Search(form, "*"), nullptr);
  EXPECT_EQ(h_.Ui().Prompts(), std::vector<std::string>{"Invalid Date: Date Received To"});
}

TEST_F(AttachmentWindows, TheCategoryPickerSetsClearsOrResetsTheCriterion) {
  // The cases build on each other: the second expects the tag that the first one set. An empty
  // text means that the box still shows what it showed before.
  struct Case {
    int16_t ok;
    std::string picked, tag, text;
    std::vector<std::string> prompts;
  } cases[] = {
      {1, "FINANCE", "FINANCE",
       core::PadToLength(core::GetRecordCategoryCode("FINANCE"), 15) + "FINANCE", {}},
      {1, "   ", "FINANCE", "", {"No record category was selected."}},  // unchanged
      {0, "", "*ALL", "*ALL           SELECT ALL", {}},
  };
  // Registered before the criteria window opens, whose picker button is then expected to be
  // enabled.
  app::RegisterForm("kwl0", [] () -> forms::Form& { return forms::Load<StandIn>("kwl0"); });
  AttachmentSearch& form = OpenCriteria();
  h_.Click(form, "chkAdditional");
  ASSERT_TRUE(form.cmdRecordCategory->Enabled());
  std::string last_text;
  for (const Case& c : cases) {
    h_.Ui().ClearRecords();
    // The picker hands back its answer in two globals, the OK flag and the picked value, so both
    // are set before it closes. OK with blanks gives a message and keeps FINANCE; closing without
    // OK resets the criterion to "*ALL".
    h_.OnModal("kwl0", [&c](forms::Form& picker) {
      core::DialogOkFlag = c.ok;
      core::PickedValue = c.picked;
      picker.Unload();
    });
    h_.Click(form, "cmdRecordCategory");
    EXPECT_EQ(form.txtRecordCategory->Tag(), c.tag) << c.picked;
    EXPECT_EQ(form.txtRecordCategory->Text(), c.text.empty() ? last_text : c.text) << c.picked;
    EXPECT_EQ(h_.Ui().Prompts(), c.prompts);
    // Remembered after each round for the case that must leave the text alone.
    last_text = form.txtRecordCategory->Text();
  }
  // Backspace over the whole text selects attachments without a category.
  h_.Focus(form, "txtRecordCategory");
  form.txtRecordCategory->SetSelStart(0);
  form.txtRecordCategory->SetSelLength(static_cast<int>(form.txtRecordCategory->Text().size()));
  h_.Key(form, "txtRecordCategory", Qt::Key_Backspace);
  // An empty tag differs from "*ALL": it asks for attachments without a category instead of
  // leaving the category open.
  EXPECT_EQ(form.txtRecordCategory->Tag(), "");
  EXPECT_EQ(form.txtRecordCategory->Text(), "");
}

TEST_F(AttachmentWindows, PickOnlyCodeListsLoadTheirCodesOnceAndTakeNoTyping) {
  core::ClearRecordBuffer(kConf);
  core::SetField(core::CONF_key, std::string("C00"));
  // The record is read before it is changed, so that the rewrite keeps its other fields. The two
  // flags make the media type a pick-only list and leave the format free.
  core::db_io_read(kConf, 0, 1);
  ASSERT_EQ(core::db_io_erc, 0);
  core::SetField(core::CONF_pick_media_type, std::string("Y"));
  core::SetField(core::CONF_pick_format, std::string("N"));
  core::db_io_rewrite(kConf);

  AttachmentSearch& form = OpenCriteria();
  h_.Click(form, "chkAdditional");
  // Opening the list is the step that loads the codes, so the count is checked after it.
  form.cboMediaType->ShowDropDown();
  ASSERT_GT(form.cboMediaType->ListCount(), 1);
  EXPECT_EQ(form.cboMediaType->List(0), "*ALL           SELECT ALL");
  EXPECT_EQ(form.cboMediaType->ListIndex(), 0);
  bool paper = false;
  // The rows start with the code and go on with the description, so a comparison of the beginning
  // is enough to find the code.
  for (int i = 1; i < form.cboMediaType->ListCount(); ++i) paper |= form.cboMediaType->List(i).rfind("PAPER", 0) == 0;
  EXPECT_TRUE(paper);
  const int count = form.cboMediaType->ListCount();
  form.cboMediaType->ShowDropDown();
  EXPECT_EQ(form.cboMediaType->ListCount(), count) << "filled once";
  // Typed letters must leave a pick-only box as it was.
  h_.Type(form, "cboMediaType", "XY");
  EXPECT_EQ(form.cboMediaType->Text(), "*ALL           SELECT ALL");

  // A list that is not pick-only keeps its one row and takes typed text.
  form.cboFormat->ShowDropDown();
  EXPECT_EQ(form.cboFormat->ListCount(), 1);
  form.cboFormat->SetText("");
  h_.Type(form, "cboFormat", "A4");
  EXPECT_EQ(form.cboFormat->Text(), "A4");
  // The typed text reaches the criteria as it stands; index 1 is the format's place among the code
  // lists.
  EXPECT_EQ(form.Criteria().code_lists[1], "A4");
}

// The hit list's names of the engine's copies, read from COMP's stored-name
// key alone, are what the record library's scan of COMP in key-1 order gives
// (the first component of each name keeps it): a name several stored names
// share, ties in key 1 (the earlier record), one stored name on several
// components with another stored name first in key-2 order, blanks before
// and NULs after a stored name, no folder part, no original name.
TEST_F(AttachmentWindows, ComponentNamesAreTheFirstOfEachNameInKeyOneOrder) {
  // The last argument, the original name, decides the order. Three stored names share
  // 00000005.TXT: "zz" comes last, and of the two with "aa" the earlier record wins, so the folder
  // is 00000002.
  Component(1, 1, 1, "00000001\\00000005.TXT", "C:\\zz.txt");
  Component(1, 2, 1, "00000002\\00000005.TXT", "C:\\aa.txt");
  Component(1, 3, 1, "00000003\\00000005.TXT", "C:\\aa.txt");
  Component(1, 4, 1, "00000004\\00000006.TXT", "");
  Component(1, 5, 1, "00000005\\00000007.TXT", "C:\\b.txt");
  Component(1, 6, 1, "NOSLASH.TXT", "C:\\a.txt");
  // Folder 00000006 has two components, "m" here and "c" two lines below, with "f" of folder
  // 00000007 between them in order. It wins through "c"; going by its first component alone would
  // give 00000007.
  Component(1, 7, 1, "00000006\\00000008.TXT", "C:\\m.txt");
  Component(1, 8, 1, "00000007\\00000008.TXT", "C:\\f.txt");
  Component(1, 9, 1, "00000006\\00000008.TXT", "C:\\c.txt");
  Component(1, 10, 1, "  00000008\\00000009.TXT", "C:\\z.txt");
  // The length is given because a string built from the bare literal would stop at the first NUL:
  // 21 characters of name and 2 NULs make 23. Its original name "y" sorts before the "z" above, so
  // this folder wins.
  Component(1, 11, 1, std::string("00000009\\00000009.TXT\0\0", 23), "C:\\y.txt");
  // The record library's scan of the whole file in key-1 order.
  auto scanned = [](const std::string& path) {
    const std::string last = path.substr(path.find_last_of("\\/") + 1);
    std::string found;
    core::ClearRecordBuffer(kComp);
    // Starting from an empty original name puts components without one first in the scan, which
    // the case of 00000006.TXT needs.
    core::SetField(core::COMP_original_name, std::string());
    core::db_io_start(kComp, 1, 0, 1025);
    for (core::db_io_next(kComp, 1); core::db_io_erc == 0 && found.empty(); core::db_io_next(kComp, 1)) {
      const std::string stored = core::Trim(core::FieldText(core::COMP_filename));
      const std::size_t slash = stored.find('\\');
      // The whole part after the folder must be equal, so "X00000007.TXT" finds nothing, and a
      // stored name without a backslash is passed over.
      if (!last.empty() && slash != std::string::npos && stored.substr(slash + 1) == last) found = stored;
    }
    core::db_io_endstart(kComp);
    return found;
  };
  // Load comes first, since the lookups below answer from the names it has read.
  ComponentNames names;
  names.Load();
  for (const std::string path : {"C:\\TMP\\00000005.TXT", "00000006.TXT", "X00000007.TXT", "00000007.TXT",
                                 "NOSLASH.TXT", "", "C:\\TMP\\00000008.TXT", "00000009.TXT", "00000001.001"})
    EXPECT_EQ(names.Find(path), scanned(path)) << path;
  // Fixed answers besides the comparison with the scan, so that an error common to both ways would
  // still be noticed.
  EXPECT_EQ(names.Find("C:\\TMP\\00000005.TXT"), "00000002\\00000005.TXT");
  EXPECT_EQ(names.Find("00000006.TXT"), "00000004\\00000006.TXT");
  EXPECT_EQ(names.Find("X00000007.TXT"), "");
  EXPECT_EQ(names.Find("C:\\TMP\\00000008.TXT"), "00000006\\00000008.TXT");
  EXPECT_EQ(names.Find("00000009.TXT"), "00000009\\00000009.TXT");
}

}  // namespace
}  // namespace brev::fulltext::testing
