// The extended metadata search on a copy of the sample installation: from
// the menu to the criteria grid, the search, the result lists and the
// detail windows (stand-ins, and the real document window with its Extend
// once), with the inputs the window refuses.
//
// Built with EXTMETA_FORMS_ON_SERVER, the sample's records and the SQL
// source of the searches live on a database of its own on the test
// PostgreSQL server (BREVWIN_PG_*); without a server the cases skip.
#include <errno.h>

#include <algorithm>
#include <functional>

#include <QPixmap>
#include <QTimer>

#include <ctime>
#include <fstream>
#include <sstream>

#include "app_fixture.h"
#include "core/help_contexts.h"
#include "core/session.h"
#include "extmeta/addressee_search_form.h"
#include "extmeta/extended_form.h"
#include "extmeta/extended_search_form.h"
#include "core/detail_window_values.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "details/register_details.h"
#include "extmeta/grid_editing.h"
#include "extmeta/matched_list.h"
#include "extmeta/register_extmeta.h"
#include "extmeta/search_runs.h"
#include "reports/report_printer.h"
#include "results/sorted_view.h"
#ifdef EXTMETA_FORMS_ON_SERVER
#include "pg_test_database.h"
#endif
#include "testsupport/outside_needs.h"

namespace brev::extmeta {
namespace {

using app::testing::AppFixture;
using app::testing::DoubleForm;
namespace fs = std::filesystem;

constexpr const char* kDetailWindows[] = {"FIC0", "DocFrm", "ADV0"};

// Where the sample's records and the searches' SQL source are: SQLite files
// of the copied installation, or one database on the test server that the
// sample is made on once per test program (dropped when it ends).
class SampleBackEnd {
 public:
  static bool OnServer() {
#ifdef EXTMETA_FORMS_ON_SERVER
    return true;
#else
    return false;
#endif
  }
  static bool Skipped() { return OnServer() && !ServerNamed(); }
  // The BREVWIN.INI of a program folder of the installation.
  static std::string Settings() {
#ifdef EXTMETA_FORMS_ON_SERVER
    using testing::PgTestDatabase;
    const std::string host = PgTestDatabase::Env("BREVWIN_PG_HOST"), port = PgTestDatabase::Env("BREVWIN_PG_PORT"),
                      user = PgTestDatabase::Env("BREVWIN_PG_USER"), database = Server().name();
    return "[DATABASE]\nRecordStore=PostgreSQL\nPgHost=" + host + "\nPgPort=" + port + "\nPgDatabase=" + database +
           "\nPgUser=" + user + "\n\n[SQL xewcpbd7]\nEngine=PostgreSQL\nHost=" + host + "\nPort=" + port +
           "\nDatabase=" + database + "\nLogin=" + user + "\n" + PgTestDatabase::SqlPasswordFileLine();
#else
    return "[SQL xewcpbd7]\nEngine=SQLite\nDatabase=data\\general\\records.db\n";
#endif
  }

 protected:
  // Before the installation is copied: the sample is made on the server.
  SampleBackEnd() {
    if (!OnServer() || !ServerNamed()) return;
    static const bool made = [] {
      testsupport::TempDir settings;
      std::ofstream(settings.path() / "BREVWIN.INI") << Settings();
      testsupport::ScopedEnv program("BREVWIN_PROGRAM_DIR", settings.path().string());
      app::testing::SampleTemplate();
      return true;
    }();
    (void)made;
  }

 private:
  static bool ServerNamed() {
#ifdef EXTMETA_FORMS_ON_SERVER
    return testing::PgTestDatabase::ServerNamed();
#else
    return true;
#endif
  }
#ifdef EXTMETA_FORMS_ON_SERVER
  static testing::PgTestDatabase& Server() {
    static testing::PgTestDatabase database;
    return database;
  }
#endif
};

class ExtendedSearchTest : public SampleBackEnd, public AppFixture {
 protected:
  ExtendedSearchTest() {
    // The SQL data source of the sample's records, as the installation sets it up.
    std::ofstream(dir_.path() / "data" / "install.ini") << "[Installation]\nFallbackPassword=test-only\n";
    std::filesystem::permissions(dir_.path() / "data" / "install.ini",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    if (!Skipped()) std::ofstream(program_dir_ / "BREVWIN.INI") << Settings();
    RegisterExtendedMetadataForms();
    for (const char* name : kDetailWindows)
      app::RegisterForm(name, [n = std::string(name)]() -> forms::Form& { return forms::Load<DoubleForm>(n); });
  }
  void SetUp() override {
    if (Skipped()) BREV_SKIP_MISSING(::brev::testsupport::kNoPgServer);
    ASSERT_EQ(fs::exists(dir_.path() / "data" / "general" / "records.db"), !OnServer())
        << "the records are where the settings put them";
  }
  ~ExtendedSearchTest() override {
    for (const char* name : {"frmextsearch", "extresults", "extdresults", "frmAddResults", "frmAddresseeSearch",
                             "frmExtend", "FIC0", "DocFrm", "ADV0"})
      app::UnregisterForm(name);
    reports::SetReportClock(nullptr);
    results::SetSortCalls({});
  }

  // Kept beside the test for a look (once: the SQLite build).
  void Keep(forms::Form& form, const std::string& name) const {
    if (!OnServer()) form.Window()->grab().save(QString::fromStdString((previous_dir_ / (name + ".png")).string()));
  }
  static std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  MatchedList& ActiveList(const char* name) {
    MatchedList* list = List(name);
    if (list == nullptr) throw std::runtime_error(std::string("no list ") + name);
    h_.Activate(*list);
    h_.Process();
    return *list;
  }

  ExtendedSearchForm& OpenSearch(bool documents) {
    main_ = &Start();
    main_->Show();
    if (documents)
      main_->extendeddocs_Click();
    else
      main_->extends_Click();
    auto* form = dynamic_cast<ExtendedSearchForm*>(app::LoadedForm("frmextsearch"));
    if (form == nullptr) throw std::runtime_error("no search window");
    h_.Process();
    return *form;
  }
  static int RowOf(ExtendedSearchForm& form, const std::string& caption) {
    for (int row = 1; row < form.MSFlex->Rows(); ++row)
      if (form.MSFlex->TextMatrix(row, 0) == caption) return row;
    throw std::runtime_error("no row " + caption);
  }
  static void Criterion(ExtendedSearchForm& form, const std::string& caption, const std::string& op,
                        const std::string& value) {
    const int row = RowOf(form, caption);
    form.MSFlex->SetTextMatrix(row, 1, op);
    form.MSFlex->SetTextMatrix(row, 2, value);
  }
  // Clicks Search, answering the question when `answer` is given; the last message.
  std::string Search(ExtendedSearchForm& form, std::optional<int> answer = std::nullopt) {
    h_.Ui().ClearRecords();
    if (answer) h_.Ui().QueueAnswer(*answer);
    h_.Click(form, "cmdsearch");
    return h_.Ui().Prompts().empty() ? std::string() : h_.Ui().Prompts().back();
  }
  MatchedList* List(const char* name) { return dynamic_cast<MatchedList*>(app::LoadedForm(name)); }

  app::SearchMenu* main_ = nullptr;
};

TEST_F(ExtendedSearchTest, TheGridShowsOneRowPerDefinedFieldWithItsSlot) {
  ExtendedSearchForm& form = OpenSearch(true);
  EXPECT_EQ(form.Caption(), "Document Extended Metadata Search");
  EXPECT_EQ(form.Key(), "C11");
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"Invoice No", "0"}, {"Supplier", "1"}, {"Remarks", "10"}, {"Notes", "11"}, {"Quantity", "12"},
      {"Pages", "13"},     {"Amount", "15"},  {"Due date", "18"}, {"Paid date", "19"}};
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(form.MSFlex->TextMatrix(static_cast<int>(i) + 1, 0), rows[i].first);
    EXPECT_EQ(form.MSFlex->TextMatrix(static_cast<int>(i) + 1, 1), std::string(7, ' '));
    EXPECT_EQ(form.MSFlex->TextMatrix(static_cast<int>(i) + 1, 3), rows[i].second);
  }
  EXPECT_EQ(form.MSFlex->TextMatrix(0, 0), "User Defined Field");
  EXPECT_EQ(form.MSFlex->Rows(), 1 + 9 + 20) << "the designed rows stay below";
  EXPECT_EQ(form.MSFlex->Height(), form.MSFlex->RowPos(9) + form.MSFlex->RowHeight(9) + 50);
  EXPECT_NEAR(form.Height(), std::max(2000, form.MSFlex->Height() + 800), 15);
  EXPECT_EQ(form.cmbother->ListCount(), 7);

  // Each field kind gets its editors.
  form.MSFlex->SetRow(RowOf(form, "Quantity"));
  form.MSFlex->SetCol(1);
  form.MSFlex->Click.Raise();
  EXPECT_TRUE(form.cmbother->Visible());
  form.MSFlex->SetRow(RowOf(form, "Supplier"));
  form.MSFlex->Click.Raise();
  EXPECT_TRUE(form.cmboperator->Visible());
  form.MSFlex->SetCol(2);
  form.MSFlex->Click.Raise();
  EXPECT_TRUE(form.txtsearch->Visible());
  // Numbers take digits, "," and "." only.
  form.MSFlex->SetRow(RowOf(form, "Amount"));
  form.MSFlex->Click.Raise();
  for (const auto& [key, passes] : std::vector<std::pair<int, bool>>{{'7', true}, {',', true}, {'.', true},
                                                                     {8, true}, {'-', false}, {'x', false}}) {
    int typed = key;
    form.txtsearch->KeyPress.Raise(typed);
    EXPECT_EQ(typed != 0, passes) << static_cast<char>(key);
  }
  EXPECT_EQ(form.txtsearch->MaxLength(), 14);
  // Kept beside the test for a look.
  Keep(form, "frmextsearch");
}

TEST_F(ExtendedSearchTest, ASearchListsItsDocumentsAndOpensOne) {
  ExtendedSearchForm& form = OpenSearch(true);
  EXPECT_EQ(Search(form), "Please enter a search criteria");
  Criterion(form, "Supplier", "Contains", "o'brien");
  EXPECT_EQ(Search(form, forms::vbOK),
            " There were 8 records found. Click OK to display the records or Cancel to perform another search");
  EXPECT_EQ(h_.Ui().MessageBoxes().back().title, "Extended Metadata Search");
  MatchedList* list = List("extdresults");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Tag(), "8");
  h_.Activate(*list);
  h_.Process();
  ASSERT_GT(list->List->ItemCount(), 0);
  EXPECT_EQ(list->Label2->Text().substr(0, 31), "MATCHED DOCUMENTS LIST - Page 1");
  // Sorted by registration number.
  for (int item = 2; item <= list->List->ItemCount(); ++item)
    EXPECT_LE(list->List->SubItem(item - 1, 1), list->List->SubItem(item, 1));
  // A later search does not change the open list.
  Criterion(form, "Supplier", "Equal To", "Acme Supplies");
  Search(form, forms::vbCancel);
  EXPECT_EQ(list->Walk()->Count(), 8);

  list->List->SetSelectedItem(1);
  h_.Click(*list, "OK");
  const bool opened = forms::Forms().FindByName("DocFrm") != nullptr || forms::Forms().FindByName("ADV0") != nullptr;
  EXPECT_TRUE(opened) << ::testing::PrintToString(h_.Ui().Prompts());
}

// The record library's busy sign as the document list drives it: each start
// and stop with the rows the list showed at that moment.
struct BusySignCall {
  bool start;
  int rows;
};
std::vector<BusySignCall> g_busy_sign;
std::function<int()> g_listed_rows;
void NoteBusySign(bool start) { g_busy_sign.push_back({start, g_listed_rows ? g_listed_rows() : -1}); }

}  // namespace
}  // namespace brev::extmeta

// In place of the record library's own, which shows nothing here.
extern "C" short io_startClock(void) {
  brev::extmeta::NoteBusySign(true);
  return 0;
}
extern "C" short io_stopClock(void) {
  brev::extmeta::NoteBusySign(false);
  return 0;
}

namespace brev::extmeta {
namespace {

TEST_F(ExtendedSearchTest, TheDocumentListsBusySignRunsFromItsLoadUntilItsFirstPageIsListed) {
  ExtendedSearchForm& form = OpenSearch(true);
  Criterion(form, "Supplier", "Contains", "o'brien");
  g_busy_sign.clear();
  g_listed_rows = [this] {
    MatchedList* list = List("extdresults");
    return list != nullptr ? list->List->ItemCount() : -1;
  };
  Search(form, forms::vbOK);
  MatchedList* list = List("extdresults");
  ASSERT_NE(list, nullptr);
  h_.Activate(*list);
  h_.Process();
  const std::vector<BusySignCall> calls = g_busy_sign;
  g_listed_rows = nullptr;
  ASSERT_GT(list->List->ItemCount(), 0);
  ASSERT_GE(calls.size(), 2u);
  EXPECT_TRUE(calls.front().start) << "started by the load";
  EXPECT_LE(calls.front().rows, 0);
  EXPECT_FALSE(calls.back().start) << "stopped at the end of the activation";
  EXPECT_EQ(calls.back().rows, list->List->ItemCount()) << "after the page was listed";
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const BusySignCall& c) { return !c.start; }), 1)
      << "stopped once, after the page was listed";
}

TEST_F(ExtendedSearchTest, RefusedInputsRunNoStatementAndFailuresSayWhy) {
  Set("DB_ENGINE", "S");  // the other dialect than the other tests
  ExtendedSearchForm& form = OpenSearch(true);
  const int64_t before = SearchStatementsRun();
  Criterion(form, "Quantity", "> ", "5 OR 1=1");
  EXPECT_EQ(Search(form), "Please enter a valid number for 'Quantity'.");
  Criterion(form, "Quantity", "> ", "");
  EXPECT_EQ(Search(form), "Please enter a valid number for 'Quantity'.");
  Criterion(form, "Quantity", "  ", "");
  Criterion(form, "Due date", "> ", "");
  EXPECT_EQ(Search(form), "Please enter a date for 'Due date'.");
  EXPECT_EQ(form.MSFlex->Row(), RowOf(form, "Due date"));
  EXPECT_EQ(form.MSFlex->Col(), 1);
  EXPECT_EQ(SearchStatementsRun(), before);

  h_.Click(form, "cmdClearAll");
  Criterion(form, "Invoice No", "Equal To", "x' OR '1'='1");
  EXPECT_EQ(Search(form), "There are no records that matched the search criteria");
  EXPECT_EQ(h_.Ui().MessageBoxes().back().title, "Extended MetaData Search");
  Criterion(form, "Invoice No", "Equal To", "'; DROP TABLE gen_ext --");
  EXPECT_EQ(Search(form), "There are no records that matched the search criteria");
  Criterion(form, "Invoice No", "Equal To", "INV-1002");
  EXPECT_EQ(Search(form, forms::vbCancel), " There was one record found. Click OK to display the record or Cancel to perform another "
                          "search")
      << "the table survived";

  core::DbPrefix = "NOPE";
  const std::string failure = Search(form);
  EXPECT_EQ(failure.rfind("The search could not be run: ", 0), 0u) << failure;
  EXPECT_EQ(failure.find("PWD"), std::string::npos);
}

TEST_F(ExtendedSearchTest, FolderListPagesPrintsAndGoesBack) {
  ExtendedSearchForm& form = OpenSearch(false);
  EXPECT_EQ(form.Key(), "C10");
  Criterion(form, "Project", "Contains", "");
  EXPECT_EQ(Search(form, forms::vbOK),
            " There were 12 records found. Click OK to display the records or Cancel to perform another search");
  MatchedList* list = List("extresults");
  ASSERT_NE(list, nullptr);
  h_.Activate(*list);
  h_.Process();
  ASSERT_GT(list->List->ItemCount(), 0);
  EXPECT_EQ(list->Caption(), "File words search result");
  for (int item = 2; item <= list->List->ItemCount(); ++item)
    EXPECT_LE(list->List->ItemText(item - 1), list->List->ItemText(item));
  Keep(*list, "extresults");
  // Made smaller than its minimum, the list grows back.
  list->Move(list->Left(), list->Top(), 3000, 2000);
  h_.Process();
  EXPECT_GE(list->Width(), 8070 - 15);
  EXPECT_GE(list->Height(), 4630 - 15);

  // The report's date and time in local time, whatever the zone.
  reports::SetReportClock([] {
    std::tm moment{};
    moment.tm_year = 2023 - 1900;
    moment.tm_mon = 10;
    moment.tm_mday = 14;
    moment.tm_hour = 22;
    moment.tm_min = 13;
    moment.tm_sec = 20;
    moment.tm_isdst = -1;
    return std::mktime(&moment);
  });
  h_.Ui().ClearRecords();
  h_.Ui().QueuePrinter(true, true);
  const std::string report = (dir_.path() / "folders.txt").string();
  h_.Ui().QueueFile(report);
  h_.Click(*list, "PrintFiles");
  EXPECT_EQ(h_.Ui().Prompts(), std::vector<std::string>{" 12 files were printed"});
  // Each folder's block with its extended metadata, in folder number order.
  EXPECT_EQ(ReadAll(report), ReadAll(EXTMETA_GOLDEN_FOLDER_LIST));
  EXPECT_EQ(list->PageNumber(), 1);

  // Cancel closes the list; the open search window stays as it is.
  h_.Click(*list, "goback");
  h_.Process();
  EXPECT_EQ(List("extresults"), nullptr);
  EXPECT_EQ(app::LoadedForm("frmextsearch"), &form);
  // Closed, the search window comes back for the list's kind.
  Search(form, forms::vbOK);
  list = List("extresults");
  ASSERT_NE(list, nullptr);
  h_.Activate(*list);
  form.Unload();
  h_.Click(*list, "goback");
  h_.Process();
  auto* back = dynamic_cast<ExtendedSearchForm*>(app::LoadedForm("frmextsearch"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Key(), "C10");
  EXPECT_EQ(back->Caption(), "File Extended Metadata Search");
}

TEST_F(ExtendedSearchTest, AddresseeSearchChecksItsSetsAndListsTheDocuments) {
  main_ = &Start();
  main_->Show();
  main_->docAddressees_Click();
  auto* form = dynamic_cast<AddresseeSearchForm*>(app::LoadedForm("frmAddresseeSearch"));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Caption(), "Document Search by Addressees");
  EXPECT_TRUE(form->Option1[0]->Value());
  EXPECT_TRUE(form->Option1[3]->Value());
  auto ok = [&](std::array<std::string, 4> sets, std::optional<int> answer = std::nullopt) {
    for (size_t i = 0; i < 4; ++i) form->Text1[i]->SetText(sets[i]);
    h_.Ui().ClearRecords();
    if (answer) h_.Ui().QueueAnswer(*answer);
    h_.Click(*form, "cmdOK");
    return h_.Ui().Prompts().empty() ? std::string() : h_.Ui().Prompts().back();
  };
  EXPECT_EQ(ok({" ", "", "", "  "}), "Please enter text to search for in either Addressee or Other Address field(s).");
  EXPECT_EQ(ok({"", "smith", "", "x"}), "First set of Addressee text must not be empty.");
  EXPECT_EQ(ok({"a", "", "", "x"}), "First set of Other Addressee text must not be empty.");
  EXPECT_EQ(ok({"x' OR '1'='1", "", "'; DROP TABLE gen_ext --", ""}),
            "There are no records that matched the search criteria");
  EXPECT_EQ(h_.Ui().MessageBoxes().back().title, "Document Addressees Search");
  EXPECT_EQ(ok({" smith ", "", "", ""}, forms::vbOK),
            " There were 12 records found. Click OK to display the records or Cancel to perform another search");
  EXPECT_EQ(form->Text1[0]->Text(), "SMITH") << "searched upper-cased and trimmed";
  MatchedList* list = List("frmAddResults");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Caption(), "Result of document search by addressees");
  h_.Activate(*list);
  h_.Process();
  EXPECT_GT(list->List->ItemCount(), 0);
  Keep(*list, "frmAddResults");
  Keep(*form, "frmAddresseeSearch");

  // Printed without extended metadata.
  h_.Ui().ClearRecords();
  h_.Ui().QueuePrinter(true, true);
  const std::string report = (dir_.path() / "addressees.txt").string();
  h_.Ui().QueueFile(report);
  h_.Click(*list, "PrintDocs");
  ASSERT_FALSE(h_.Ui().Prompts().empty());
  EXPECT_TRUE(h_.Ui().Prompts().back().ends_with(" documents were printed")) << h_.Ui().Prompts().back();
  std::ifstream in(report, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("SELECTED DOCUMENT LIST"), std::string::npos);
  EXPECT_EQ(text.str().find("Invoice No : "), std::string::npos);

  // Cancel leaves the search window as the user left it.
  h_.Click(*list, "goback");
  h_.Process();
  EXPECT_EQ(List("frmAddResults"), nullptr);
  EXPECT_EQ(app::LoadedForm("frmAddresseeSearch"), form);
  EXPECT_EQ(app::LoadedForm("frmextsearch"), nullptr);
  // "*ALL" with the other frame empty lists every addressee row.
  EXPECT_EQ(ok({"*all", "", "", ""}, forms::vbCancel),
            " There were 30 records found. Click OK to display the records or Cancel to perform another search");
}

// The printer dialog cancelled prints nothing; the printing dialog's Cancel
// ends the print after its header with the footer and the count.
TEST_F(ExtendedSearchTest, ACancelledPrintLeavesTheListUsable) {
  ExtendedSearchForm& form = OpenSearch(false);
  Criterion(form, "Project", "Contains", "");
  Search(form, forms::vbOK);
  MatchedList& list = ActiveList("extresults");
  h_.Ui().ClearRecords();
  h_.Ui().QueuePrinter(false);
  h_.Click(list, "PrintFiles");
  EXPECT_TRUE(h_.Ui().Prompts().empty()) << ::testing::PrintToString(h_.Ui().Prompts());
  EXPECT_TRUE(h_.Ui().Printed().empty());
  EXPECT_TRUE(list.Enabled());
  EXPECT_EQ(core::StartupComplete, -1);

  h_.Ui().QueuePrinter(true);
  // Cancel is clicked in the printing dialog as soon as the print lets
  // pending events run.
  QTimer cancel;
  cancel.setInterval(0);
  QObject::connect(&cancel, &QTimer::timeout, [&] {
    if (forms::Form* dialog = forms::Forms().FindByName("CanclDlg")) {
      h_.Click(*dialog, "Cancel");
      cancel.stop();
    }
  });
  cancel.start();
  h_.Click(list, "PrintFiles");
  EXPECT_FALSE(cancel.isActive()) << "the printing dialog was shown";
  EXPECT_EQ(h_.Ui().Prompts(), std::vector<std::string>{" 0 files were printed"});
  ASSERT_EQ(h_.Ui().Printed().size(), 1u);
  EXPECT_TRUE(h_.Ui().Printed()[0].ended);
  const std::vector<std::string>& page = h_.Ui().Printed()[0].pages.at(0);
  ASSERT_FALSE(page.empty());
  EXPECT_TRUE(page.front().starts_with("SELECTED FILE LIST")) << page.front();
  for (const std::string& line : page) EXPECT_EQ(line.find("Project : "), std::string::npos) << line;
  EXPECT_EQ(forms::Forms().FindByName("CanclDlg"), nullptr);
  EXPECT_TRUE(list.Enabled());
  EXPECT_EQ(core::StartupComplete, -1);
  EXPECT_EQ(list.PageNumber(), 1);
  EXPECT_GT(list.List->ItemCount(), 0);
}

// Page Down on the last row of a document page turns one page on, Page Up on
// the first row one page back; elsewhere they select the page's end. In the
// folder list they act as Next and Prev.
TEST_F(ExtendedSearchTest, PageKeysTurnThePages) {
  ExtendedSearchForm& form = OpenSearch(true);
  Criterion(form, "Invoice No", "Contains", "INV");
  EXPECT_EQ(Search(form, forms::vbOK),
            " There were 30 records found. Click OK to display the records or Cancel to perform another search");
  MatchedList& documents = ActiveList("extdresults");
  const int rows = documents.List->ItemCount();
  ASSERT_GT(rows, 1);
  ASSERT_LT(rows, 30) << "more than one page";
  auto key = [&](MatchedList& list, int qt_key) {
    h_.Key(list, list.List->Name(), qt_key);
    h_.Process();
  };
  documents.List->SetSelectedItem(0);
  key(documents, Qt::Key_PageDown);
  EXPECT_EQ(documents.PageNumber(), 1);
  EXPECT_EQ(documents.List->SelectedItem(), rows) << "no row selected: the last one is";
  key(documents, Qt::Key_PageDown);
  EXPECT_EQ(documents.PageNumber(), 2);
  EXPECT_EQ(documents.List->SelectedItem(), documents.List->ItemCount());
  key(documents, Qt::Key_PageUp);
  EXPECT_EQ(documents.PageNumber(), 2);
  EXPECT_EQ(documents.List->SelectedItem(), 1);
  key(documents, Qt::Key_PageUp);
  EXPECT_EQ(documents.PageNumber(), 1);
  EXPECT_EQ(documents.List->SelectedItem(), 1);
  key(documents, Qt::Key_PageUp);
  EXPECT_EQ(documents.PageNumber(), 1) << "Prev is disabled on page 1";
}

TEST_F(ExtendedSearchTest, FolderListPageKeysActAsNextAndPrev) {
  ExtendedSearchForm& form = OpenSearch(false);
  Criterion(form, "Project", "Contains", "");
  TraceOn();
  Search(form, forms::vbOK);
  MatchedList& folders = ActiveList("extresults");
  const std::vector<std::string> trace = TraceLines();
  EXPECT_TRUE(std::any_of(trace.begin(), trace.end(),
                          [](const std::string& line) { return line.find("Internal Number = ") != std::string::npos; }))
      << "each folder the page fill reads";
  // The sample's folders fill less than a page of the design font: a larger
  // font makes the page hold fewer rows than there are folders.
  ASSERT_FALSE(folders.Nxt->Enabled()) << "one page";
  folders.List->SetFontSize(3 * folders.List->FontSize());
  folders.Move(folders.Left(), folders.Top(), folders.Width() + 15, folders.Height());
  h_.Process();
  ASSERT_TRUE(folders.Nxt->Enabled()) << "more than one page";
  folders.List->SetSelectedItem(1);
  h_.Key(folders, folders.List->Name(), Qt::Key_PageDown);
  h_.Process();
  EXPECT_EQ(folders.PageNumber(), 2) << "from any row";
  h_.Key(folders, folders.List->Name(), Qt::Key_PageUp);
  h_.Process();
  EXPECT_EQ(folders.PageNumber(), 1);

  // Each activation opens the numbered files anew; a failure is told and the
  // list goes on.
  h_.Ui().ClearRecords();
  core::RecordCalls failing;
  failing.open = [](FileControlBlock*, const char*) -> short { return 46; };
  core::SetRecordCalls(failing);
  h_.Activate(form);
  h_.Activate(folders);
  core::SetRecordCalls({});
  EXPECT_EQ(h_.Ui().Prompts(), std::vector<std::string>{"Error occured during open_files. (SDL0)"});
  EXPECT_EQ(folders.PageNumber(), 1);
  h_.Activate(form);
  h_.Activate(folders);
  EXPECT_EQ(h_.Ui().Prompts().size(), 1u) << "opened again";
}

// A sort that refuses a record says so and the list shows the numbers in the
// order they were handed over.
TEST_F(ExtendedSearchTest, ARefusedSortListsInTheHandedOverOrder) {
  ExtendedSearchForm& form = OpenSearch(true);
  Criterion(form, "Invoice No", "Contains", "INV");
  int released = 0;
  results::SetSortCalls({[](int16_t, int16_t) -> int16_t { return 0; },
                         [&](const std::string&) -> int16_t { return ++released == 3 ? 1 : 0; }, nullptr,
                         []() -> int16_t { return 0; }});
  Search(form, forms::vbOK);
  MatchedList& list = ActiveList("extdresults");
  EXPECT_EQ(released, 3) << "the sort stops at the refusal";
  ASSERT_EQ(h_.Ui().Prompts().size(), 2u);
  EXPECT_EQ(h_.Ui().Prompts()[1], "Can't sort records.");
  EXPECT_EQ(h_.Ui().MessageBoxes().back().buttons & 0x30, forms::vbExclamation);
  EXPECT_FALSE(list.Walk()->SortedOrder());
  EXPECT_EQ(list.Walk()->Next(0), std::stoi(ExtendedMatchNumbers.at(1)));
  EXPECT_GT(list.List->ItemCount(), 0);
}

// More found than the configured limit: the question says so and the list
// gets the limit's worth.
TEST_F(ExtendedSearchTest, MoreFoundThanTheLimitHandsOverTheLimit) {
  ExtendedSearchForm& form = OpenSearch(true);
  const int16_t limit = core::SortLimit;
  core::SortLimit = 500;
  core::db_io_set_connection(core::MainConnection);
  core::db_io_open(kExt, "");
  ASSERT_EQ(core::db_io_erc, 0);
  core::db_io_transtart(core::MainConnection, 0);
  for (int n = 1; n <= 600; ++n) {
    core::ClearRecordBuffer(kExt);
    for (const core::FieldDescriptor* date : {&core::EXT_date1, &core::EXT_date2, &core::EXT_date3})
      core::SetField(*date, std::string(" "));
    core::SetField(core::EXT_type, std::string("D"));
    core::SetField(core::EXT_internal_no, int32_t{5000 + n});
    core::SetField(core::EXT_text1, std::string("BULK"));
    core::db_io_add(kExt);
    ASSERT_EQ(core::db_io_erc, 0);
  }
  core::db_io_tranend(core::MainConnection, 1);
  core::db_io_close(kExt);

  // The list as it is handed over (its numbers are no documents of the sample).
  app::RegisterForm("extdresults", []() -> forms::Form& { return forms::Load<DoubleForm>("extdresults"); });
  Criterion(form, "Invoice No", "Equal To", "BULK");
  EXPECT_EQ(Search(form, forms::vbOK),
            " There were 600 records found. Only the first 500 records are available for viewing. Click OK to "
            "display the records or Cancel to perform another search");
  EXPECT_EQ(ExtendedMatchNumbers.size(), 501u);
  ASSERT_NE(forms::Forms().FindByName("extdresults"), nullptr);
  EXPECT_EQ(forms::Forms().FindByName("extdresults")->Tag(), "500");
  core::SortLimit = limit;
}

// End to end with the real detail windows: the list's OK opens the document,
// whose Extend shows that document's extended metadata.
TEST_F(ExtendedSearchTest, TheListOpensTheDocumentWhoseExtendShowsItsValues) {
  for (const char* name : kDetailWindows) app::UnregisterForm(name);
  details::RegisterDetailWindows();
  ExtendedSearchForm& form = OpenSearch(true);
  Criterion(form, "Supplier", "Contains", "o'brien");
  Search(form, forms::vbOK);
  MatchedList& list = ActiveList("extdresults");
  ASSERT_GT(list.List->ItemCount(), 0);
  const std::string registration = list.List->SubItem(1, 1);
  list.List->SetSelectedItem(1);
  h_.Ui().ClearRecords();
  h_.Click(list, "OK");
  h_.Process();
  forms::Form* document = forms::Forms().FindByName("DocFrm");
  if (document == nullptr) document = forms::Forms().FindByName("ADV0");
  ASSERT_NE(document, nullptr) << ::testing::PrintToString(h_.Ui().Prompts());
  h_.Activate(*document);
  h_.Process();
  const char* extend = document->Name() == "DocFrm" ? "Command1" : "Command5";
  ASSERT_TRUE(document->FindControl(extend)->Enabled());
  h_.Click(*document, extend);
  h_.Process();
  auto* extended = dynamic_cast<ExtendedForm*>(app::LoadedForm("frmExtend"));
  ASSERT_NE(extended, nullptr);
  h_.Activate(*extended);
  h_.Process();
  EXPECT_EQ(extended->Caption(), "Extended Metadata - Doc Registration No. " + registration);
  EXPECT_EQ(extended->Extfield[1]->Text(), "O'Brien & Sons");
  EXPECT_TRUE(extended->Extfield[0]->Text().starts_with("INV-")) << extended->Extfield[0]->Text();
}

TEST_F(ExtendedSearchTest, TheWalkPagesSortsAndFallsBackToTheHandedOverOrder) {
  Start();
  // Documents 30 down to 1, a number twice and one that is no document.
  std::vector<std::string> numbers{""};
  for (int n = 30; n >= 1; --n) numbers.push_back(core::PadToLength(std::to_string(n), 8));
  numbers.push_back("5       ");
  numbers.push_back("99999999");
  MatchWalk walk(MatchKind::Documents, numbers, static_cast<int32_t>(numbers.size()) - 1);
  EXPECT_EQ(walk.Count(), 31) << "the repeated number once";
  EXPECT_EQ(walk.Next(0), 30);
  EXPECT_EQ(walk.Next(30), 29);
  EXPECT_EQ(walk.Next(99999999), 0);

  ASSERT_EQ(walk.Sort(nullptr), MatchSortOutcome::Sorted);
  // Pages of 7 cover every readable document once, in registration order.
  std::vector<std::string> registrations;
  int32_t start = 0, eliminated = 0;
  int pages = 0;
  for (MatchPage page = walk.Fill(start, 7, {}); page.rows > 0; page = walk.Fill(start, 7, {})) {
    ++pages;
    eliminated += page.eliminated;
    for (const auto& cells : page.cells) registrations.push_back(cells[1]);
    start = page.keys.back();
    if (page.rows < 7) break;
  }
  EXPECT_EQ(registrations.size(), 30u);
  EXPECT_TRUE(std::is_sorted(registrations.begin(), registrations.end()));
  EXPECT_EQ(pages, 5);
  EXPECT_EQ(walk.Fill(start, 7, {}).rows, 0) << "past the last page";

  // A sort that cannot begin leaves the handed-over order.
  results::SetSortCalls({[](int16_t, int16_t) -> int16_t { return 1; }, nullptr, nullptr, []() -> int16_t { return 0; }});
  EXPECT_EQ(walk.Sort(nullptr), MatchSortOutcome::NotBegun);
  EXPECT_FALSE(walk.SortedOrder());
  EXPECT_EQ(walk.Next(0), 30);
  results::SetSortCalls({});

  EXPECT_EQ(PageHeading("MATCHED DOCUMENTS LIST - ", 3, false), "MATCHED DOCUMENTS LIST - Page 3 of 3");
  EXPECT_EQ(PageHeading("MATCHED FILES LIST - ", 2, true), "MATCHED FILES LIST - Page 2");
  EXPECT_EQ(EliminationNote(MatchKind::Documents, 1), "1 record was eliminated from this page");
  EXPECT_EQ(EliminationNote(MatchKind::Folders, 1), "1 record has been eliminated from this page");
  EXPECT_EQ(EliminationNote(MatchKind::Folders, 3), "3 records were eliminated from this page");
}

ExtendedForm& OpenExtended(const std::string& key, const std::string& internal_no) {
  core::ExtendedFormKey = key;
  core::ExtendedFormMode = kViewMode;
  core::ExtendedFormIntNo = internal_no;
  auto& form = dynamic_cast<ExtendedForm&>(app::NewForm("frmExtend"));
  form.Show();
  return form;
}

TEST_F(ExtendedSearchTest, ExtendedWindowLaysOutItsSlotsAndShowsItsOwnRecord) {
  Start().Show();
  ExtendedForm& first = OpenExtended("C11", "5");
  h_.Activate(first);
  h_.Process();
  EXPECT_TRUE(first.Caption().starts_with("Extended Metadata - Doc Registration No. ")) << first.Caption();
  EXPECT_EQ(first.Extfield[0]->Text(), "INV-1005");
  EXPECT_FALSE(first.Extfield[2]->Visible()) << "no caption for slot 2";
  EXPECT_TRUE(first.Extfield[11]->Visible());
  EXPECT_TRUE(first.Extfield[0]->Locked()) << "view mode";
  EXPECT_FALSE(first.cmdCancel->Visible());
  Keep(first, "frmExtend");

  // A second window for another record; the first keeps its own values.
  ExtendedForm& second = OpenExtended("C10", "3");
  h_.Activate(second);
  EXPECT_EQ(second.Caption(), "Extended Metadata");
  h_.Activate(first);
  h_.Process();
  EXPECT_EQ(first.Extfield[0]->Text(), "INV-1005");
  EXPECT_NE(second.Extfield[0]->Text(), "INV-1005");

  // Esc closes it as OK does.
  h_.Key(first, "cmdOK", Qt::Key_Escape);
  h_.Process();
  EXPECT_FALSE(first.Visible());
  EXPECT_TRUE(first.IsLoaded());
}

// F1 on the window opens the program's help file at the window's own topic,
// and at the shared one in the program that shares the launcher's help file
// under that name.
TEST_F(ExtendedSearchTest, F1OnTheExtendedWindowOpensItsTopicOrTheSharedOne) {
  Start().Show();
  forms::SetAppHelpFile("P:\\ZIREDAR.OVA");
  ExtendedForm& own = OpenExtended("C10", "3");
  h_.Activate(own);
  h_.Ui().ClearRecords();
  h_.Key(own, "cmdOK", Qt::Key_F1);
  ASSERT_EQ(h_.Ui().HelpCalls().size(), 1u);
  EXPECT_EQ(h_.Ui().HelpCalls()[0].data, std::to_string(core::help::kExtendedMetadata));
  h_.Ui().ClearRecords();
  own.Unload();

  char* const name = program_invocation_short_name;
  program_invocation_short_name = const_cast<char*>("dozedavi.exe");
  ExtendedForm& shared = OpenExtended("C10", "3");
  program_invocation_short_name = name;
  h_.Activate(shared);
  h_.Key(shared, "cmdOK", Qt::Key_F1);
  ASSERT_EQ(h_.Ui().HelpCalls().size(), 1u);
  EXPECT_EQ(h_.Ui().HelpCalls()[0].file, "P:\\ZIREDAR.OVA");
  EXPECT_EQ(h_.Ui().HelpCalls()[0].command, forms::HELP_CONTEXT);
  EXPECT_EQ(h_.Ui().HelpCalls()[0].data, "3");
  shared.Unload();
  forms::SetAppHelpFile("");
}

TEST_F(ExtendedSearchTest, ExtendedWindowPlacesTabsAndChecksItsBoxes) {
  Start().Show();
  ExtendedForm& form = OpenExtended("C10", "1");
  core::ExtendedFieldLayoutTable layout;
  layout.captions[0] = "Zero";
  layout.captions[1] = "One";
  layout.captions[12] = "Count";
  layout.captions[18] = "Date";
  layout.captions[10] = "Memo";
  layout.label_lefts = {};
  layout.label_lefts.fill(-1);
  layout.label_lefts[0] = 200;
  layout.label_tops[0] = 960;  // box at 780
  layout.label_lefts[1] = 3799;
  layout.label_tops[1] = 240;  // box at 60
  layout.label_lefts[12] = 3800;
  layout.label_tops[12] = 600;
  layout.form_height = 5000;
  form.LayOutFields(layout);
  EXPECT_EQ(form.ExtLabel[0]->Left(), 200);
  EXPECT_EQ(form.ExtLabel[0]->Top(), 780);
  EXPECT_EQ(form.Extfield[0]->Left(), 200 + 1875 + 50);
  EXPECT_EQ(form.Extfield[0]->Top(), 780);
  EXPECT_FALSE(form.Extfield[2]->Visible());
  EXPECT_TRUE(form.date1[0]->Visible());
  // Left column (labels below 3800) by box top, then the right column.
  EXPECT_EQ(form.Extfield[1]->TabIndex(), 0);
  EXPECT_EQ(form.Extfield[0]->TabIndex(), 1);
  EXPECT_EQ(form.Extfield[10]->TabIndex(), 2);
  EXPECT_EQ(form.Extfield[12]->TabIndex(), 3);
  EXPECT_EQ(form.date1[0]->TabIndex(), 4);

  // Numbers: "1,234.50" and "-7" stand; "12a" is refused and emptied.
  h_.Ui().ClearRecords();
  form.Extfield[12]->SetText("1,234.50");
  form.Extfield[13]->SetText("-7");
  form.Extfield[14]->SetText("12a");
  EXPECT_EQ(form.Extfield[12]->Text(), "1,234.50");
  EXPECT_EQ(form.Extfield[13]->Text(), "-7");
  EXPECT_EQ(form.Extfield[14]->Text(), "");
  EXPECT_EQ(h_.Ui().Prompts(), std::vector<std::string>{"The number entered is not numerical."});
  // The memo shows its scroll bar from five line breaks on.
  form.Extfield[10]->SetText("1\r\n2\r\n3\r\n4\r\n5");
  EXPECT_FALSE(form.Extfield[10]->VerticalScrollBarShown());
  form.Extfield[10]->SetText("1\r\n2\r\n3\r\n4\r\n5\r\n6");
  EXPECT_TRUE(form.Extfield[10]->VerticalScrollBarShown());
}

}  // namespace
}  // namespace brev::extmeta
