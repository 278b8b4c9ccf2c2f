/*
 * Lets the user choose databases, targets, words and sort orders, estimates the hits by searching,
 * and opens the results window. OK copies the entries into the app globals, checks them, and marks
 * the chosen rows in core::DatabaseList; RunSearches then stores its estimates in GlobalEstimates,
 * which the results window reads when it loads. The changing_ flag keeps the All Databases box and
 * the list from answering each other's clicks. Because the searches work in other databases,
 * closing the form reopens the program's files in the session's own one.
 */
#include <exception>

#include "app/available_forms.h"
#include "app/child_forms.h"
#include "app/focus_hooks.h"
#include "app/keyword_search.h"
#include "app/search_menu.h"
#include "core/configuration.h"
#include "core/global_listing.h"
#include "core/help_contexts.h"
#include "core/list_fillers.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/session_databases.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "forms/button_controls.h"
#include "forms/container_controls.h"
#include "forms/forms_collection.h"
#include "forms/list_controls.h"
#include "forms/text_controls.h"
#include "forms/ui_services.h"
#include "ipcstore/ipcstore.h"
#include "results/global_search.h"
#include "global_search_steps.h"

namespace brev::results {

namespace {

// A configured caption, or "" when the table is shorter.
std::string CaptionAt(const std::vector<std::string>& captions, size_t index) {
  return index < captions.size() ? captions[index] : std::string();
}

// Entries after "None": the captions of the sortable fields in sort field order.
void FillSortCombo(forms::ComboBox& combo, const std::vector<std::string>& captions,
                   std::initializer_list<size_t> fields) {
  // The position in the combo is the sort code handed on: 0 is "None" and the first field is 1.
  // For the files, entry 3 is caption 12, so a new field inserted in the middle would change what
  // the later codes mean.
  combo.Clear();
  combo.AddItem("None");
  for (size_t field : fields) combo.AddItem(CaptionAt(captions, field));
  combo.SetListIndex(0);
}

std::string AscendingText(const forms::OptionButton& ascending) { return ascending.Value() ? "-1" : "0"; }

}  // namespace

void DisableTextSearchMenusKeepGlobal() {
  // Switches the group off first and then the global command on again; in the other order the
  // global command could end up disabled.
  app::EnableTextSearchMenus(0);
  if (app::SearchMenu* main = app::MainWindow()) main->SetCommandEnabled("global", true);
}

GlobalSearchForm::GlobalSearchForm() : Form("GlobalSearch") {
  SetHelpContextID(core::help::kGlobalSearch);
  SetCaption("Global Search");
  SetMdiChild(true);
  SetBorderStyle(forms::vbFixedSingle);
  SetMinButton(false);
  SetMaxButton(false);
  SetFontName("MS Sans Serif");
  SetFontSize(8.25);
  SetFontBold(true);

  Frame2 = Add<forms::Frame>("Frame2");
  Frame2->SetCaption("Databases to search");
  Frame2->Move(90, 105, 4275, 1710);
  DbList = Add<forms::ListBox>("DbList", forms::In(*Frame2));
  DbList->SetMultiSelect(1);
  DbList->Move(120, 330, 4020, 1035);
  chkAll = Add<forms::CheckBox>("chkAll", forms::In(*Frame2));
  chkAll->SetCaption("All Databases");
  chkAll->Move(2820, 1440, 1335, 225);
  TitleLine1 = Add<forms::MultiLineTextBox>("TitleLine1");
  TitleLine1->Move(3060, 5370, 1755, 315);
  TitleLine1->SetVisible(false);

  Frame3 = Add<forms::Frame>("Frame3");
  Frame3->SetCaption("Search Target");
  Frame3->Move(4410, 105, 3570, 1710);
  // The doubled ampersand shows as one; a single one would mark an access key. Form_Load replaces
  // the second and third captions with configured words.
  const char* targets[] = {"Search File Titles && Descriptions", "Search Document Authors",
                           "Search Document Abstracts", "Search Box Description && Other Contents"};
  for (int k = 0; k < 4; ++k) {
    // Box k sets app::GlobalTargets[k + 1], as OK_Click numbers the targets from 1.
    OptSearch[k] = Add<forms::CheckBox>("OptSearch", forms::Placement{Frame3, k});
    OptSearch[k]->SetCaption(targets[k]);
    OptSearch[k]->Move(135, 360 + 340 * k, 3375, 255);
  }

  ok = Add<forms::CommandButton>("ok");
  ok->SetCaption("&OK");
  ok->SetDefault(true);
  ok->Move(8100, 210, 912, 336);
  cancel = Add<forms::CommandButton>("cancel");
  cancel->SetCaption("&Cancel");
  cancel->SetCancel(true);
  cancel->Move(8100, 570, 912, 336);

  Frame1 = Add<forms::Frame>("Frame1");
  Frame1->SetCaption("Words to search for");
  Frame1->Move(75, 1875, 7905, 1665);
  Label1 = Add<forms::Label>("Label1", forms::In(*Frame1));
  Label1->SetCaption("First set of words:");
  Label1->Move(120, 240, 2000, 255);
  Text1 = Add<forms::TextBox>("Text1", forms::In(*Frame1));
  Text1->Move(120, 495, 7665, 285);
  Label3 = Add<forms::Label>("Label3", forms::In(*Frame1));
  Label3->SetCaption("Operator:");
  Label3->Move(2190, 855, 900, 255);
  Option1 = Add<forms::OptionButton>("Option1", forms::In(*Frame1));
  Option1->SetCaption("Or");
  Option1->Move(3150, 855, 700, 255);
  Option1->SetValue(true);
  Option2 = Add<forms::OptionButton>("Option2", forms::In(*Frame1));
  Option2->SetCaption("And");
  Option2->Move(3870, 855, 800, 255);
  Option3 = Add<forms::OptionButton>("Option3", forms::In(*Frame1));
  Option3->SetCaption("But not");
  Option3->Move(4770, 855, 1000, 255);
  Label2 = Add<forms::Label>("Label2", forms::In(*Frame1));
  Label2->SetCaption("Second set of words:");
  Label2->Move(120, 1020, 2000, 255);
  Text2 = Add<forms::TextBox>("Text2", forms::In(*Frame1));
  Text2->Move(120, 1260, 7665, 285);

  // The prefix builds control names such as FileSortCombo, which ChosenSort in the results window
  // looks up; renaming one side alone makes it fall back to no sort, ascending.
  Frame5 = AddSortFrame("Frame5", "Files Sort Order", 75, "File", FileSortCombo, FileAscending, FileDescending);
  Frame4 = AddSortFrame("Frame4", "Documents Sort Order", 2730, "Doc", DocSortCombo, DocAscending,
                        DocDescending);
  Frame6 = AddSortFrame("Frame6", "Boxes Sort Order", 5385, "Box", BoxSortCombo, BoxAscending, BoxDescending);

  // The lists, boxes and buttons keep the regular weight.
  for (forms::Control* control : Controls())
    if (dynamic_cast<forms::Frame*>(control) == nullptr && dynamic_cast<forms::Label*>(control) == nullptr)
      control->SetFontBold(false);

  chkAll->Click.Connect([this] { chkAll_Click(); });
  DbList->Click.Connect([this] { DbList_Click(); });
  ok->Click.Connect([this] { OK_Click(); });
  cancel->Click.Connect([this] { cancel_Click(); });
}

// A sort frame: its combo, then Ascending (chosen) and Descending.
forms::Frame* GlobalSearchForm::AddSortFrame(const std::string& name, const std::string& caption, int left,
                           const std::string& prefix, forms::ComboBox*& combo, forms::OptionButton*& ascending,
                           forms::OptionButton*& descending) {
  auto* frame = Add<forms::Frame>(name);
  frame->SetCaption(caption);
  frame->Move(left, 3585, 2595, 1320);
  combo = Add<forms::ComboBox>(prefix + "SortCombo", forms::In(*frame));
  combo->SetStyle(2);
  combo->Move(150, 270, 2325, 315);
  ascending = Add<forms::OptionButton>(prefix + "Ascending", forms::In(*frame));
  ascending->SetCaption("Ascending");
  ascending->Move(150, 690, 2000, 255);
  ascending->SetValue(true);
  descending = Add<forms::OptionButton>(prefix + "Descending", forms::In(*frame));
  descending->SetCaption("Descending");
  descending->Move(150, 960, 2000, 255);
  return frame;
}

void GlobalSearchForm::Form_Load() {
  // One column per database; RunSearches adds another when the box search needs it.
  GlobalEstimates.Reset(core::DatabaseCount);
  core::db_io_startClock();
  try {
    app::FocusHooks().HookForm(*this);
    instance_ = app::NextFormInstance();
    Move(Left(), Top(), 9255, 5520);
    app::CascadeChildForm(*this, instance_);
    DisableTextSearchMenusKeepGlobal();
    app::UnloadResultForms();

    std::vector<std::string> headings{"", ""};
    core::SetListTabStops(*this, *TitleLine1, *DbList, {"  " + std::string(11, 'X'), std::string(100, 'W')},
                          headings, 2);
    DbList->Clear();
    // List line i is DatabaseList[i]; OK_Click copies the selection back by that position.
    for (int i = 0; i < core::DatabaseCount; ++i) {
      const core::DatabaseRow& row = core::DatabaseList[static_cast<size_t>(i)];
      DbList->AddItem(row.Name + "\t" + row.Description);
    }
    FillSortCombo(*FileSortCombo, core::FileCaptions, {0, 3, 12, 24, 14, 21, 22});
    FillSortCombo(*DocSortCombo, core::DocumentCaptions, {1, 0, 5, 17, 18, 29, 27, 25, 26});
    FillSortCombo(*BoxSortCombo, core::BoxCaptions, {0, 2, 1, 8, 11, 9, 10});
    OptSearch[1]->SetCaption("Search Document " + CaptionAt(core::DocumentCaptions, 5));
    OptSearch[2]->SetCaption("Search Document " + CaptionAt(core::DocumentCaptions, 7));
    core::GlobalSearchOpen = -1;
    changing_ = 0;
  } catch (const std::exception& error) {
    Inform(error.what());
  }
  core::db_io_stopClock();
}

void GlobalSearchForm::chkAll_Click() {
  if (changing_ != 0) return;
  const bool all = chkAll->Value() == 1;
  for (int line = 0; line < DbList->ListCount(); ++line) {
    // Guards against the click a changed line may raise: after the first of three lines is
    // selected, DbList_Click would find the second unselected and untick the box in the middle of
    // the loop.
    changing_ = 1;
    DbList->SetSelected(line, all);
    changing_ = 0;
  }
}

// Unticks All Databases at the first line no longer selected. The flag is set so that chkAll_Click
// does not answer by clearing the lines that are still selected.
void GlobalSearchForm::DbList_Click() {
  if (chkAll->Value() != 1 || changing_ != 0) return;
  for (int line = 0; line < DbList->ListCount(); ++line) {
    if (DbList->Selected(line)) continue;
    changing_ = 1;
    chkAll->SetValue(0);
    changing_ = 0;
    return;
  }
}

// Judges the words and targets in the app globals, not the controls, so OK_Click must have stored
// them first. Each refusal puts the focus where the entry is missing.
bool GlobalSearchForm::CheckEntries() {
  if (DbList->SelCount() == 0) {
    Inform("No database selected to search for");
    DbList->SetFocus();
    return false;
  }
  // OK_Click has already moved the second set up if the first was blank, so a blank here means
  // both are blank.
  if (core::Trim(app::GlobalWords1).empty()) {
    Inform("No words to search for");
    Text1->SetFocus();
    return false;
  }
  if (app::GlobalTargets[1] + app::GlobalTargets[2] + app::GlobalTargets[3] + app::GlobalTargets[4] == 0) {
    Inform("No Search Target selected");
    OptSearch[0]->SetFocus();
    return false;
  }
  return true;
}

bool GlobalSearchForm::RunSearches() {
  // Runs one search and stores its estimate: kind 0, 1 or 2 goes to table row 1, 2 or 3, and
  // column 4 is passed on as row 3 of the database list. False means the search failed and no
  // estimate was stored.
  const auto search = [](const std::string& dir, const std::string& prefix, int16_t kind, int column) {
    int32_t estimate = 0;
    int16_t row = static_cast<int16_t>(column - 1);
    if (app::SearchDatabase_New(dir, prefix, kind, estimate, row) == 0) return false;
    GlobalEstimates.Set(kind + 1, column, estimate);
    return true;
  };
  for (int i = 1; i <= GlobalListCount; ++i) {
    core::DatabaseRow& row = core::DatabaseList[static_cast<size_t>(i - 1)];
    if (row.Selected != -1) continue;
    // Set to -1, not searched, before the search, so that an estimate from an earlier run does not
    // remain when the target is no longer ticked.
    GlobalEstimates.Set(1, i, -1);
    // The first failure gives up the whole run; OK_Click then opens no results window.
    if (app::GlobalTargets[1] == 1 && !search(row.DataDir, row.Prefix, 0, i)) return false;
    GlobalEstimates.Set(2, i, -1);
    if ((app::GlobalTargets[2] == 1 || app::GlobalTargets[3] == 1) && !search(row.DataDir, row.Prefix, 1, i))
      return false;
    GlobalEstimates.Set(3, i, -1);
  }
  if (app::GlobalTargets[4] != 1) return true;
  // Boxes are searched once, in the standard database, whether or not it was selected. The column
  // must agree with BuildGlobalLines: the database's own when it is listed, otherwise one past the
  // list, so 4 after three databases.
  int column = GlobalListCount + 1;
  for (int i = 1; i <= GlobalListCount; ++i) {
    if (core::SameText(core::DatabaseList[static_cast<size_t>(i - 1)].Name, "Standard")) {
      column = i;
      break;
    }
  }
  GlobalEstimates.EnsureColumn(column);
  return search("data", "std", 2, column);
}

void GlobalSearchForm::OK_Click() {
  core::TraceMsg("GLBSRCH Load Start");
  core::db_io_startClock();
  core::db_io_set_connection(core::MainConnection);
  try {
    GlobalListCount = static_cast<int16_t>(DbList->ListCount());
    app::GlobalWords1 = Text1->Text();
    app::GlobalWords2 = Text2->Text();
    // A lone second set becomes the first: blank and "deeds" turn into "deeds" and blank.
    if (core::Trim(app::GlobalWords1).empty()) {
      app::GlobalWords1 = app::GlobalWords2;
      app::GlobalWords2.clear();
    }
    for (int k = 1; k <= 4; ++k) app::GlobalTargets[k] = OptSearch[k - 1]->Value() == 1 ? 1 : 0;
    app::GlobalOperator = Option1->Value() ? "1" : Option2->Value() ? "2" : "3";
    if (CheckEntries()) {
      const int32_t handle = hWnd();
      ipc_write("CURRENT_HWND", &handle, sizeof handle);
      // RunSearches and BuildGlobalLines both read this mark, so it is set before the searches; -1
      // is selected.
      for (int i = 1; i <= GlobalListCount && i <= core::DatabaseCount; ++i)
        core::DatabaseList[static_cast<size_t>(i - 1)].Selected = DbList->Selected(i - 1) ? -1 : 0;
      app::LockFormDuringSearch(*this, -1);
      const bool ran = [this] {
        BusyWhileSearching busy;
        return RunSearches();
      }();
      app::LockFormDuringSearch(*this, 0);
      if (ran) {
        SelectOwnDatabase();
        ShowResults();
      } else {
        Text1->SetFocus();
      }
    }
  } catch (const std::exception& error) {
    SelectOwnDatabase();
    Inform(error.what());
    Unload();
  }
  core::TraceMsg("GLBSRCH Load End");
  core::db_io_stopClock();
}

void GlobalSearchForm::ShowResults() {
  if (forms::Form* open = forms::Forms().FindByName("GlbSrchResults")) open->Unload();
  forms::Form& results = app::NewForm("GlbSrchResults");
  const std::pair<const char*, std::string> labels[] = {
      {"FileSortField", std::to_string(FileSortCombo->ListIndex())},
      {"DocSortField", std::to_string(DocSortCombo->ListIndex())},
      {"BoxSortField", std::to_string(BoxSortCombo->ListIndex())},
      {"FileAscending", AscendingText(*FileAscending)},
      {"DocAscending", AscendingText(*DocAscending)},
      {"BoxAscending", AscendingText(*BoxAscending)}};
  // Filled before Show; a label that is not found is passed over, unlike SetLabel in the results
  // window, which throws.
  for (const auto& [name, value] : labels)
    if (forms::Control* label = results.FindControl(name)) label->SetText(value);
  results.Show();
}

void GlobalSearchForm::cancel_Click() {
  Unload();
  // Form_Unload clears this too, but not when an error cuts it short.
  core::GlobalSearchOpen = 0;
}

void GlobalSearchForm::Form_Unload(int& /*Cancel*/) {
  try {
    app::FocusHooks().UnHookForm(*this);
    if (forms::Form* results = forms::Forms().FindByName("GlbSrchResults")) results->Unload();
    app::UnloadResultForms();
    app::EnableTextSearchMenus(-1);
    // The order matters: the global search's files are closed, the session's database is selected,
    // and then the files are opened there.
    core::GlobalCloseFiles();
    SelectOwnDatabase();
    core::open_files();
    core::db_io_set_connection(core::MainConnection);
    // The index is closed and opened again after the main connection is set. A failure is reported
    // and the form still closes.
    core::db_io_index_close();
    const int16_t status = core::db_io_index_open();
    if (status != 0) Inform("Database error during index_open(). Erc: " + std::to_string(status));
    core::GlobalSearchOpen = 0;
  } catch (const std::exception& error) {
    Inform(error.what());
  }
}

}  // namespace brev::results
