// The To Do list on a copy of the sample, opened from the main window's
// "&To Do": the signed-on officer's actions in GENERAL and ARCHIVE, its two
// views, the date sort, File, Complete and Print.
#include <algorithm>
#include <functional>

#include "app/available_forms.h"
#include "app_fixture.h"
#include "core/configuration.h"
#include "core/dates.h"
#include "core/grid_table.h"
#include "core/session.h"
#include "details/file_details.h"
#include "details/register_details.h"
#include "forms/scripted_ui_services.h"
#include "reports/report_printer.h"
#include "workflow/register_workflow.h"
#include "workflow/todo_list.h"

namespace brev::workflow {
namespace {

using app::testing::AppFixture;
using ::testing::ElementsAre;

class ToDoListTest : public AppFixture {
 protected:
  ToDoListTest() {
    details::RegisterDetailWindows();
    RegisterWorkflowWindows();
    reports::InitPrintSettings();
  }
  ~ToDoListTest() override {
    for (const char* name : {"BOXVIEW", "BOXCNT", "SpaceForm", "FileDocList", "FIC0", "DocFrm", "ADV0", "LDA1",
                             "Retention", "WFS0", "ACV0", "ToDo", "ActCompl"})
      app::UnregisterForm(name);
    core::UndatedLast = 0;
  }
  ToDo* Open() {
    app::SearchMenu& main = Start();
    main.Show();
    main_ = &main;
    h_.Click(main, "todo1");
    h_.Process();
    return dynamic_cast<ToDo*>(app::LoadedForm("ToDo"));
  }
  static std::vector<std::string> Column(const ToDo& list, int column) {
    std::vector<std::string> cells;
    for (int item = 1; item <= list.lvwActions->ItemCount(); ++item)
      cells.push_back(column == 1 ? list.lvwActions->ItemText(item) : list.lvwActions->SubItem(item, column - 1));
    return cells;
  }
  static std::string Due(int year, int month, int day) {
    return core::Trim(core::DateToMaskText(core::FieldValue(core::Date{year, month, day})));
  }
  app::SearchMenu* main_ = nullptr;
};

TEST_F(ToDoListTest, TheOfficersIncompleteActionsOfEveryDatabaseInKeyOrderThenAllOfThem) {
  ToDo* list = Open();
  ASSERT_NE(list, nullptr) << ::testing::PrintToString(h_.Ui().Prompts());
  EXPECT_TRUE(main_->Item("todo1").Enabled());
  EXPECT_EQ(list->Caption(), "To Do ");
  EXPECT_EQ(app::ToDoLoading, 0);
  EXPECT_EQ(core::UndatedLast, -1);
  EXPECT_EQ(core::SearchKind, 7);
  ASSERT_EQ(list->lvwActions->ColumnCount(), 6);
  EXPECT_EQ(list->lvwActions->ColumnText(4), "Hrs Budgeted");
  EXPECT_EQ(list->cboOfficer->Text().substr(0, 8), "AO001 - ");
  // Per database (ARCHIVE before GENERAL), then registration and due date;
  // the officer's completed actions are not listed.
  const std::vector<std::string> databases = Column(*list, 3), types = Column(*list, 5);
  EXPECT_TRUE(std::is_sorted(databases.begin(), databases.end()));
  EXPECT_EQ(std::count(databases.begin(), databases.end(), "ARCHIVE") > 0, true);
  EXPECT_EQ(std::count(databases.begin(), databases.end(), "GENERAL") > 0, true);
  EXPECT_EQ(std::count(types.begin(), types.end(), "SIGN"), 2) << "the undated action of each database";
  EXPECT_EQ(std::count(types.begin(), types.end(), "FILE"), 0);
  EXPECT_FALSE(Column(*list, 2)[0].empty()) << "the document's registration number";
  EXPECT_TRUE(list->cmdComplete->Enabled());
  const size_t incomplete = types.size();

  list->optAll->SetValue(true);
  ASSERT_EQ(list->lvwActions->ColumnCount(), 8);
  EXPECT_EQ(list->lvwActions->ColumnText(4), "Completed");
  const std::vector<std::string> all_types = Column(*list, 7), completed = Column(*list, 4), spent = Column(*list, 6);
  EXPECT_EQ(all_types.size(), incomplete + 2);
  for (size_t row = 0; row < all_types.size(); ++row)
    if (all_types[row] == "FILE") {
      EXPECT_FALSE(completed[row].empty());
      EXPECT_EQ(spent[row], "1");
    }

  // A date column sorts by date (the first click on the first column turns
  // the list's order round): descending with the undated rows first, then
  // ascending with them last; another column lets the list sort itself.
  const auto dates = [&] {
    std::vector<std::optional<core::Date>> due;
    for (const std::string& text : Column(*list, 1)) due.push_back(core::ReadDateText(text));
    return due;
  };
  list->lvwActions->ColumnClick.Raise(1);
  EXPECT_FALSE(list->lvwActions->Sorted());
  std::vector<std::optional<core::Date>> due = dates();
  ASSERT_EQ(due.size(), all_types.size());
  EXPECT_FALSE(due[0] || due[1]);
  EXPECT_TRUE(std::is_sorted(due.begin() + 2, due.end(), std::greater<>()));
  list->lvwActions->ColumnClick.Raise(1);
  due = dates();
  EXPECT_FALSE(due[due.size() - 1] || due[due.size() - 2]);
  EXPECT_TRUE(std::is_sorted(due.begin(), due.end() - 2));
  list->lvwActions->ColumnClick.Raise(7);
  EXPECT_TRUE(list->lvwActions->Sorted());
  EXPECT_EQ(list->lvwActions->SortKey(), 6);
  const std::vector<std::string> sorted_types = Column(*list, 7);
  EXPECT_TRUE(std::is_sorted(sorted_types.begin(), sorted_types.end()));
}

// The second list: the officer's resubmitted folder parts not yet brought up,
// of both databases, earliest first; its date column sorts by date and File
// opens the chosen resubmit's folder in its database.
TEST_F(ToDoListTest, TheOfficersOutstandingResubmitsByDateAndFileOpensTheChosenOnesFolder) {
  ToDo* list = Open();
  ASSERT_NE(list, nullptr) << ::testing::PrintToString(h_.Ui().Prompts());
  forms::ListView& resubmits = *list->lvwResubmits;
  ASSERT_EQ(resubmits.ColumnCount(), 4);
  EXPECT_EQ(resubmits.ColumnText(1), "Resubmit Date");
  EXPECT_EQ(resubmits.ColumnText(2), "File Folder No");
  EXPECT_EQ(resubmits.ColumnText(4), "Reason");
  const auto cells = [&](int column) {
    std::vector<std::string> texts;
    for (int item = 1; item <= resubmits.ItemCount(); ++item)
      texts.push_back(column == 1 ? resubmits.ItemText(item) : resubmits.SubItem(item, column - 1));
    return texts;
  };
  const auto dates = [&] {
    std::vector<core::Date> listed;
    for (const std::string& text : cells(1)) listed.push_back(core::ReadDateText(text).value_or(core::Date{}));
    return listed;
  };
  // Two outstanding in each database; the one brought up is left out.
  EXPECT_THAT(dates(), ElementsAre(core::Date{2024, 5, 2}, core::Date{2024, 6, 2}, core::Date{2025, 5, 2},
                                   core::Date{2025, 6, 2}));
  EXPECT_THAT(cells(4), ::testing::Not(::testing::Contains("Close the part once the tender is let")));
  EXPECT_THAT(cells(2), ::testing::Each(::testing::Not(::testing::IsEmpty())));

  // Listed in ascending order, so the first click on the date turns it round.
  resubmits.ColumnClick.Raise(1);
  EXPECT_FALSE(resubmits.Sorted());
  const std::vector<core::Date> descending = dates();
  EXPECT_TRUE(std::is_sorted(descending.begin(), descending.end(), std::greater<>()));
  resubmits.ColumnClick.Raise(4);
  EXPECT_TRUE(resubmits.Sorted());

  // Newest first again: GENERAL's June resubmit, chosen in the second list.
  resubmits.ColumnClick.Raise(1);
  resubmits.ColumnClick.Raise(1);
  resubmits.SetSelectedItem(1);
  const std::string file_no = resubmits.SubItem(1, 1);
  resubmits.ItemClick.Raise(1);
  h_.Click(*list, "cmdFile");
  auto* folder = dynamic_cast<details::FileDetails*>(app::LoadedForm("FIC0"));
  ASSERT_NE(folder, nullptr) << ::testing::PrintToString(h_.Ui().Prompts());
  EXPECT_EQ(core::TrimRight(folder->file_no->Text()), file_no);
  EXPECT_THAT(folder->Caption(), ::testing::HasSubstr("(GENERAL"));
}

TEST_F(ToDoListTest, WithoutAnOfficerNumberAndOnlyTheOwnListAllowedTheListRefuses) {
  Set("USER_AONO", "");
  app::SearchMenu& main = Start();
  main.Show();
  core::CodeSwitches1.resize(28, "Y");
  core::CodeSwitches1[13] = "N";
  h_.Click(main, "todo1");
  h_.Process();
  EXPECT_EQ(app::LoadedForm("ToDo"), nullptr);
  EXPECT_EQ(h_.Ui().Prompts(), std::vector<std::string>{"There is no Action Officer number specified for you."});
  EXPECT_EQ(app::ToDoLoading, 0);
}

// Records StartupComplete when the print job starts.
class WatchingServices : public forms::ScriptedUiServices {
 public:
  std::unique_ptr<forms::PrintJob> StartPrintJob(const std::string& document_name) override {
    startup_at_print = core::StartupComplete;
    return ScriptedUiServices::StartPrintJob(document_name);
  }
  int16_t startup_at_print = 1;
};

TEST_F(ToDoListTest, FileOpensTheFolderCompleteValidatesItsDateAndPrintHoldsTheClose) {
  ToDo* list = Open();
  ASSERT_NE(list, nullptr);
  // File: the ARCHIVE action's folder, in its database.
  list->lvwActions->SetSelectedItem(1);
  const ToDoAction action = list->ActionOfItem(1);
  h_.Click(*list, "cmdFile");
  auto* folder = dynamic_cast<details::FileDetails*>(app::LoadedForm("FIC0"));
  ASSERT_NE(folder, nullptr) << ::testing::PrintToString(h_.Ui().Prompts());
  EXPECT_EQ(core::TrimRight(folder->file_no->Text()), core::TrimRight(action.file_no));
  EXPECT_THAT(folder->Caption(), ::testing::HasSubstr("(ARCHIVE"));
  EXPECT_EQ(core::SearchKind, 7);
  h_.Ui().ClearRecords();  // the folder window's own complaints of this test's missing SQL data source

  // Complete: the detail window left date validation off; the completion
  // form turns it on for its own box and puts it back.
  core::SkipDateValidation = -1;
  list->lvwActions->SetSelectedItem(1);
  int16_t skip_while_open = 1;
  h_.OnModal("ActCompl", [&](forms::Form& form) {
    auto& completion = dynamic_cast<ActCompl&>(form);
    h_.Activate(completion);
    skip_while_open = core::SkipDateValidation;
    completion.dtCompleted->SetText(Due(2024, 3, 12));
    completion.txtHours->SetText("x");
    h_.Click(completion, "cmdOK");
    completion.txtHours->SetText("3");
    h_.Click(completion, "cmdOK");
  });
  const int listed = list->lvwActions->ItemCount();
  h_.Click(*list, "cmdComplete");
  EXPECT_EQ(skip_while_open, 0);
  EXPECT_EQ(core::SkipDateValidation, -1) << "put back when the form went";
  EXPECT_THAT(h_.Ui().Prompts(), ElementsAre("Hrs Spent must be a whole number from 0 to 999."));
  EXPECT_EQ(list->lvwActions->ItemCount(), listed - 1) << "the completed action leaves the list";
  list->optAll->SetValue(true);
  const std::vector<std::string> completed = Column(*list, 4), spent = Column(*list, 6);
  EXPECT_EQ(std::count(completed.begin(), completed.end(), Due(2024, 3, 12)), 1);
  EXPECT_EQ(std::count(spent.begin(), spent.end(), "3"), 1);

  // Print: a close request is answered "busy" while the list prints.
  std::unique_ptr<forms::UiServices> installed = std::make_unique<WatchingServices>();
  auto& watching = static_cast<WatchingServices&>(*installed);
  std::unique_ptr<forms::UiServices> scripted = forms::SetUiServices(std::move(installed));
  watching.QueuePrinter(true);
  h_.Click(*list, "cmdPrint");
  installed = forms::SetUiServices(std::move(scripted));
  EXPECT_THAT(watching.Prompts(), ::testing::IsEmpty());
  EXPECT_EQ(watching.startup_at_print, 0);
  EXPECT_EQ(core::StartupComplete, -1);
  ASSERT_EQ(watching.Printed().size(), 1u);
  const std::vector<std::string>& printed = watching.Printed()[0].pages.at(0);
  const auto resubmits = std::find(printed.begin(), printed.end(), "Resubmits");
  ASSERT_NE(resubmits, printed.end()) << "the second list follows the actions";
  EXPECT_EQ(resubmits[2], "Resubmit Date\tFile Folder No\tPart No\tReason");
  EXPECT_EQ(printed.back(), "4 resubmits");
  EXPECT_TRUE(list->Enabled());
}

}  // namespace
}  // namespace brev::workflow
