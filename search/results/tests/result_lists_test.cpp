// The matched-records lists in the search program: a real word search of
// the sample database, the list opened as a search form hands over to it,
// paged, a record opened through the detail window opener and the list
// printed to a text file.

#include <fstream>
#include <functional>
#include <sstream>

#include <QCoreApplication>
#include <QMouseEvent>

#include "app/child_forms.h"
#include "app/result_handoff.h"
#include "app_fixture.h"
#include "core/dictionary_fields.h"
#include "core/session.h"
#include "core/field_access.h"
#include "core/field_at.h"
#include "core/global_listing.h"
#include "core/index_query.h"
#include "core/unreachable_records.h"
#include "forms/forms_collection.h"
#include "forms/button_controls.h"
#include "forms/container_controls.h"
#include "forms/list_controls.h"
#include "forms/text_controls.h"
#include "forms/view_controls.h"
#include "results/result_list_form.h"
#include "linked_index.h"
#include "unreachable_reads.h"
#include "word_index_db.h"

namespace brev::results {
namespace {

using app::testing::AppFixture;
using app::testing::DoubleForm;

constexpr int kDocuments = 25;

void Add(RecordFile file, std::initializer_list<std::pair<core::FieldDescriptor, core::FieldValue>> fields) {
  core::ClearRecordBuffer(file);
  for (const auto& [field, value] : fields) core::SetField(field, value);
  core::db_io_add(file);
  ASSERT_EQ(core::db_io_erc, 0) << "add to file " << file;
}

std::vector<app::ResultLabel> Labels(std::initializer_list<std::pair<const char*, const char*>> captions) {
  std::vector<app::ResultLabel> labels;
  for (const auto& [name, caption] : captions) labels.push_back({name, caption, std::nullopt});
  return labels;
}

// A search form as the lists' Cancel refills it.
class SearchDouble : public DoubleForm {
 public:
  explicit SearchDouble(const std::string& name) : DoubleForm(name) {
    for (int n = 1; n <= 4; ++n) Add<forms::TextBox>("Text" + std::to_string(n));
    // Three groups of options, each in its own frame.
    int option = 0;
    for (int group = 1; group <= 3; ++group) {
      auto* frame = Add<forms::Frame>("Frame" + std::to_string(group));
      for (int n = 0; n < (group == 3 ? 2 : 3); ++n)
        Add<forms::OptionButton>("Option" + std::to_string(++option), forms::In(*frame));
    }
  }
  std::string Line(int n) { return FindControl("Text" + std::to_string(n))->Text(); }
  std::vector<int> Chosen() {
    std::vector<int> chosen;
    for (int n = 1; n <= 8; ++n)
      if (static_cast<forms::OptionButton*>(FindControl("Option" + std::to_string(n)))->Value()) chosen.push_back(n);
    return chosen;
  }
};

// A detail window as the lists open it: what was current when it loaded.
class DetailDouble : public DoubleForm, public app::AcceptsDirInfo {
 public:
  explicit DetailDouble(const std::string& name) : DoubleForm(name) {}
  void setDirInfo(int16_t handle, const std::string& folder, const std::string& prefix) override {
    dir_info = {std::to_string(handle), folder, prefix};
  }
  std::vector<std::string> dir_info;
  std::string registration;

 protected:
  void Form_Load() override {
    DoubleForm::Form_Load();
    registration = core::TrimRight(core::FieldText(core::DOCS_registration));
  }
};

class ResultLists : public AppFixture {
 protected:
  ResultLists() {
    core::InitFileCodes();
    core::InitDataDictionary();
    int16_t connection = -1;
    core::db_io_connect(1, connection);
    core::db_io_setDirectory(connection, "data\\general", "GEN");
    core::db_io_set_connection(connection);
    core::db_io_open(kDocs, "");
    for (int n = 1; n <= kDocuments; ++n)
      Add(kDocs, {{core::DOCS_registration, "ZR" + std::to_string(n)},
                  {core::DOCS_internal_no, 900000 + n},
                  {core::DOCS_on_file, std::string("N")},
                  {core::DOCS_abstract, std::string(n == 3   ? "panda "
                                                    : n == 7 ? "llama "
                                                             : "") +
                                            "zebra report " + std::to_string(n)},
                  {core::DOCS_author, std::string("Smith S")}});
    // Attached to a folder that does not exist.
    Add(kDocs, {{core::DOCS_registration, std::string("ZR99")},
                {core::DOCS_internal_no, 900099},
                {core::DOCS_on_file, std::string("Y")},
                {core::DOCS_file_no, std::string("GONE-1")},
                {core::DOCS_file_part_no, std::string("0002")},
                {core::DOCS_abstract, std::string("bison report")},
                {core::DOCS_author, std::string("Smith S")}});
    core::db_io_close(kDocs);
    core::db_io_open(kFile, "");
    for (int n = 1; n <= 3; ++n)
      Add(kFile, {{core::FILE_no, "ZZ-" + std::to_string(n)},
                  {core::FILE_part_no, std::string("0001")},
                  {core::FILE_internal_no, 900000 + n},
                  {core::FILE_title1, "zebra crossing " + std::to_string(n)}});
    core::db_io_close(kFile);
    const indexbuild::DatabaseIndexResult built = indexbuild::BuildDatabaseIndex(connection, false);
    EXPECT_EQ(built.status, 0) << built.failed_call;
    // Rewritten after indexing: the index still names it, the re-check drops it.
    core::db_io_open(kDocs, "");
    core::SetField(core::FieldAt(kDocs, 24, 8), std::string("00900003"));
    core::db_io_read(kDocs, 1, 1);
    core::SetField(core::DOCS_abstract, std::string("quokka report"));
    core::db_io_rewrite(kDocs);
    core::db_io_close(kDocs);
    core::db_io_disconnect(1, connection);
    core::db_io_appTerminate();
    testing::BindLinkedIndexLibrary();
    Start();
    RegisterResultForms();
    for (const char* name : {"sak0", "pak0", "sdk0", "pdk0"})
      app::RegisterForm(name, [n = std::string(name)]() -> forms::Form& { return forms::Load<SearchDouble>(n); });
    for (const char* name : {"DocFrm", "ADV0", "FIC0"})
      app::RegisterForm(name, [n = std::string(name)]() -> forms::Form& { return forms::Load<DetailDouble>(n); });
  }
  ~ResultLists() override {
    forms::Forms().UnloadAll();
    testing::UnbindLinkedIndexLibrary();
    for (const char* name : {"sal0", "sdl0", "BCL0", "sak0", "pak0", "sdk0", "pdk0", "DocFrm", "ADV0", "FIC0"})
      app::UnregisterForm(name);
  }

  // The words search form's run: the query the list will walk.
  static void SearchDocuments(const std::string& words) { Search(words, 1); }
  static void Search(const std::string& words, short field_group) {
    app::NextFormConnection = core::MainConnection;  // as the menu sets it for its search forms
    ::index_option(0, 0, 0, 0);
    core::db_io_index_start(1000000);
    std::string text = words;
    ASSERT_EQ(::index_search(text.data(), field_group, 0), 0);
  }

  // Opens sal0 as the words search form hands over to it.
  ResultListForm* OpenDocumentsList(const char* sort_field = "0") {
    return OpenList("sak0", "sal0",
                    Labels({{"DoRestriction", "N"}, {"SortField", sort_field}, {"Ascending", "-1"}, {"text1", "zebra"},
                            {"text3", "smith"}, {"opt1", "2"}, {"opt2", "9"}, {"opt3", "2"}, {"parent", "W"}}));
  }
  ResultListForm* OpenList(const char* search_form, const char* list, const std::vector<app::ResultLabel>& labels) {
    auto& caller = h_.Load<SearchDouble>(search_form);
    app::HandOffToResultList(caller, list, labels, "Search result");
    h_.Process();  // the first activation runs from the event loop
    return dynamic_cast<ResultListForm*>(forms::Forms().FindByName(list));
  }

  std::string Heading(ResultListForm& list) { return h_.Text(list, "Label2"); }
  forms::ListView& View(ResultListForm& list) { return static_cast<forms::ListView&>(h_.Find(list, "lsvTable")); }
};

TEST_F(ResultLists, WordsSearchListIsPagedOpenedAndPrinted) {
  SearchDocuments("ZEBRA");
  ResultListForm* opened = OpenDocumentsList();
  ASSERT_NE(opened, nullptr) << ::testing::PrintToString(h_.Ui().Prompts());
  ResultListForm& list = *opened;
  forms::ListView& view = View(list);
  const int per_page = view.ItemCount();
  ASSERT_GT(per_page, 5);
  ASSERT_LT(per_page, kDocuments - 1);
  EXPECT_EQ(Heading(list).rfind("MATCHED DOCUMENTS LIST - Page 1", 0), 0u) << Heading(list);
  EXPECT_NE(Heading(list).find("(1 record was eliminated from this page)"), std::string::npos) << Heading(list);
  EXPECT_EQ(view.ItemText(1).size() > 0, true);
  EXPECT_EQ(view.SubItem(1, 1), "ZR1");
  EXPECT_EQ(view.SubItem(1, 6), "Smith S / zebra report 1");
  EXPECT_EQ(view.SubItem(1, 7), "Loose");
  EXPECT_TRUE(h_.Find(list, "Nxt").Enabled());
  EXPECT_FALSE(h_.Find(list, "Prev").Enabled());

  // Page by page to the end; the last page says "of".
  int pages = 1, listed = per_page;
  while (h_.Find(list, "Nxt").Enabled()) {
    h_.Click(list, "Nxt");
    ++pages;
    listed += view.ItemCount();
  }
  EXPECT_EQ(listed, kDocuments - 1) << "the rewritten record is dropped";
  EXPECT_EQ(list.PageNumber(), pages);
  h_.Click(list, "Prev");
  EXPECT_EQ(list.PageNumber(), pages - 1);
  EXPECT_TRUE(h_.Find(list, "Nxt").Enabled());

  // OK opens the chosen document in a new loose document window.
  view.SetSelectedItem(2);
  const std::string chosen = view.SubItem(2, 1);
  h_.Click(list, "ok");
  auto* detail = dynamic_cast<DetailDouble*>(forms::Forms().FindByName("DocFrm"));
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->registration, chosen);
  ASSERT_EQ(detail->dir_info.size(), 3u);
  EXPECT_EQ(detail->dir_info[2], "GEN");

  // The record's window already open: OK brings it to the front, opens none.
  std::string caption;
  ASSERT_TRUE(app::DetailWindowCaption("Document", caption));
  detail->SetCaption(caption);
  h_.Activate(list);
  h_.Click(list, "ok");
  int windows = 0;
  for (forms::Form* form : forms::Forms())
    if (form != nullptr && form->Name() == "DocFrm") ++windows;
  EXPECT_EQ(windows, 1);
  EXPECT_EQ(detail->loads, 1);
  EXPECT_EQ(app::MainWindow()->ActiveForm(), detail);

  // Printed to a text file: every listed record, whatever page is shown.
  const std::string path = (dir_.path() / "list.txt").string();
  h_.Ui().ClearRecords();
  h_.Ui().QueuePrinter(true, true);
  h_.Ui().QueueFile(path);
  h_.Click(list, "PrintDocs");
  EXPECT_EQ(h_.Ui().Prompts().back(), " 24 documents were printed");
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().rfind("SELECTED DOCUMENT LIST", 0), 0u);
  EXPECT_NE(text.str().find("Reg No : ZR25"), std::string::npos);
  EXPECT_EQ(text.str().find("Reg No : ZR3\r"), std::string::npos);
  EXPECT_TRUE(list.Enabled());
  EXPECT_EQ(core::StartupComplete, -1);

}

TEST_F(ResultLists, AllEliminatedGoesBackToTheSearchForm) {
  SearchDocuments("PANDA");  // only the rewritten record held it when it was indexed
  EXPECT_EQ(OpenDocumentsList(), nullptr) << "the list closed";
  EXPECT_EQ(h_.Ui().Prompts().back(), "All records in the initial estimate were eliminated");
  forms::Form* search = forms::Forms().FindByName("sak0");
  ASSERT_NE(search, nullptr) << "the search form is shown again";
  EXPECT_TRUE(search->IsLoaded());
}

TEST_F(ResultLists, OneRecordPrintedAndTheSortedView) {
  SearchDocuments("LLAMA");
  ResultListForm* list = OpenDocumentsList();
  ASSERT_NE(list, nullptr) << ::testing::PrintToString(h_.Ui().Prompts());
  EXPECT_EQ(Heading(*list), "MATCHED DOCUMENTS LIST - Page 1 of 1");
  EXPECT_FALSE(h_.Find(*list, "Nxt").Enabled());
  h_.Ui().QueuePrinter(true, true);
  h_.Ui().QueueFile((dir_.path() / "one.txt").string());
  h_.Click(*list, "PrintDocs");
  EXPECT_EQ(h_.Ui().Prompts().back(), "1 document was printed");

  // Sorted by registration number, descending: ZR9 before ZR25 before ZR1.
  SearchDocuments("ZEBRA");
  list = OpenList("sak0", "sal0",
                  Labels({{"DoRestriction", "N"}, {"SortField", "1"}, {"Ascending", "0"}, {"parent", "W"}}));
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->SortedView());
  EXPECT_EQ(View(*list).SubItem(1, 1), "ZR9");
  EXPECT_EQ(View(*list).SubItem(2, 1), "ZR8");
}

TEST_F(ResultLists, ACutSortedViewPrintsEveryRecordSorted) {
  core::SortLimit = 5;
  SearchDocuments("ZEBRA");
  ResultListForm* list = OpenList("sak0", "sal0",
                                  Labels({{"DoRestriction", "N"}, {"SortField", "1"}, {"Ascending", "0"},
                                          {"parent", "W"}}));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(h_.Ui().Prompts().front(), "Only first 5 records are available for viewing in sorted order.");
  const std::string path = (dir_.path() / "sorted.txt").string();
  h_.Ui().QueuePrinter(true, true);
  h_.Ui().QueueFile(path);
  h_.Ui().ClearRecords();
  h_.Click(*list, "PrintDocs");
  // The list then starts again as at its first activation, cut again.
  EXPECT_EQ(h_.Ui().Prompts(), (std::vector<std::string>{" 24 documents were printed",
                                                         "Only first 5 records are available for viewing in sorted order."}));
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<std::string> printed;
  for (std::string::size_type at = 0; (at = text.str().find("Reg No : ", at)) != std::string::npos; at += 9)
    printed.push_back(text.str().substr(at + 9, text.str().find('\r', at) - at - 9));
  ASSERT_EQ(printed.size(), 24u);
  EXPECT_EQ(std::vector<std::string>(printed.begin(), printed.begin() + 8),
            (std::vector<std::string>{"ZR9", "ZR8", "ZR7", "ZR6", "ZR5", "ZR4", "ZR25", "ZR24"}))
      << "descending by the registration number's bytes, beyond the five shown";
}

// The server taken away under each step of a list: the walk to the next
// page, the sorted view's opening, the print and the chosen record's detail
// window. Each step tells the failed read once, with the server named, and
// never as records that are not there: no "eliminated", no count of printed
// documents, no detail window of a record that could not be read.
TEST_F(ResultLists, EachStepWhoseRecordsCannotBeReadSaysSoWithTheServer) {
  const std::string server = [] {
    const std::string message = core::UnreachableRecordsMessage();
    return message.substr(0, message.find(" Erc = "));
  }();
  const std::string printed_to = (dir_.path() / "away.txt").string();
  const struct {
    const char* step;
    const char* sort_field;
    std::function<void(ResultListForm*&)> act;  // the list open before, or nullptr to open it under the step
  } steps[] = {
      {"the next page", "0", [&](ResultListForm*& list) { h_.Click(*list, "Nxt"); }},
      {"the sorted view", "1",
       [&](ResultListForm*& list) {
         list = OpenList("sak0", "sal0",
                         Labels({{"DoRestriction", "N"}, {"SortField", "1"}, {"Ascending", "0"}, {"parent", "W"}}));
       }},
      {"the print", "0",
       [&](ResultListForm*& list) {
         h_.Ui().QueuePrinter(true, true);
         h_.Ui().QueueFile(printed_to);
         h_.Click(*list, "PrintDocs");
       }},
      {"the detail window", "0",
       [&](ResultListForm*& list) {
         View(*list).SetSelectedItem(2);
         h_.Click(*list, "ok");
       }},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    SearchDocuments("ZEBRA");
    const bool opened_under_the_step = std::string(s.sort_field) != "0";
    ResultListForm* list = opened_under_the_step ? nullptr : OpenDocumentsList();
    ASSERT_TRUE(opened_under_the_step || list != nullptr) << ::testing::PrintToString(h_.Ui().Prompts());
    h_.Ui().ClearRecords();
    {
      const core::testkit::UnreachableReads away(core::testkit::UnreachableReads::kEveryFile);
      s.act(list);
      h_.Process();
    }
    const std::vector<std::string> prompts = h_.Ui().Prompts();
    ASSERT_EQ(prompts.size(), 1u) << ::testing::PrintToString(prompts);
    EXPECT_NE(prompts[0].find(server), std::string::npos) << prompts[0];
    EXPECT_NE(prompts[0].find("94"), std::string::npos) << prompts[0];
    for (const char* none : {"eliminated", "printed", "No record"})
      EXPECT_EQ(prompts[0].find(none), std::string::npos) << prompts[0];
    EXPECT_EQ(forms::Forms().FindByName("DocFrm"), nullptr) << "no detail window of a record not read";
    for (const char* name : {"DocFrm", "sal0", "sak0"})
      while (forms::Form* open = forms::Forms().FindByName(name))
        if (!open->Unload()) break;
    h_.Process();
  }
}

TEST_F(ResultLists, CancelRefillsTheWordsSearchForm) {
  SearchDocuments("ZEBRA");
  ResultListForm* list = OpenDocumentsList();
  ASSERT_NE(list, nullptr);
  h_.Click(*list, "goback");
  h_.Process();
  EXPECT_EQ(forms::Forms().FindByName("sal0"), nullptr);
  auto* search = dynamic_cast<SearchDouble*>(forms::Forms().FindByName("sak0"));
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(search->Line(1), "zebra");
  EXPECT_EQ(search->Line(3), "smith");
  EXPECT_EQ(search->Chosen(), (std::vector<int>{2, 8})) << "opt2 9 sets no option of its group";
}

TEST_F(ResultLists, PhraseListCancelsIntoThePhraseFormAndCtrlRightClickNamesTheForm) {
  SearchDocuments("ZEBRA");
  ResultListForm* list =
      OpenList("pak0", "sal0",
               Labels({{"DoRestriction", "N"}, {"SortField", "0"}, {"Ascending", "-1"}, {"text1", "zebra report"},
                       {"text2", "smith"}, {"text3", "not a phrase line"}, {"opt1", "2"}, {"parent", "P"}}));
  ASSERT_NE(list, nullptr) << ::testing::PrintToString(h_.Ui().Prompts());
  h_.Ui().ClearRecords();
  const QPointF corner(2, 2);
  QMouseEvent plain(QEvent::MouseButtonPress, corner, list->mapToGlobal(corner), Qt::RightButton, Qt::RightButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(list, &plain);
  EXPECT_TRUE(h_.Ui().Prompts().empty());
  QMouseEvent with_ctrl(QEvent::MouseButtonPress, corner, list->mapToGlobal(corner), Qt::RightButton, Qt::RightButton,
                        Qt::ControlModifier);
  QCoreApplication::sendEvent(list, &with_ctrl);
  EXPECT_EQ(h_.Ui().Prompts(), std::vector<std::string>{"Form name: SAL0"});

  h_.Click(*list, "goback");
  h_.Process();
  auto* search = dynamic_cast<SearchDouble*>(forms::Forms().FindByName("pak0"));
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(search->Line(1), "zebra report");
  EXPECT_EQ(search->Line(2), "smith");
  EXPECT_EQ(search->Line(3), "") << "a phrase form has two lines";
  EXPECT_TRUE(search->Chosen().empty()) << "and no options";
}

TEST_F(ResultLists, FoldersListPagesAndOpensTheFolder) {
  Search("ZEBRA", 0);
  ResultListForm* list = OpenList("sdk0", "sdl0",
                                  Labels({{"DoRestriction", "N"}, {"SortField", "0"}, {"Ascending", "-1"},
                                          {"text1", "zebra"}, {"opt1", "1"}, {"opt2", "2"}, {"parent", "W"}}));
  ASSERT_NE(list, nullptr) << ::testing::PrintToString(h_.Ui().Prompts());
  EXPECT_EQ(Heading(*list), "MATCHED FILES LIST - Page 1 of 1");
  forms::ListView& view = static_cast<forms::ListView&>(h_.Find(*list, "Table1"));
  ASSERT_EQ(view.ItemCount(), 3);
  EXPECT_EQ(view.ItemText(1), "ZZ-1");
  EXPECT_EQ(view.SubItem(1, 1), "1");
  view.SetSelectedItem(3);
  h_.Click(*list, "OK");
  auto* folder = dynamic_cast<DetailDouble*>(forms::Forms().FindByName("FIC0"));
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(folder->connection_at_load, core::MainConnection);
  h_.Click(*list, "goback");
  h_.Process();
  auto* search = dynamic_cast<SearchDouble*>(forms::Forms().FindByName("sdk0"));
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(search->Chosen(), (std::vector<int>{1, 5}));
}

// A later search replaced the result the list walks: it keeps its rows
// and no longer pages or prints.
TEST_F(ResultLists, StaleListKeepsItsRows) {
  SearchDocuments("ZEBRA");
  ResultListForm* list = OpenDocumentsList();
  ASSERT_NE(list, nullptr);
  list->Nxt_Click();
  ASSERT_EQ(list->PageNumber(), 2);
  const int rows = View(*list).ItemCount();
  ASSERT_GT(rows, 0);
  // A later search replaces the result: page 2 of it would be empty.
  SearchDocuments("LLAMA");
  auto& other = h_.Load<DoubleForm>("other");
  h_.Activate(other);
  h_.Activate(*list);
  h_.Process();
  list->setWindowState(Qt::WindowMaximized);
  h_.Process();
  EXPECT_FALSE(h_.Find(*list, "PrintDocs").Enabled());
  EXPECT_FALSE(h_.Find(*list, "Nxt").Enabled());
  EXPECT_FALSE(h_.Find(*list, "Prev").Enabled());
  EXPECT_EQ(View(*list).ItemCount(), rows) << "the resize keeps the rows shown";
}

TEST_F(ResultLists, PageKeysSizesAndMessages) {
  SearchDocuments("ZEBRA");
  ResultListForm* list = OpenDocumentsList();
  ASSERT_NE(list, nullptr);
  forms::ListView& view = View(*list);
  h_.Ui().ClearRecords();
  // Once the window is active, where its list holds the focus.
  h_.Activate(*list);
  view.SetSelectedItem(0);
  h_.Click(*list, "ok");
  EXPECT_EQ(h_.Ui().Prompts(), std::vector<std::string>{"No record selected to be shown"});

  view.SetSelectedItem(view.ItemCount());
  h_.Key(*list, "lsvTable", Qt::Key_PageDown);
  EXPECT_EQ(list->PageNumber(), 2) << "one page per key press";
  EXPECT_EQ(view.SelectedItem(), view.ItemCount());
  view.SetSelectedItem(1);
  h_.Key(*list, "lsvTable", Qt::Key_PageUp);
  EXPECT_EQ(list->PageNumber(), 1);

  list->Move(0, 0, 3000, 2000);
  h_.Process();
  EXPECT_NEAR(list->Width(), 8070, 15) << "raised to the minimum (to the pixel)";
  EXPECT_NEAR(list->Height(), 4630, 15);
}

// Page 1 full, every later hit failing its re-check: Next finds a page
// without rows, which must not go on showing page 1's.
TEST_F(ResultLists, AnEmptyLastPageShowsNoRows) {
  SearchDocuments("ZEBRA");
  ResultListForm* list = OpenDocumentsList();
  ASSERT_NE(list, nullptr);
  const int per_page = View(*list).ItemCount();
  const std::string last_on_page = View(*list).SubItem(per_page, 1);  // "ZR<n>"
  const int last = std::stoi(last_on_page.substr(2));
  core::SetIndexQueryCalls(testing::LinkedIndexQueries([last](char* text) -> int16_t {
    const std::string words(text);
    const size_t at = words.find("zebra report ");
    return at != std::string::npos && std::stoi(words.substr(at + 13)) <= last ? 1 : 0;
  }));
  ASSERT_TRUE(h_.Find(*list, "Nxt").Enabled()) << "a further hit exists";
  h_.Click(*list, "Nxt");
  EXPECT_EQ(View(*list).ItemCount(), 0);
  EXPECT_FALSE(h_.Find(*list, "Nxt").Enabled());
  h_.Click(*list, "Prev");
  EXPECT_EQ(View(*list).ItemCount(), per_page);
}

// A page whose records cannot be read (the server stopped under the list):
// the failure is told once and the page shows no rows; Next is off, and Prev
// leads back to the pages read before it, or reads the first page again.
TEST_F(ResultLists, APageThatCannotBeReadKeepsThePagesBeforeItReachable) {
  SearchDocuments("ZEBRA");
  ResultListForm* list = OpenDocumentsList();
  ASSERT_NE(list, nullptr);
  forms::ListView& view = View(*list);
  const std::string first_of_page_1 = view.SubItem(1, 1);
  // The page the button leads to cannot be read.
  const auto unreadable = [&](const char* button, int page) {
    SCOPED_TRACE(button);
    h_.Activate(*list);  // shown and in front before the records go
    h_.Ui().ClearRecords();
    {
      const core::testkit::UnreachableReads unreachable(kDocs);
      h_.Click(*list, button);
    }
    ASSERT_EQ(h_.Ui().Prompts().size(), 1u) << ::testing::PrintToString(h_.Ui().Prompts());
    EXPECT_TRUE(h_.Ui().Prompts()[0].starts_with("Error #94 while reading DOCS rec.")) << h_.Ui().Prompts()[0];
    EXPECT_EQ(list->PageNumber(), page);
    EXPECT_EQ(view.ItemCount(), 0);
    EXPECT_FALSE(h_.Find(*list, "Nxt").Enabled()) << "nothing read to go on from";
    EXPECT_TRUE(h_.Find(*list, "Prev").Enabled());
  };
  unreadable("Nxt", 2);
  h_.Click(*list, "Prev");
  EXPECT_EQ(list->PageNumber(), 1);
  EXPECT_EQ(view.SubItem(1, 1), first_of_page_1) << "the page read before is read again";
  ASSERT_TRUE(h_.Find(*list, "Nxt").Enabled());
  h_.Click(*list, "Nxt");
  EXPECT_EQ(list->PageNumber(), 2);
  EXPECT_GT(view.ItemCount(), 0);
  unreadable("Prev", 1);
  h_.Click(*list, "Prev");
  EXPECT_EQ(list->PageNumber(), 1);
  EXPECT_EQ(view.SubItem(1, 1), first_of_page_1) << "the first page read again";
  EXPECT_FALSE(h_.Find(*list, "Prev").Enabled());
  EXPECT_TRUE(h_.Find(*list, "Nxt").Enabled()) << "and the pages after it reachable again";
}

// While the list prints the program refuses to close; Cancel in the
// printing dialog ends the print before the next record.
TEST_F(ResultLists, APrintIsBusyAndCancelledBeforeItsNextRecord) {
  SearchDocuments("ZEBRA");
  ResultListForm* list = OpenDocumentsList();
  ASSERT_NE(list, nullptr);
  std::vector<int16_t> busy;
  core::SetIndexQueryCalls(testing::LinkedIndexQueries([&](char* text) -> int16_t {
    if (forms::Form* dialog = forms::Forms().FindByName("CanclDlg")) {
      busy.push_back(core::StartupComplete);
      if (busy.size() == 2) h_.Click(*dialog, "Cancel");
    }
    return ::index_check(text);
  }));
  h_.Ui().QueuePrinter(true, true);
  h_.Ui().QueueFile((dir_.path() / "cancelled.txt").string());
  h_.Ui().ClearRecords();
  h_.Click(*list, "PrintDocs");
  ASSERT_FALSE(busy.empty());
  EXPECT_EQ(busy.front(), 0) << "a close request is refused while printing";
  EXPECT_EQ(h_.Ui().Prompts().back(), " 2 documents were printed");
  EXPECT_EQ(core::StartupComplete, -1);
  EXPECT_EQ(forms::Forms().FindByName("CanclDlg"), nullptr);
}

// The list's records cannot be read while it prints: the print ends and says
// so as every window tells a read that failed, not as a run-time error.
TEST_F(ResultLists, ARecordThatCannotBeReadEndsThePrintAsAFailedRead) {
  SearchDocuments("ZEBRA");
  ResultListForm* list = OpenDocumentsList();
  ASSERT_NE(list, nullptr);
  h_.Ui().QueuePrinter(true, true);
  h_.Ui().QueueFile((dir_.path() / "unread.txt").string());
  h_.Ui().ClearRecords();
  {
    const core::testkit::UnreachableReads unreachable(kDocs);
    h_.Click(*list, "PrintDocs");
  }
  const std::vector<std::string> prompts = h_.Ui().Prompts();
  ASSERT_FALSE(prompts.empty());
  EXPECT_TRUE(prompts[0].starts_with("Error #94 while reading DOCS rec.")) << prompts[0];
  for (const std::string& prompt : prompts) EXPECT_EQ(prompt.find("Run Time Error"), std::string::npos) << prompt;
  EXPECT_EQ(core::StartupComplete, -1);
  EXPECT_EQ(forms::Forms().FindByName("CanclDlg"), nullptr);
}

TEST_F(ResultLists, ReCheckErrorEndsTheFirstFill) {
  SearchDocuments("ZEBRA");
  core::SetIndexQueryCalls(testing::LinkedIndexQueries([](char*) -> int16_t { return -2; }));
  EXPECT_EQ(OpenDocumentsList(), nullptr);
  EXPECT_EQ(h_.Ui().Prompts(), (std::vector<std::string>{"index_check() error. Erc=-2",
                                                         "All records in the initial estimate were eliminated"}));
}

TEST_F(ResultLists, AttachedDocumentWhoseFolderIsMissingOpensNothing) {
  SearchDocuments("BISON");
  ResultListForm* list = OpenDocumentsList();
  ASSERT_NE(list, nullptr) << ::testing::PrintToString(h_.Ui().Prompts());
  EXPECT_EQ(View(*list).SubItem(1, 7), "Attached");
  h_.Activate(*list);
  h_.Process();
  View(*list).SetSelectedItem(1);
  h_.Ui().ClearRecords();
  list->OK_Click();
  EXPECT_EQ(h_.Ui().Prompts(), std::vector<std::string>{"The file that this document is attached to does not exist."
                                                        "\r\n\r\nFile no.\t'GONE-1'\r\nPart no.\t'0002'"});
  EXPECT_EQ(forms::Forms().FindByName("ADV0"), nullptr);
  EXPECT_EQ(forms::Forms().FindByName("DocFrm"), nullptr);
}

TEST_F(ResultLists, GlobalSearchListCancelsWithoutASearchForm) {
  SearchDocuments("ZEBRA");
  core::ListDbDir = core::DatabaseDir;
  core::ListDbPrefix = core::DbPrefix;
  ResultListForm* list = OpenList("sak0", "sal0",
                                  Labels({{"DoRestriction", "N"}, {"SortField", "0"}, {"Ascending", "-1"},
                                          {"parent", "G"}}));
  ASSERT_NE(list, nullptr) << ::testing::PrintToString(h_.Ui().Prompts());
  EXPECT_EQ(core::SearchKind, 6);
  EXPECT_GT(View(*list).ItemCount(), 0);
  // Nothing passes the re-check by print time: none is printed.
  core::SetIndexQueryCalls(testing::LinkedIndexQueries([](char*) -> int16_t { return 0; }));
  h_.Ui().QueuePrinter(true, true);
  h_.Ui().QueueFile((dir_.path() / "none.txt").string());
  h_.Click(*list, "PrintDocs");
  h_.Process();
  const std::vector<std::string> prompts = h_.Ui().Prompts();
  EXPECT_NE(std::find(prompts.begin(), prompts.end(), " 0 documents were printed"), prompts.end());
  EXPECT_EQ(forms::Forms().FindByName("sak0"), nullptr) << "a global search list goes back to no search form";
  core::SearchKind = 0;
}

// The resize rules beyond the minimum: a maximised list becomes a normal
// window filling the main window, lays its controls out over the room and
// shows the same page again.
TEST_F(ResultLists, AMaximisedListFillsTheMainWindowWithTheSamePage) {
  SearchDocuments("ZEBRA");
  ResultListForm* list = OpenDocumentsList();
  ASSERT_NE(list, nullptr);
  h_.Activate(*list);  // on screen: the main window shown
  h_.Click(*list, "Nxt");
  const std::string first_row = View(*list).SubItem(1, 1);
  forms::Form* main = forms::Forms().MdiMain();
  ASSERT_NE(main, nullptr);
  main->Move(0, 0, 15000, 10000);  // room beyond the list's minimum
  h_.Process();
  ASSERT_GT(main->ScaleWidth(), 8070 + 1000);
  ASSERT_GT(main->ScaleHeight(), 4630 + 1000);
  list->setWindowState(Qt::WindowMaximized);
  h_.Process();
  EXPECT_EQ(list->WindowState(), forms::vbNormal);
  EXPECT_EQ(list->Left(), 0);
  EXPECT_EQ(list->Top(), 0);
  EXPECT_NEAR(list->Width(), main->ScaleWidth(), 15);
  EXPECT_NEAR(list->Height(), main->ScaleHeight(), 15);
  EXPECT_EQ(list->PageNumber(), 2);
  EXPECT_EQ(View(*list).SubItem(1, 1), first_row);
  const forms::Control& ok = h_.Find(*list, "ok");
  EXPECT_NEAR(ok.Top(), list->ScaleHeight() - 100 - ok.Height(), 15);
  EXPECT_NEAR(View(*list).Width(), list->ScaleWidth() - 100 - View(*list).Left(), 15);
}

// While the first page fills, a resize or a maximise the user makes at a
// yield puts the documents list back to its opening size (the window gets
// its new size at the next yield, 20 eliminations in).
TEST_F(ResultLists, AResizeDuringTheFirstFillSnapsBackToTheOpeningSize) {
  for (const bool maximise : {false, true}) {
    SCOPED_TRACE(maximise ? "maximised" : "resized");
    forms::Forms().MdiMain()->Show();  // the list on screen as it fills
    SearchDocuments("ZEBRA");
    int eliminated = 0;
    core::SetIndexQueryCalls(testing::LinkedIndexQueries([&](char* text) -> int16_t {
      if (++eliminated > 20) return ::index_check(text);
      if (eliminated == 10) {
        // Runs at the walk's yield after this 10th elimination.
        QMetaObject::invokeMethod(
            qApp,
            [maximise] {
              forms::Form* list = forms::Forms().FindByName("sal0");
              ASSERT_NE(list, nullptr);
              if (maximise)
                list->setWindowState(Qt::WindowMaximized);
              else
                list->Move(0, 0, 12000, 7000);
            },
            Qt::QueuedConnection);
      }
      return 0;
    }));
    ResultListForm* list = OpenDocumentsList();
    ASSERT_NE(list, nullptr) << ::testing::PrintToString(h_.Ui().Prompts());
    EXPECT_GT(eliminated, 20) << "the fill went on after the yields";
    EXPECT_EQ(list->WindowState(), forms::vbNormal);
    EXPECT_NEAR(list->Width(), 8025, 15);
    EXPECT_NEAR(list->Height(), 4365, 15);
    list->Unload();
    h_.Process();
    core::SetIndexQueryCalls(testing::LinkedIndexQueries());
  }
}

// The folders list at exactly its opening size relays nothing out and
// reads no record again; a size beyond it refills the page.
TEST_F(ResultLists, TheFoldersListAtItsOpeningSizeIsNotRefilled) {
  Search("ZEBRA", 0);
  ResultListForm* list = OpenList("sdk0", "sdl0",
                                  Labels({{"DoRestriction", "N"}, {"SortField", "0"}, {"Ascending", "-1"},
                                          {"text1", "zebra"}, {"opt1", "1"}, {"opt2", "2"}, {"parent", "W"}}));
  ASSERT_NE(list, nullptr) << ::testing::PrintToString(h_.Ui().Prompts());
  h_.Activate(*list);  // on screen: the main window shown
  h_.Process();
  int checks = 0;
  core::SetIndexQueryCalls(testing::LinkedIndexQueries([&](char* text) -> int16_t {
    ++checks;
    return ::index_check(text);
  }));
  list->Move(0, 0, 9000, 5000);
  h_.Process();
  EXPECT_EQ(checks, 3) << "the page is filled again";
  checks = 0;
  list->Move(0, 0, 8000, 4630);
  h_.Process();
  EXPECT_NEAR(list->Width(), 8000, 15);
  EXPECT_NEAR(list->Height(), 4630, 15);
  EXPECT_EQ(checks, 0) << "at the opening size the page stays as it is";
  EXPECT_EQ(static_cast<forms::ListView&>(h_.Find(*list, "Table1")).ItemCount(), 3);
}

// A maximised list opening a record: its refill reads other records, and
// the detail window still gets the chosen one.
TEST_F(ResultLists, AMaximisedListKeepsTheChosenRecordForTheDetailWindow) {
  SearchDocuments("ZEBRA");
  ResultListForm* list = OpenDocumentsList();
  ASSERT_NE(list, nullptr);
  h_.Activate(*list);  // on screen: the main window shown
  forms::Forms().MdiMain()->Move(0, 0, 15000, 10000);
  h_.Process();
  list->setWindowState(Qt::WindowMaximized);
  h_.Process();
  View(*list).SetSelectedItem(2);
  const std::string chosen = View(*list).SubItem(2, 1);
  ASSERT_NE(chosen, View(*list).SubItem(View(*list).ItemCount(), 1));
  h_.Click(*list, "ok");
  auto* detail = dynamic_cast<DetailDouble*>(forms::Forms().FindByName("DocFrm"));
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->registration, chosen);
  EXPECT_EQ(list->WindowState(), forms::vbNormal);
}

// Cancel or the close box while a fill yields at its 10th elimination: the
// fill ends there and the list goes once it has returned (Cancel back to
// the search form). Run under the address sanitizer as well.
TEST_F(ResultLists, CancelOrTheCloseBoxAtTheTenthEliminationEndsTheFill) {
  struct Case {
    bool first_fill;
    bool cancel;
  } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first_fill ? "first fill, " : "next page, ") + (c.cancel ? "Cancel" : "close box"));
    SearchDocuments("ZEBRA");
    int eliminated = 0;
    bool armed = c.first_fill;
    const auto eliminate_and_act = [&](char* text) -> int16_t {
      if (!armed) return ::index_check(text);
      if (++eliminated == 10) {
        QMetaObject::invokeMethod(
            qApp,
            [cancel = c.cancel, this] {
              forms::Form* list = forms::Forms().FindByName("sal0");
              ASSERT_NE(list, nullptr);
              if (cancel)
                h_.Click(*list, "goback");
              else
                list->close();
            },
            Qt::QueuedConnection);
      }
      return 0;
    };
    core::SetIndexQueryCalls(testing::LinkedIndexQueries(eliminate_and_act));
    ResultListForm* list = OpenDocumentsList();
    if (!c.first_fill) {
      ASSERT_NE(list, nullptr);
      armed = true;
      h_.Click(*list, "Nxt");
    }
    h_.Process();
    EXPECT_EQ(eliminated, 10) << "no record is checked after the stop";
    EXPECT_EQ(forms::Forms().FindByName("sal0"), nullptr);
    auto* search = dynamic_cast<SearchDouble*>(forms::Forms().FindByName("sak0"));
    if (c.cancel) {
      ASSERT_NE(search, nullptr) << "Cancel shows the search form again";
      EXPECT_EQ(search->Line(1), "zebra");
    }
    if (search != nullptr) search->Unload();
    h_.Process();
    core::SetIndexQueryCalls(testing::LinkedIndexQueries());
  }
}

}  // namespace
}  // namespace brev::results
