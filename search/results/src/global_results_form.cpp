/*
 * Shows the estimates of a finished global search as a list and opens the hits of the chosen line
 * in the list form for its kind. Loading builds lines_ and the list box in the same order; the
 * List button then points the core::ListDb globals and the grant list at the line's database,
 * searches again there, and hands the sort order and starting filters to the new form through its
 * labels. Printing goes through SelectListDatabase as well.
 */
#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

#include "app/available_forms.h"
#include "app/child_forms.h"
#include "app/focus_hooks.h"
#include "app/keyword_search.h"
#include "app/program_state.h"
#include "core/form_helpers.h"
#include "core/global_listing.h"
#include "core/help_contexts.h"
#include "core/list_fillers.h"
#include "core/record_layer.h"
#include "core/rights.h"
#include "core/scope_exit.h"
#include "core/session.h"
#include "core/session_databases.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "forms/button_controls.h"
#include "forms/colour.h"
#include "forms/component_controls.h"
#include "forms/forms_collection.h"
#include "forms/list_controls.h"
#include "forms/run_time_error.h"
#include "forms/text_controls.h"
#include "forms/ui_services.h"
#include "reports/report_printer.h"
#include "results/global_search.h"
#include "global_search_steps.h"
#include "results/search_kinds.h"

namespace brev::results {

namespace {


// What List does per kind of line.
struct ListTarget {
  // 0 for folders, 1 for documents, 2 for boxes; it also picks the control name prefix in
  // ChosenSort.
  int16_t search_type;
  const char* form;
  bool reopens_files;
  const char* caption;
  // Label names on the form: the bounds are set to one space, the code filters below to "*ALL".
  std::vector<std::string> date_bounds;
  std::vector<std::string> code_filters;
};

// A kind other than the two tested falls through to boxes.
const ListTarget& TargetOf(const std::string& kind) {
  static const ListTarget folders{
      0, "sdl0", true, "File keywords search results",
      {"create_from", "create_to", "closed_from", "closed_to", "archive_from", "archive_to", "evdate1_from",
       "evdate1_to", "evdate2_from", "evdate2_to", "activeunt_from", "activeunt_to"},
      {"disposition", "department", "CurLoc"}};
  static const ListTarget documents{
      1, "sal0", true, "Document words search result",
      {"date_from", "date_to", "received_from", "received_to", "sent_from", "sent_to", "evdate1_from", "evdate1_to",
       "evdate2_from", "evdate2_to", "activeunt_from", "activeunt_to", "archive_from", "archive_to"},
      {"author_type", "doc_type", "CurLoc"}};
  static const ListTarget boxes{
      2, "BCL0", false, "Box word search results",
      {"cont_from_from", "cont_from_to", "cont_to_from", "cont_to_to", "create_from", "create_to", "closed_from",
       "closed_to", "archive_from", "archive_to", "evdate1_from", "evdate1_to", "evdate2_from", "evdate2_to",
       "activeunt_from", "activeunt_to"},
      {"disposition", "department", "boxtype", "CurLoc", "VitalRecordType"}};
  if (kind == "File Folders") return folders;
  if (kind == "Documents") return documents;
  return boxes;
}

// The sort entry and direction chosen now on the global search form for
// this kind ("0" and "-1" when the form is gone).
std::pair<std::string, std::string> ChosenSort(int16_t search_type) {
  // Indexed by the search type, so 2 looks for BoxSortCombo and BoxAscending.
  static const char* const prefixes[] = {"File", "Doc", "Box"};
  const std::string prefix = prefixes[search_type];
  forms::Form* search = forms::Forms().FindByName("GlobalSearch");
  if (search == nullptr || !search->IsLoaded()) return {"0", "-1"};
  std::string field = "0", ascending = "-1";
  // With nothing chosen ListIndex is -1, which becomes 0, the entry "None".
  if (auto* combo = dynamic_cast<forms::ComboBox*>(search->FindControl(prefix + "SortCombo")))
    field = std::to_string(std::max(combo->ListIndex(), 0));
  if (auto* option = dynamic_cast<forms::OptionButton*>(search->FindControl(prefix + "Ascending")))
    ascending = option->Value() ? "-1" : "0";
  return {field, ascending};
}

// A missing label throws instead of being passed over, so a list form is not shown with some of
// its settings left out; ListBtn_Click reports the error.
void SetLabel(forms::Form& form, const std::string& name, const std::string& caption) {
  forms::Control* label = form.FindControl(name);
  if (label == nullptr) throw forms::RunTimeError(730, "Control '" + name + "' not found");
  label->SetText(caption);
}

}  // namespace

// Sets the globals that LoadGlobalSecurityList reads, so that call has to come last.
void SelectListDatabase(const GlobalLine& line) {
  core::ListDbDir = line.dir;
  core::ListDbPrefix = line.prefix;
  // The index counts from 1 and the database list from 0: column 4 is row 3.
  int list_row = line.index - 1;
  if (line.kind != "Boxes") {
    core::ListDbName = line.name;
  } else {
    // Boxes are judged by the user's grants in the session's own database.
    core::ListDbName = "STANDARD";
    // If the session's database is not in the list, the row stays at the line's own index less
    // one; where that lies past the end, LoadGlobalSecurityList loads no grant.
    for (int i = 0; i < core::DatabaseCount; ++i)
      if (core::SameText(core::DatabaseList[static_cast<size_t>(i)].Name, core::DatabaseName)) {
        list_row = i;
        break;
      }
  }
  core::GlobalSearchRow = list_row;
  reports::ReportDatabaseName = core::ListDbName;
  LoadGlobalSecurityList();
}

// Collects the user's grants in the list's database by pointing kAsec at it for a moment: close,
// change directory, read the grants of that row's AoNo, close, go back and reopen.
void LoadGlobalSecurityList() {
  // Emptied first, so a failure below cannot leave the grants of the line chosen before.
  core::GlobalAllowedSecurityList.Reset();
  core::db_io_close(kAsec);
  try {
    core::db_io_setDirectory(core::MainConnection, core::ListDbDir, core::ListDbPrefix);
    const int row = core::GlobalSearchRow;
    // Without a row of its own (the standard database outside the user's
    // list) the user holds no grant there: the list stays empty.
    if (core::db_io_erc == 0 && row >= 0 && row < static_cast<int>(core::DatabaseList.size())) {
      core::db_io_open(kAsec, "");
      const std::string ao = core::DatabaseList[static_cast<size_t>(row)].AoNo;
      core::ForEachGrant(kAsec, ao, [](int32_t bookmark) {
        core::AppendGrant(core::GlobalAllowedSecurityList, bookmark);
        return true;
      });
      core::db_io_close(kAsec);
    }
  } catch (const std::exception& error) {
    Inform(error.what());
  }
  // Outside the try so that it also follows a reported error; kAsec is then opened again for the
  // code that runs later.
  SelectOwnDatabase();
  core::db_io_open(kAsec, "");
}

GlbSrchResults::GlbSrchResults() : Form("GlbSrchResults") {
  SetHelpContextID(core::help::kGlobalSearch);
  SetCaption("Global Search Results");
  SetMdiChild(true);
  SetBorderStyle(forms::vbFixedSingle);
  SetMinButton(false);
  SetMaxButton(false);
  Label1 = Add<forms::Label>("Label1");
  Label1->SetCaption("Estimated number of matches");
  Label1->Move(210, 135, 4845, 330);
  head1 = Add<forms::MultiLineTextBox>("head1");
  head1->SetLocked(true);
  head1->SetBackColor(forms::kColourButtonFace);
  head1->Move(210, 450, 6045, 348);
  List1 = Add<forms::ListBox>("List1");
  List1->Move(210, 780, 6045, 1815);
  ListBtn = Add<forms::CommandButton>("ListBtn");
  ListBtn->SetCaption("&List");
  ListBtn->SetDefault(true);
  ListBtn->Move(990, 2760, 915, 330);
  PrintBtn = Add<forms::CommandButton>("PrintBtn");
  PrintBtn->SetCaption("&Print");
  PrintBtn->Move(2220, 2760, 915, 330);
  PrintAll = Add<forms::CommandButton>("PrintAll");
  PrintAll->SetCaption("Print &All");
  PrintAll->Move(3450, 2760, 915, 330);
  cancel = Add<forms::CommandButton>("cancel");
  cancel->SetCaption("&Cancel");
  cancel->SetCancel(true);
  cancel->Move(4680, 2760, 912, 336);
  // Hidden labels that carry the sort choices: ShowResults on the search form finds them by name
  // and fills them, and printing reads them through ChosenOrder. Listing asks the search form
  // itself in ChosenSort.
  for (auto [label, name] : {std::pair{&FileSortField, "FileSortField"}, {&FileAscending, "FileAscending"},
                             {&DocSortField, "DocSortField"}, {&DocAscending, "DocAscending"},
                             {&BoxSortField, "BoxSortField"}, {&BoxAscending, "BoxAscending"}}) {
    *label = Add<forms::Label>(name);
    (*label)->SetVisible(false);
  }
  PrintDialog1 = Add<forms::CommonDialog>("PrintDialog1");

  ListBtn->Click.Connect([this] { ListBtn_Click(); });
  PrintBtn->Click.Connect([this] { PrintBtn_Click(); });
  PrintAll->Click.Connect([this] { PrintAll_Click(); });
  List1->DblClick.Connect([this] { ListBtn_Click(); });
  cancel->Click.Connect([this] { cancel_Click(); });
  head1->GotFocus.Connect([this] {
    if (cancel->Enabled()) cancel->SetFocus();
  });
}

void GlbSrchResults::Form_Load() {
  app::FocusHooks().HookForm(*this);
  core::TraceMsg("GLBSRCHR Load Start");
  try {
    std::vector<std::string> headings{"Database", "Search Type", "Estimate"};
    core::SetListTabStops(*this, *head1, *List1, {"  WWWWWWWWWW", "  " + std::string(20, 'E'), "  00000000"},
                          headings, 3);
    // Reads the estimates as they stand now, so the searches must be over before the form loads.
    lines_ = BuildGlobalLines();
    // Row k of the list box is lines_[k]; the click handlers rely on it, so a row may not be
    // sorted, skipped or added on one side alone.
    for (const GlobalLine& line : lines_)
      List1->AddItem(line.name + "\t" + line.kind + "\t" + std::to_string(line.estimate) + "\t");
    if (lines_.empty()) {
      for (forms::CommandButton* button : {ListBtn, PrintBtn, PrintAll}) button->SetEnabled(false);
    } else {
      List1->SetListIndex(0);
    }
    Move(Left(), Top(), 6570, 3615);
    core::TraceMsg("GLBSRCHR Load End");
  } catch (const std::exception& error) {
    core::TraceMsg("GLBSRCHR Load Error");
    core::ReportRunTimeError("GLBSRCHR", "FORMLOAD", app::ErrorInfo(error));
  }
}

void GlbSrchResults::ListBtn_Click() {
  SetEnabled(false);
  BusyWhileSearching busy;
  // Covers the early returns as well as errors; without it a line with no records would leave the
  // window disabled.
  const core::ScopeExit enable_again([this] { SetEnabled(true); });
  try {
    const int k = List1->ListIndex();
    if (k < 0 || k >= static_cast<int>(lines_.size())) return;
    const GlobalLine& line = lines_[static_cast<size_t>(k)];
    if (line.estimate == 0) {
      core::ShowMessage("No records in the list", forms::vbOKOnly, "");
      return;
    }
    app::NextFormConnection = core::MainConnection;
    SelectListDatabase(line);
    const ListTarget& target = TargetOf(line.kind);

    int16_t kind = target.search_type, row = static_cast<int16_t>(line.index - 1);
    int32_t estimate = 0;
    // A failed search returns before any result form is closed, so what the user had open stays.
    if (app::SearchDatabase_New(line.dir, line.prefix, kind, estimate, row) == 0) return;
    core::LastGlobalEstimate = estimate;
    core::SearchKind = kGlobalSearch;

    // Read before UnloadResultForms closes the old form, so the new one can open at the same
    // place. The pair is top then left, while Move wants left first.
    std::optional<std::pair<int, int>> place;
    if (forms::Form* open = forms::Forms().FindByName(target.form); open != nullptr && open->IsLoaded())
      place = std::pair{open->Top(), open->Left()};
    app::UnloadResultForms();
    BringToFront();
    DisableTextSearchMenusKeepGlobal();
    if (target.reopens_files) OpenListDatabaseFiles(line);

    // The labels are all set between creating and showing the form, so it has its sort and filters
    // when it appears.
    forms::Form& list = app::NewForm(target.form);
    if (place) list.Move(place->second, place->first, list.Width(), list.Height());
    const auto [sort_field, ascending] = ChosenSort(target.search_type);
    SetLabel(list, "DoRestriction", "N");
    SetLabel(list, "SortField", sort_field);
    SetLabel(list, "Ascending", ascending);
    for (const std::string& name : target.date_bounds) SetLabel(list, name, " ");
    for (const std::string& name : target.code_filters) SetLabel(list, name, "*ALL");
    if (target.search_type == 2) SetLabel(list, "PermanentRecord", "");
    SetLabel(list, "parent", "G");
    list.SetCaption(target.caption);
    list.Show();
  } catch (const std::exception& error) {
    Inform(error.what());
  }
}

// Both files are closed before the directory changes and opened after it. A file that fails to
// open is reported and the other is still tried.
void GlbSrchResults::OpenListDatabaseFiles(const GlobalLine& line) {
  core::db_io_close(kDocs);
  core::db_io_close(kFile);
  core::db_io_setDirectory(core::MainConnection, line.dir, line.prefix);
  for (RecordFile file : {kDocs, kFile}) {
    core::db_io_open(file, "");
    if (core::db_io_erc != 0)
      core::ShowMessage("Error occured while opening FI_FILE :" + std::to_string(core::db_io_erc), forms::vbOKOnly,
                        "");
  }
}

void GlbSrchResults::cancel_Click() {
  core::ShowDefaultPointer(*this);
  Unload();
  if (core::GlobalSearchOpen != 0)
    if (forms::Form* search = forms::Forms().FindByName("GlobalSearch"); search != nullptr && search->IsLoaded())
      search->SetFocus();
}

void GlbSrchResults::Form_Unload(int& /*Cancel*/) { app::FocusHooks().UnHookForm(*this); }

// The names are the ones app::NewForm is given; ShowResults asks for "GlbSrchResults".
void RegisterGlobalSearchForms() {
  app::RegisterForm("GlobalSearch", []() -> forms::Form& { return forms::Load<GlobalSearchForm>(); });
  app::RegisterForm("GlbSrchResults", []() -> forms::Form& { return forms::Load<GlbSrchResults>(); });
}

}  // namespace brev::results
