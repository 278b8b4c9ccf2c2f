/*
 * Runs a search result list of documents, folders or boxes as a paged grid over hits that a
 * PageWalk reads from the record layer. Loading selects the connection and builds the columns; the
 * first activation then sorts the hits if a sort field is set and fills page one. Next, Prev and a
 * resize all go through FillResultPage, which starts from a record number and collects the rows
 * that Table1_Fresh puts on screen. Fills and sorts let events run, so Cancel, closing or a later
 * search can arrive while they are still on the stack. Code that continues after one must
 * therefore test the alive pointer first, and then the stop flag and the search generation.
 */
#include "results/result_list_form.h"

#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/available_forms.h"
#include "app/child_forms.h"
#include "app/failed_reads.h"
#include "app/focus_hooks.h"
#include "app/program_state.h"
#include "app/search_menu.h"
#include "codepage/codepage.h"
#include "core/configuration.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/form_helpers.h"
#include "core/global_listing.h"
#include "core/grid_layouts.h"
#include "core/help_contexts.h"
#include "core/index_query.h"
#include "core/record_layer.h"
#include "core/rights.h"
#include "core/session.h"
#include "core/session_databases.h"
#include "core/texts.h"
#include "core/unreachable_records.h"
#include "forms/button_controls.h"
#include "forms/component_controls.h"
#include "forms/event_dispatch.h"
#include "forms/keys.h"
#include "forms/list_controls.h"
#include "forms/run_time_error.h"
#include "forms/screen.h"
#include "forms/text_controls.h"
#include "forms/ui_services.h"
#include "forms/view_controls.h"
#include "results/list_records.h"
#include "results/restriction_filter.h"
#include "results/sorted_view.h"
#include "results/search_kinds.h"

namespace brev::results {

namespace {

constexpr int kButtonHeight = 312;
// Heading uses this to turn a width into a number of padding spaces.
constexpr int kTwipsPerCharacter = 120;

bool IsDocuments(const ListDesign& d) { return d.kind == ListKind::Documents; }
bool IsBoxes(const ListDesign& d) { return d.kind == ListKind::Boxes; }

// Without a main window there is no menu to change, and the call does nothing.
void SetSearchMenuItems(std::initializer_list<const char*> names, bool enabled) {
  if (app::SearchMenu* main = app::MainWindow())
    for (const char* name : names) main->SetCommandEnabled(name, enabled);
}

core::RunTimeErrorInfo InfoOf(const std::exception& error) { return app::ErrorInfo(error); }

}  // namespace

// Only builds and places the controls; no record is read before Form_Load. The names of the grid,
// OK and print controls come from the design because they differ between the lists.
ResultListForm::ResultListForm(const ListDesign& design) : Form(design.name), design_(design) {
  SetHelpContextID(core::help::kResultLists);
  SetTag(design.tag);
  SetCaption(design.caption);
  SetMdiChild(true);
  SetKeyPreview(true);
  Move(0, 0, design.load_width, design.load_height);
  Label2 = Add<forms::Label>("Label2");
  Label2->SetCaption(design.heading);
  Label2->SetAlignment(2);
  Label2->Move(design.label_left, design.label_top, design.label_width, design.label_height);
  view_ = Add<forms::ListView>(design.list_view);
  view_->Move(design.view_left, design.view_top, design.view_width, design.view_height);
  view_->SetFullRowSelect(true);
  auto button = [&](const char* name, const char* caption, int left) {
    auto* b = Add<forms::CommandButton>(name);
    b->SetCaption(caption);
    b->Move(left, design.button_top, design.button_width, kButtonHeight);
    return b;
  };
  Prev = button("Prev", "&Prev Page", design.prev_left);
  Nxt = button("Nxt", "&Next Page", design.next_left);
  PrintButton = button(design.print, "P&rint", design.print_left);
  OK = button(design.ok, "&OK", design.ok_left);
  OK->SetDefault(true);
  goback = button("goback", "&Cancel", design.cancel_left);
  goback->SetCancel(true);
  // The keys list holds the record number of each row on the page, and the tops list holds one
  // start number for each page reached. The sort pair does the same for a sorted view.
  for (forms::ListBox** list : {&keys, &tops, &sort_keys, &sort_tops}) {
    const char* name = list == &keys ? "keys" : list == &tops ? "tops" : list == &sort_keys ? "sort_keys" : "sort_tops";
    *list = Add<forms::ListBox>(name);
    (*list)->SetVisible(false);
  }
  PrintDialog1 = Add<forms::CommonDialog>("PrintDialog1");
  AddHiddenLabels();

  Prev->Click.Connect([this] { Prev_Click(); });
  Nxt->Click.Connect([this] { Nxt_Click(); });
  PrintButton->Click.Connect([this] { Print_Click(); });
  OK->Click.Connect([this] { OK_Click(); });
  goback->Click.Connect([this] { goback_Click(); });
  view_->Click.Connect([this] { OK->SetEnabled(true); });
  view_->DblClick.Connect([this] { lsvTable_DblClick(); });
}

ResultListForm::~ResultListForm() { *alive_ = false; }

// The labels carry the terms of the search, starting from the design's defaults. They are stored
// in the order of HiddenLabelNames, and ReadLabels pairs them with their names by that position.
void ResultListForm::AddHiddenLabels() {
  const ListLabels design = DesignLabels(design_.kind);
  for (const std::string& name : HiddenLabelNames(design_.kind)) {
    auto* label = Add<forms::Label>(name);
    label->SetVisible(false);
    label->SetCaption(design.Caption(name));
    hidden_labels_.push_back(label);
  }
}

ListLabels ResultListForm::ReadLabels() const {
  ListLabels labels;
  const std::vector<std::string>& names = HiddenLabelNames(design_.kind);
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    const forms::Control* label = hidden_labels_[i];
    labels.captions[name] = label->Text();
    // A name missing from the tags map means an empty tag.
    if (!label->Tag().empty()) labels.tags[name] = label->Tag();
  }
  return labels;
}

// Page code must go through these two accessors rather than the list boxes, so that it reads and
// writes the pair that belongs to the current order.
forms::ListBox& ResultListForm::Keys() const { return SortedView() ? *sort_keys : *keys; }
forms::ListBox& ResultListForm::Tops() const { return SortedView() ? *sort_tops : *tops; }
// Taken from the grid as it is now, so the result can change after a resize.
int16_t ResultListForm::RowsPerPage() const { return core::GFRowsPerPage(*view_); }

// Only the hit source counts here: no label is read.
bool ResultListForm::NoHitAfter(int32_t number) const {
  PageWalk source(design_.kind, {});
  // In a sorted view the last hit is the last in sort order, which need not be the highest record
  // number.
  if (SortedView()) source.UseSortedNumbers(&sorted_numbers_);
  return source.IsLastHit(number);
}

// The walk is given the address of sorted_numbers_, not the numbers themselves, so it must not
// outlive the form.
PageWalk ResultListForm::MakeWalk() const {
  PageWalk walk(design_.kind, ReadLabels());
  walk.SetShowCategory(show_category_);
  walk.SetFolderTitleMode(folder_title_mode_);
  if (SortedView()) walk.UseSortedNumbers(&sorted_numbers_);
  return walk;
}

// The window may go (Cancel, the close box, closing the program) and a
// later search may replace the result while a fill yields.
bool ResultListForm::Going() const { return !stop_requested_ && !Stale(); }
// The generation is taken once, in Form_Load. Any other value later means that another search has
// replaced the hits this list walks over.
bool ResultListForm::Stale() const { return core::SearchGeneration() != generation_; }

// ---- Load ----

void ResultListForm::LoadRecordLayer() {
  // Boxes use the main connection whatever the search kind. A global search reads the list
  // database, and other searches take the connection left in app::NextFormConnection, which has to
  // be set before the form loads.
  const bool global = core::SearchKind == kGlobalSearch;
  if (IsBoxes(design_)) {
    list_connection_ = core::MainConnection;
    core::db_io_set_connection(core::MainConnection);
    return;
  }
  if (global) {
    list_connection_ = IsDocuments(design_) ? core::MainConnection : 0;
    if (!IsDocuments(design_)) core::ConnectGlobal();
    core::db_io_set_connection(core::MainConnection);
    core::db_io_setDirectory(core::MainConnection, core::ListDbDir, core::ListDbPrefix);
    if (IsDocuments(design_)) {
      // The configuration file is closed and reopened after the directory changes, so that it is
      // read from the list database and not from the one open before.
      core::db_io_close(kConf);
      core::db_io_open(kConf, "");
      if (core::db_io_erc != 0)
        throw forms::RunTimeError(-1, "An error occured while opening C_FILE, db_io_erc :" +
                                          std::to_string(core::db_io_erc));
    }
  } else {
    list_connection_ = app::NextFormConnection;
    core::db_io_set_connection(list_connection_);
    core::db_io_setDirectory(core::MainConnection, core::DatabaseDir, core::DbPrefix);
  }
}

void ResultListForm::Form_Load() {
  // Form_Unload undoes this hook.
  app::FocusHooks().HookForm(*this);
  generation_ = core::SearchGeneration();
  if (IsDocuments(design_)) {
    core::db_io_startClock();
    hold_opening_size_ = true;
  }
  try {
    LoadRecordLayer();
  } catch (const forms::RunTimeError& error) {
    // Number -1 marks the failed open raised in LoadRecordLayer. It is told in a message box and
    // loading ends before the columns are added; other errors go on to the caller.
    if (error.Number() != -1) throw;
    forms::MsgBox(error.what());
    return;
  }
  try {
    window_loaded_ = back_to_search_form_ = window_closing_ = false;
    app::CascadeChildForm(*this, app::NextFormInstance());
    Move(Left(), Top(), design_.load_width, design_.load_height);
    // Measured right after the move to the load size. Form_Resize uses these as the smallest
    // layout area for documents and folders.
    load_scale_width_ = ScaleWidth();
    load_scale_height_ = ScaleHeight();
    if (!IsBoxes(design_)) core::ReadConfFields();
    show_category_ = CategoryColumnShown(design_.kind);
    stop_requested_ = page_fill_running_ = first_fill_running_ = false;
    // Makes RunActivation fill the first page once, and keeps Form_Resize from filling one before
    // that.
    first_activation_pending_ = true;
    Nxt->SetEnabled(false);
    Prev->SetEnabled(false);
    PrintButton->SetEnabled(false);
    if (!IsDocuments(design_)) OK->SetEnabled(false);
    if (design_.kind == ListKind::Folders) {
      // The first character of the heading in record "C00" decides which folder columns exist, so
      // it must be read before AddColumns. A failed read or an empty heading gives 'N'.
      core::SetField(core::CONF_key, std::string("C00"));
      core::db_io_read(kConf, 0, 0);
      const std::string mode = core::FieldText(core::CONF_title_heading);
      folder_title_mode_ = core::db_io_erc == 0 && !mode.empty() ? mode[0] : 'N';
    }
    // The order matters: the layout is loaded while all columns are present, the category column
    // is removed after that, and the page table is sized last, from the columns that remain.
    AddColumns();
    core::LoadGridLayout(*view_, design_.grid);
    if (!show_category_) RemoveCategoryColumn();
    TableColumns();
  } catch (const std::exception& error) {
    core::ReportRunTimeError(design_.code, "FORMLOAD", InfoOf(error));
  }
  // Set even after a reported error, since Form_Resize does no layout while it is false.
  window_loaded_ = true;
  if (!IsDocuments(design_)) Table1_Fresh();
}

// Must run again whenever the set of columns changes, and before each fill, because it also drops
// the rows of the page before.
void ResultListForm::TableColumns() {
  core::GFTableInit(0, static_cast<int16_t>(view_->ColumnCount()), page_table_);
  page_rows_.clear();
}

void ResultListForm::AddColumns() {
  // Widths are given in units of the grid's width. For documents 7710 / 96 is about 80.3 twips, so
  // a column of 20 units gets 1606 after the fraction is cut off.
  const double unit = view_->Width() / static_cast<double>(design_.unit_divisor);
  auto add = [&](const std::string& key, const std::string& header, int units) {
    view_->InsertColumn(view_->ColumnCount() + 1, key, header, static_cast<int>(units * unit));
  };
  const auto& f = core::FileCaptions;
  const auto& d = core::DocumentCaptions;
  const auto& b = core::BoxCaptions;
  switch (design_.kind) {
    case ListKind::Documents:
      add("key1", d[17], 12);
      add("key2", d[1], 10);
      add("key3", "I", 2);
      add("key4", "RC ID", 10);
      add("key5", f[0], 20);
      add("key6", f[1], 4);
      add("key7", d[5] + "/" + d[7], 49);
      add("key8", d[31], 6);
      break;
    case ListKind::Folders: {
      // Modes 'Y' and 'F' show the last line of the title, 'A' shows caption 3, and the rest, 'N'
      // included, show caption 7. Mode 'F' also leaves out Dept and adds Description, so there are
      // five columns in every mode.
      const std::string title = folder_title_mode_ == 'Y' || folder_title_mode_ == 'F' ? "Title (last line)"
                                : folder_title_mode_ == 'A'                           ? f[3]
                                                                                      : f[7];
      add("FileNo", f[0], 20);
      add("Part", f[1].substr(0, 4), 5);
      if (folder_title_mode_ != 'F') add("Dept", f[18].substr(0, 3), 5);
      add("RC ID", "RC ID", 10);
      add("Title", title, 50);
      if (folder_title_mode_ == 'F') add("Description", f[7], 50);
      break;
    }
    case ListKind::Boxes:
      add("BoxNo", b[0], 20);
      add("Dept", b[5], 10);
      add("RC ID", "RC ID", 10);
      add("Descr", b[2] + " & " + b[16], 70);
      break;
  }
}

// Gives the 1-based place of the RC ID column, which must follow the order in AddColumns. Folders
// have FileNo, Part and Dept before it, hence 4; mode 'F' has no Dept, hence 3.
static int CategoryColumnIndex(ListKind kind, char folder_title_mode) {
  switch (kind) {
    case ListKind::Documents: return 4;
    case ListKind::Folders: return folder_title_mode == 'F' ? 3 : 4;
    default: return 3;
  }
}

void ResultListForm::RemoveCategoryColumn() {
  view_->RemoveColumn(CategoryColumnIndex(design_.kind, folder_title_mode_));
}

// The saved layout covers every column, the hidden one included.
void ResultListForm::PutCategoryColumnBack() {
  // Nothing is inserted when the column was never removed or is already back, so a second call
  // changes nothing.
  if (show_category_ || view_->FindColumn(IsDocuments(design_) ? "key4" : "RC ID") != 0) return;
  const double unit = view_->Width() / static_cast<double>(design_.unit_divisor);
  view_->InsertColumn(CategoryColumnIndex(design_.kind, folder_title_mode_), IsDocuments(design_) ? "key4" : "RC ID",
                      "RC ID", static_cast<int>(10 * unit));
}

// ---- Activation and the first fill ----

bool ResultListForm::SelectListDatabase() {
  // Runs on every activation, because another window may have pointed the record layer at a
  // different database in the meantime. The result tells whether the files opened; boxes only
  // select their connection and report true.
  const bool global = ReadLabels().Parent() == "G";
  if (IsBoxes(design_)) {
    core::db_io_set_connection(list_connection_);
    return true;
  }
  // Files are closed before the directory changes, so that open_files opens those of the list's
  // own database.
  core::GlobalCloseFiles();
  if (global) {
    if (!IsDocuments(design_)) core::ConnectGlobal();
    core::db_io_setDirectory(core::MainConnection, core::ListDbDir, core::ListDbPrefix);
  } else {
    core::db_io_set_connection(list_connection_);
    core::db_io_setDirectory(core::MainConnection, core::DatabaseDir, core::DbPrefix);
  }
  // open_files reports success as -1. A failure is told here, but the caller decides whether the
  // list can stay.
  const bool opened = core::open_files() == -1;
  if (!opened) forms::MsgBox(std::string("Error occured during open_files. (") + design_.code + ")");
  if (global) core::LoadGlobalSecurityCodeTables();
  core::ReadConfFields();
  return opened;
}

// The activation runs from the event loop, once the handler that showed the
// list (a search form's, which unloads that form next) has returned.
void ResultListForm::Form_Activate() {
  const std::weak_ptr<bool> alive = alive_;
  QTimer::singleShot(0, this, [this, alive] {
    // Between the call and the timer the form may have been destroyed, or unloaded while the
    // object remains, so both are tested.
    if (!alive.expired() && IsLoaded()) forms::RunHandler(this, "Form_Activate", [this] { RunActivation(); });
  });
}

// The first activation fills the list. Later ones select the database again and set the buttons,
// without reading the page anew.
void ResultListForm::RunActivation() {
  const std::weak_ptr<bool> alive = alive_;
  const bool global = ReadLabels().Parent() == "G";
  // The text search menus are off while the list is being filled. Documents and folders turn them
  // on again below; boxes keep them off until Form_Unload.
  if (!global) app::EnableTextSearchMenus(0);
  if (global && !IsBoxes(design_)) core::SearchKind = kGlobalSearch;
  if (IsDocuments(design_)) {
    OK->SetEnabled(false);
    // Holds the documents window at its opening size until this activation has finished.
    hold_opening_size_ = true;
    core::db_io_startClock();
  }
  bool closed = false;
  try {
    const bool files_open = SelectListDatabase();
    if (first_activation_pending_ && !files_open) {
      // A list whose files could not be opened is not walked as though no
      // record passed: it goes, once its message is told.
      first_activation_pending_ = false;
      // The flags are cleared before Unload, and nothing touches the form after it.
      first_fill_running_ = hold_opening_size_ = false;
      core::ShowDefaultPointer(*this);
      if (IsDocuments(design_)) core::db_io_stopClock();
      Unload();
      return;
    }
    if (first_activation_pending_) FirstFill(closed);
    // FirstFill sets closed when the window has gone or is going, even if the object still exists.
    if (alive.expired() || closed) return;
    if (IsBoxes(design_)) {
      if (!global) app::EnableTextSearchMenus(0);
      Table1_Fresh();
    } else if (!global) {
      app::EnableTextSearchMenus(-1);
    }
    first_fill_running_ = hold_opening_size_ = false;
    // A later search replaced the result: the rows stay, nothing walks on.
    const bool stale = Stale();
    PrintButton->SetEnabled(!stale);
    if (stale) {
      Nxt->SetEnabled(false);
      Prev->SetEnabled(false);
    }
    OK->SetDefault(true);
    OK->SetEnabled(true);
    if (design_.kind == ListKind::Folders && view_->Enabled() && view_->Visible()) view_->SetFocus();
  } catch (const core::RecordReadError& error) {
    // A sort that could not read its records: the list shows none, and says why.
    if (alive.expired()) return;
    // Cleared on failure as well; otherwise Form_Resize would go on forcing the opening size.
    first_fill_running_ = hold_opening_size_ = false;
    core::ShowDefaultPointer(*this);
    Label2->SetCaption(error.what());
    app::TellFailedRead(error);
  } catch (const std::exception& error) {
    if (alive.expired()) return;
    first_fill_running_ = hold_opening_size_ = false;
    if (IsDocuments(design_))
      forms::MsgBox(error.what(), forms::vbInformation);
    else
      core::ReportRunTimeError(design_.code, "ACTIVATE", InfoOf(error));
  }
  if (IsDocuments(design_)) core::db_io_stopClock();
}

// Feeds the hits to a sort and keeps the resulting order in sorted_numbers_. When the sort does
// not complete, the view falls back to unsorted and FirstFill carries on from there.
void ResultListForm::BuildSortedView() {
  const ListLabels labels = ReadLabels();
  sorted_view_ = true;
  PageWalk walk = MakeWalk();
  // The sorted numbers do not exist yet, so the walk that feeds the sort must take the hits in
  // their own order.
  walk.UseSortedNumbers(nullptr);
  const std::string kept = Label2->Caption();
  Label2->SetCaption("Sorting search results...");
  core::ShowHourglass(*this);
  const std::weak_ptr<bool> alive = alive_;
  FeedHooks hooks;
  // Returning false ends the sort. The alive test comes first because the other conditions read
  // members of the form.
  hooks.yield = [this, alive] {
    forms::DoEvents();
    return !alive.expired() && !back_to_search_form_ && !window_closing_ && !stop_requested_ && !Stale();
  };
  bool cut = false;
  const int16_t ascending = static_cast<int16_t>(NumberOf(labels.Caption("Ascending")));
  const FeedResult fed = SortSearchResults(walk, NumberOf(labels.Caption("SortField")), ascending,
                                           labels.Caption("DoRestriction") == "Y", core::SortLimit, cut, hooks);
  // A sort left midway is ended even if the form is gone, which is why this stands before the
  // alive test.
  if (fed == FeedResult::Left) EndSort();
  if (alive.expired()) return;
  sorted_view_cut_ = cut;
  core::ShowDefaultPointer(*this);
  Label2->SetCaption(kept);
  if (fed != FeedResult::Fed) {
    sorted_view_ = false;
    return;
  }
  sorted_numbers_ = SortedNumbers(ReadSortedNumbers(design_.kind, NumberOf(labels.Caption("SortField"))));
}

// Sets closed when the caller must not go on with the window. A page that could not be read leaves
// it false, because the window then stays open with the error as its heading.
void ResultListForm::FirstFill(bool& closed) {
  const std::weak_ptr<bool> alive = alive_;
  first_fill_running_ = true;
  first_activation_pending_ = false;
  const ListLabels labels = ReadLabels();
  // Sort field 0 means the hits are shown in their own order.
  if (NumberOf(labels.Caption("SortField")) != 0) {
    BuildSortedView();
    if (alive.expired() || window_closing_) {
      closed = true;
      return;
    }
  }
  tops->Clear();
  sort_tops->Clear();
  page_number_ = 1;
  Prev->SetEnabled(false);
  // Zero starts before the first hit.
  int32_t start = 0;
  const int16_t rows = FillResultPage(start);
  if (alive.expired()) {
    closed = true;
    return;
  }
  if (rows == kPageNotRead) return;
  // While the first fill runs, Cancel only hides the window, so the unload it asked for happens
  // here.
  if (stop_requested_) {
    closed = true;
    Unload();
    return;
  }
  core::ShowDefaultPointer(*this);
  // An empty result tells its reason and takes the same way as Cancel. Because first_fill_running_
  // is still true, goback_Click only hides the window, and the Unload below finishes the job.
  if (rows == 0) {
    Nxt->SetEnabled(false);
    Prev->SetEnabled(false);
    OK->SetEnabled(false);
    view_->SetEnabled(false);
    const std::string notice = NoRestrictionCriteria(design_.kind, labels) == 1
                                   ? "All records in the initial estimate were eliminated"
                                   : "No record passed the restriction criteria";
    Label2->SetCaption(notice);
    forms::MsgBox(notice);
    closed = true;
    goback_Click();
    if (IsDocuments(design_)) core::db_io_stopClock();
    if (!alive.expired() && IsLoaded()) Unload();
    return;
  }
  // A full page suggests that more hits follow. If 12 rows fit and 12 came, Next is enabled, then
  // disabled again when the twelfth is the last hit. Boxes go by the row count alone.
  Nxt->SetEnabled(rows >= RowsPerPage());
  if (!IsBoxes(design_) && Keys().ListCount() > 0) {
    int32_t last = NumberOf(Keys().List(Keys().ListCount() - 1));
    if (NoHitAfter(last)) Nxt->SetEnabled(false);
  }
  // FillResultPage draws only the documents rows itself. Folders are drawn here, and boxes after
  // the return to RunActivation.
  if (design_.kind == ListKind::Folders) Table1_Fresh();
}

// ---- A page ----

std::string ResultListForm::Heading(int16_t rows, int16_t rows_per_page, int32_t eliminated) const {
  // The total is known only when a page comes out short: 5 rows where 12 fit on page 3 give "Page
  // 3 of 3", while a full page shows just its own number.
  std::string heading = std::string(design_.heading) + " - Page " + std::to_string(page_number_);
  if (rows < rows_per_page) heading += " of " + std::to_string(page_number_);
  if (eliminated <= 0) return heading;
  std::string notice;
  if (IsDocuments(design_))
    notice = eliminated == 1 ? "(1 record was eliminated from this page)"
                             : "(" + std::to_string(eliminated) + " records were eliminated from this page)";
  else
    notice = "(" + (eliminated == 1 ? std::string("1 record has been eliminated from this page")
                                    : std::to_string(eliminated) + " records were eliminated from this page") +
             ")";
  // The notice is pushed to the right with spaces. For documents, a label of 7695 twips counts as
  // 64 characters and a text of 4800 as 40, which leaves 24 spaces.
  const auto chars = [](double twips) { return static_cast<int>(std::lround(twips / kTwipsPerCharacter)); };
  int padding = IsDocuments(design_)
                    ? chars(Label2->Width()) - chars(TextWidth(heading + notice))
                    : chars(view_->Width() - TextWidth(heading + notice + "))")) - 4;
  // Keeps at least one space between the parts. A negative count would turn into a huge size in
  // the cast below.
  if (padding < 1) padding = 1;
  return heading + std::string(static_cast<size_t>(padding), ' ') + notice;
}

// Fills the page that follows record number start and returns its row count. It returns
// kPageNotRead after a failed read, and 0 also when the fill was stopped, the form is gone or the
// index check failed. Callers must test the alive pointer before anything else, since 0 alone does
// not tell these apart.
int16_t ResultListForm::FillResultPage(int32_t& start) {
  const std::weak_ptr<bool> alive = alive_;
  // While this is false, a resize that arrives during the fill does no layout and starts no second
  // fill.
  window_loaded_ = false;
  Label2->SetCaption("Scanning for matching records. Press Cancel to quit.");
  // Blocks Next and Prev, whose clicks can arrive when the fill lets events run.
  page_fill_running_ = true;
  if (!IsDocuments(design_)) OK->SetEnabled(false);
  core::ShowHourglass(*this);
  if (alive.expired()) return 0;
  // Entries for this page and later ones are dropped, because the walk adds this page's entry
  // again. Going back to page 2 leaves only the entry of page 1.
  forms::ListBox& page_tops = Tops();
  while (page_tops.ListCount() > page_number_ - 1) page_tops.RemoveItem(page_tops.ListCount() - 1);
  const int16_t rows_per_page = RowsPerPage();
  TableColumns();
  // Kept so that a resize can fill the same page again from the same place.
  page_start_ = start;
  keys->Clear();
  sort_keys->Clear();

  PageWalk walk = MakeWalk();
  WalkHooks hooks;
  // The documents list shows its rows as they come: the rows added since the
  // last redraw go on screen before the events run and when the fill ends.
  bool rows_pending = false;
  const auto show_rows = [&] {
    if (rows_pending) Table1_Fresh();
    rows_pending = false;
  };
  // The rows' numbers go into the keys list together, before any events run.
  std::vector<std::string> new_keys;
  const auto add_keys = [&] {
    Keys().AddItems(new_keys);
    new_keys.clear();
  };
  // Keys and rows are brought up to date before events run, so a handler called from there sees a
  // consistent page. The return value ends the walk when the form is gone, stopped or stale.
  hooks.yield = [this, alive, &show_rows, &add_keys] {
    add_keys();
    show_rows();
    forms::DoEvents();
    return !alive.expired() && Going();
  };
  hooks.stop_requested = [this, alive] { return alive.expired() || stop_requested_; };
  // A copy of the starting number, as the walk receives start itself. Unsorted, a page that opens
  // with record 57 stores 56, since walking on from 56 reaches 57 again. In sort order the number
  // before 57 says nothing about position, so the page's own starting number is stored instead.
  const int32_t from = start;
  hooks.row_added = [&](int32_t number, const std::vector<std::string>& cells) {
    // The first row opens the page's entry: the number that reaches it again.
    if (Tops().ListCount() < page_number_) Tops().AddItem(std::to_string(SortedView() ? from : number - 1));
    // The empty first cell makes the columns count from 1, as Table1_Fresh expects.
    std::vector<std::string> row{""};
    row.insert(row.end(), cells.begin(), cells.end());
    core::GFTableAddItem(-1, row, page_rows_, page_table_);
    new_keys.push_back(std::to_string(number));
    // Stays false for folders and boxes, so their callers must call Table1_Fresh after the fill.
    rows_pending = IsDocuments(design_);
  };
  PageFill fill;
  try {
    fill = walk.Fill(start, rows_per_page, hooks);
  } catch (const core::RecordReadError& error) {
    if (alive.expired()) return 0;
    // The rows read before the failure would look like the page's end.
    new_keys.clear();
    Keys().Clear();
    TableColumns();
    Table1_Fresh();
    Nxt->SetEnabled(false);
    // Prev is enabled even on page 1: together with page_unread_ it lets Prev_Click try the unread
    // page again.
    Prev->SetEnabled(true);
    page_unread_ = true;
    Label2->SetCaption(error.what());
    window_loaded_ = true;
    page_fill_running_ = false;
    core::ShowDefaultPointer(*this);
    app::TellFailedRead(error);
    return kPageNotRead;
  }
  if (alive.expired()) return 0;
  page_unread_ = false;
  add_keys();
  // Here page_fill_running_ and window_loaded_ keep their values from the fill; Next, Prev and the
  // first fill respond to the stop by unloading the window.
  if (stop_requested_) return 0;
  // A page without rows clears the documents list too.
  if (IsDocuments(design_) && fill.rows == 0) rows_pending = true;
  show_rows();
  if (fill.check_error < 0) {
    core::ShowDefaultPointer(*this);
    forms::MsgBox("index_check() error. Erc=" + std::to_string(fill.check_error));
    window_loaded_ = true;
    page_fill_running_ = false;
    return 0;
  }
  int32_t eliminated = fill.eliminated;
  // For a sorted global search the eliminated count comes from the estimate: 9 expected and 6
  // shown give 3. The estimate is then set to 0, so that a later page does not report the same
  // records again. The item count is current because the rows were drawn just above.
  if (SortedView() && IsDocuments(design_) && ReadLabels().Parent() == "G" &&
      core::LastGlobalEstimate > view_->ItemCount() && core::LastGlobalEstimate < 12) {
    eliminated = core::LastGlobalEstimate - view_->ItemCount();
    core::LastGlobalEstimate = 0;
  }
  Label2->SetCaption(Heading(fill.rows, rows_per_page, eliminated));
  core::ShowDefaultPointer(*this);
  page_fill_running_ = false;
  OK->SetEnabled(true);
  if (!IsDocuments(design_)) goback->SetEnabled(true);
  window_loaded_ = true;
  return fill.rows;
}

void ResultListForm::Table1_Fresh() {
  // The page goes on screen in one batch: the view repaints only the cells that changed.
  std::vector<forms::ListView::ItemRow> items;
  const int columns = view_->ColumnCount();
  // Rows count from 1, so slot 0 of page_rows_ is not shown.
  for (int16_t r = 1; r <= page_table_.Rows && r < static_cast<int16_t>(page_rows_.size()); ++r) {
    const std::vector<std::string>& row = page_rows_[static_cast<size_t>(r)];
    auto cell = [&](size_t c) {
      // A row with fewer cells than the grid has columns is filled up with empty text.
      if (c >= row.size()) return std::string();
      return IsDocuments(design_) ? row[c] : core::Trim(row[c]);
    };
    forms::ListView::ItemRow& item = items.emplace_back();
    item.text = cell(1);
    item.key = design_.row_key + std::to_string(r);
    item.sub_items.reserve(static_cast<size_t>(std::max(columns - 1, 0)));
    // Sub-item 1 is the second column and comes from cell 2, because cell 0 is the empty one and
    // cell 1 is the item's own text.
    for (int sub = 1; sub < columns; ++sub) item.sub_items.push_back(cell(static_cast<size_t>(sub) + 1));
  }
  view_->ReplaceItems(items);
}

// ---- Next and Prev ----

void ResultListForm::Nxt_Click() {
  // A page without keys offers no record number to continue from.
  if (page_fill_running_ || printing_ || Keys().ListCount() == 0) return;
  const std::weak_ptr<bool> alive = alive_;
  ++page_number_;
  // The next page starts after the last row shown. The number must be read before the fill, which
  // clears the keys.
  int32_t start = NumberOf(Keys().List(Keys().ListCount() - 1));
  const int16_t rows = FillResultPage(start);
  if (alive.expired()) return;
  if (stop_requested_) {
    // Stopped in the middle of the fill: the window goes now that it returned.
    if (IsLoaded()) Unload();
    return;
  }
  if (rows == kPageNotRead) return;
  core::ShowDefaultPointer(*this);
  Nxt->SetEnabled(rows >= RowsPerPage());
  Prev->SetEnabled(true);
  if (!IsDocuments(design_)) Table1_Fresh();
  if (!IsBoxes(design_) && Keys().ListCount() > 0) {
    int32_t last = NumberOf(Keys().List(Keys().ListCount() - 1));
    if (NoHitAfter(last)) {
      Nxt->SetEnabled(false);
      if (design_.kind == ListKind::Folders) view_->SetFocus();
    }
  }
  // Turning further would walk over the hits of another search once the result is stale.
  if (Keys().ListCount() == 0 || Stale()) Nxt->SetEnabled(false);
}

void ResultListForm::Prev_Click() {
  // Page 1 is normally the end, but after a failed read the same page may be tried again; the page
  // number then stays at 1.
  if (page_fill_running_ || printing_ || (page_number_ <= 1 && !page_unread_)) return;
  const std::weak_ptr<bool> alive = alive_;
  if (page_number_ > 1) --page_number_;
  const int index = page_number_ - 1;
  // The stored start must be read before the fill, which removes this page's entry and adds it
  // again. Without an entry the page starts from the first hit.
  int32_t start = index < Tops().ListCount() ? NumberOf(Tops().List(index)) : 0;
  const int16_t rows = FillResultPage(start);
  if (alive.expired()) return;
  if (stop_requested_) {
    if (IsLoaded()) Unload();
    return;
  }
  if (rows == kPageNotRead) return;
  core::ShowDefaultPointer(*this);
  Prev->SetEnabled(page_number_ != 1);
  // Having come back from a later page or a failed read, the list offers Next unless the hits have
  // been replaced.
  Nxt->SetEnabled(!Stale());
  if (!IsDocuments(design_)) Table1_Fresh();
}

namespace {

// Sets the option of `group` numbered by the label (1-based); another number sets none.
void SetOption(forms::Form& form, int first_option, int options, const std::string& label) {
  const int chosen = NumberOf(label);
  if (chosen < 1 || chosen > options) return;
  // The number counts within the group: for a group that begins at Option4, label 2 selects
  // Option5. A control that is missing or is no option button is skipped.
  if (auto* option = dynamic_cast<forms::OptionButton*>(form.FindControl("Option" + std::to_string(first_option + chosen - 1))))
    option->SetValue(true);
}

void SetText(forms::Form& form, const std::string& name, const std::string& text) {
  if (forms::Control* control = form.FindControl(name)) control->SetText(text);
}

}  // namespace

// ---- Cancel ----

void ResultListForm::ShowSearchFormAgain() {
  const ListLabels labels = ReadLabels();
  const std::string parent = labels.Parent();
  // A global search has no search form to return to from here.
  if (parent == "G") return;
  const bool words = parent == "W";
  forms::Form* form = nullptr;
  try {
    form = &app::LoadForm(words ? design_.words_form : design_.phrase_form);
  } catch (const std::exception&) {
    return;  // the search form is not available: it is not shown
  }
  // Documents have four text lines on the words form and two on the phrase form; folders and boxes
  // have two and one.
  const int lines = IsDocuments(design_) && words ? 4 : IsDocuments(design_) ? 2 : words ? 2 : 1;
  for (int line = 1; line <= lines; ++line)
    SetText(*form, "Text" + std::to_string(line), labels.Caption("text" + std::to_string(line)));
  if (words) {
    // The groups share one numbering. On the documents form they are Option1 to 3, 4 to 6 and 7 to
    // 8; on the others 1 to 3 and 4 to 5.
    SetOption(*form, 1, 3, labels.Caption("opt1"));
    if (IsDocuments(design_)) {
      SetOption(*form, 4, 3, labels.Caption("opt2"));
      SetOption(*form, 7, 2, labels.Caption("opt3"));
    } else {
      SetOption(*form, 4, 2, labels.Caption("opt2"));
    }
  }
  form->Show();
  // Set only once the search form is showing. Form_Unload then leaves the box and index menus
  // alone, and a running sort stops.
  back_to_search_form_ = true;
}

void ResultListForm::goback_Click() {
  const std::weak_ptr<bool> alive = alive_;
  try {
    if (IsDocuments(design_)) {
      if (core::RelationalBackEnd != 0)
        core::ImageDir = core::ImageDirAsRead;
      else
        core::ConstructFullPath(core::ImageDirAsRead, core::ImageDirFull);
    }
    // The controls are disabled before the search form appears, so that this list takes no further
    // clicks while it is going away.
    goback->SetEnabled(false);
    window_loaded_ = false;
    OK->SetEnabled(false);
    Nxt->SetEnabled(false);
    Prev->SetEnabled(false);
    view_->SetEnabled(false);
    core::ShowDefaultPointer(*this);
    if (FindControl("parent")) FindControl("parent")->SetText(ReadLabels().Parent());
    ShowSearchFormAgain();
    if (alive.expired()) return;
    stop_requested_ = true;
    // With a fill still on the stack the window is only hidden, since unloading would pull the
    // form from under it. The code that started the fill unloads it after the return.
    if (!page_fill_running_ && !first_fill_running_)
      Unload();
    else
      Hide();
  } catch (const std::exception& error) {
    if (alive.expired()) return;
    core::ReportRunTimeError(design_.code, "goback_click", InfoOf(error));
    const forms::RunTimeError* run_time = dynamic_cast<const forms::RunTimeError*>(&error);
    // After run-time error 365 the window stays as it is; any other failure still closes it.
    if (run_time == nullptr || run_time->Number() != 365) Unload();
  }
}

// ---- Size ----

void ResultListForm::Relayout(int width, int height) {
  const int w = width, h = height;
  // The buttons move first because the grid's height is measured from the top of OK. In an area
  // 4630 high, a button of 312 lands at 4218, and a grid that starts at 330 gets 3788.
  for (forms::CommandButton* button : {OK, goback, Prev, Nxt, PrintButton})
    button->SetTop((h - 100) - button->Height());
  // The lower limit of 0 keeps a very small window from producing a negative size.
  view_->SetWidth(std::max(0, (w - 100) - view_->Left()));
  view_->SetHeight(std::max(0, (OK->Top() - 100) - view_->Top()));
  Label2->SetWidth(view_->Width());
}

// The window's size equals the one in twips to the pixel: a size set in
// twips comes back rounded to whole pixels.
bool ResultListForm::AtSize(int width, int height) const {
  // At 15 twips to the pixel, a width of 8000 comes back as 7995; the difference of 5 is below one
  // pixel and counts as equal.
  return std::abs(Width() - width) < forms::Screen::TwipsPerPixelX() &&
         std::abs(Height() - height) < forms::Screen::TwipsPerPixelY();
}

void ResultListForm::Form_Resize() {
  // Documents are held from Form_Load until their activation ends, the other lists only while the
  // first fill runs.
  const bool opening = IsDocuments(design_) ? hold_opening_size_ : first_fill_running_;
  if (opening) {
    // Only what differs: putting a window back as it is resizes it again,
    // which would run this handler inside itself without end.
    if (WindowState() != forms::vbNormal) SetWindowState(forms::vbNormal);
    if (!AtSize(design_.hold_width, design_.hold_height)) Move(Left(), Top(), design_.hold_width, design_.hold_height);
    return;
  }
  // False while the form loads, while a page fills and during the moves made below.
  if (!window_loaded_ || WindowState() == forms::vbMinimized) {
    if (IsDocuments(design_)) OK->SetEnabled(true);
    return;
  }
  // The moves below raise resize events of their own; with this flag down those return at once.
  window_loaded_ = false;
  if (WindowState() == forms::vbMaximized) {
    // A maximized list becomes a normal window that covers the main window's inner area, or keeps
    // its size when there is no main window.
    SetWindowState(forms::vbNormal);
    const forms::Form* main = forms::Forms().MdiMain();
    Move(0, 0, main ? main->ScaleWidth() : Width(), main ? main->ScaleHeight() : Height());
  } else if (Width() < design_.min_width || Height() < design_.min_height) {
    Move(Left(), Top(), std::max(Width(), design_.min_width), std::max(Height(), design_.min_height));
  }
  window_loaded_ = true;
  // Documents and folders are never laid out smaller than the area measured at load, while boxes
  // follow the window's actual size.
  const int w = IsBoxes(design_) || Width() >= load_scale_width_ ? ScaleWidth() : load_scale_width_;
  const int h = IsBoxes(design_) || Height() >= load_scale_height_ ? ScaleHeight() : load_scale_height_;
  Relayout(w, h);
  if (design_.kind == ListKind::Folders && AtSize(design_.hold_width, design_.hold_height)) return;
  // A later search replaced the result: the rows shown stay.
  if (!first_activation_pending_ && !Stale() && !page_fill_running_ && !printing_) {
    const int16_t rows_per_page = RowsPerPage();
    int32_t start = page_start_;
    const int16_t rows = FillResultPage(start);
    Nxt->SetEnabled(rows >= rows_per_page);
  }
  core::FitLastColumn(*view_);
  if (!IsDocuments(design_)) Table1_Fresh();
}

// ---- Closing ----

void ResultListForm::Form_QueryUnload(int&, int) {
  // Closing stops a running scan, on every list.
  stop_requested_ = true;
}

// Gives the menus back, saves the column layout and marks the form as finished for any sort or
// fill still running.
void ResultListForm::Form_Unload(int&) {
  app::FocusHooks().UnHookForm(*this);
  const bool global = ReadLabels().Parent() == "G";
  if (!global) app::EnableTextSearchMenus(-1);
  // The menu items below change only when the list really ends, not when it returns to its search
  // form, and not for the database named STANDARD.
  if (!back_to_search_form_ && !core::SameText(core::DatabaseName, "STANDARD")) {
    if (!IsBoxes(design_)) {
      // The box searches become available again once no other result source form is found.
      if (!app::FindResultSourceForm(*this)) SetSearchMenuItems({"boxtext", "boxphrase"}, true);
    } else if (core::StandardIndexOpen != 0 && !app::FindBoxSearchForm(*this)) {
      // Both index files are closed, the directory is set back to the session's database, and only
      // then are they opened again. Clearing StandardIndexOpen keeps the next list that closes
      // from repeating this.
      core::db_io_close(kMatr);
      core::db_io_close(kWord);
      core::db_io_setDirectory(list_connection_, core::DatabaseDir, core::DbPrefix);
      core::db_io_open(kMatr, "");
      core::db_io_open(kWord, "");
      core::StandardIndexOpen = 0;
      SetSearchMenuItems({"filetext", "Filephrase", "doctext", "docphrase"}, true);
    }
  }
  // Must come before the save, or the stored layout would lack the hidden column.
  PutCategoryColumnBack();
  core::SaveGridLayout(*view_, design_.grid);
  core::ShowDefaultPointer(*this);
  sorted_numbers_ = {};
  sorted_view_ = false;
  // Tells a sort that is still running, and FirstFill after it, that the window is closing.
  if (!back_to_search_form_) window_closing_ = true;
  stop_requested_ = true;
}

// ---- Keys and mouse ----

void ResultListForm::Form_KeyDown(int& KeyCode, int) {
  if (KeyCode != forms::vbKeyPageUp && KeyCode != forms::vbKeyPageDown) return;
  const int key = KeyCode;
  KeyCode = 0;  // one page per key press, whether the form or the list saw it first
  if (!IsDocuments(design_)) {
    if (key == forms::vbKeyPageUp && Prev->Enabled()) Prev_Click();
    if (key == forms::vbKeyPageDown && Nxt->Enabled()) Nxt_Click();
    return;
  }
  // The documents list moves the selection first and turns the page only from its edge. With row 5
  // selected, Page Up goes to row 1, and the next press turns the page.
  const std::weak_ptr<bool> alive = alive_;
  view_->SetFocus();
  if (key == forms::vbKeyPageUp) {
    if (Prev->Enabled() && view_->SelectedItem() <= 1) Prev_Click();
    // Turning the page can end with the form gone, so it is tested before the grid is used.
    if (!alive.expired() && view_->ItemCount() > 0) view_->SetSelectedItem(1);
  } else {
    // Page Down mirrors this: it turns the page only from the last row, and then selects the last
    // row of the page shown.
    if (Nxt->Enabled() && view_->SelectedItem() == view_->ItemCount()) Nxt_Click();
    if (!alive.expired() && view_->ItemCount() > 0) view_->SetSelectedItem(view_->ItemCount());
  }
}

void ResultListForm::Form_MouseDown(int Button, int Shift, int, int) {
  // Shift must equal the Ctrl mask exactly, so holding another modifier key as well shows nothing.
  if (Button == forms::vbRightButton && Shift == forms::vbCtrlMask)
    forms::MsgBox(std::string("Form name: ") + design_.code);
}

void ResultListForm::lsvTable_DblClick() {
  // Documents rows appear while the first fill is still running; a double-click on one of them is
  // ignored until the activation has finished.
  if (IsDocuments(design_) && hold_opening_size_) return;
  OK->SetEnabled(true);
  OK_Click();
}

}  // namespace brev::results
