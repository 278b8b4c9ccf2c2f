/*
 * Shows the records a search matched, page by page, in one window class that a MatchedListDesign
 * turns into three different lists. Form_Load copies the matched numbers and sets up the columns;
 * the first Form_Activate makes the MatchWalk, sorts it and fills page one. Paging, resizing and
 * the return from printing go through FillPage again. Sorting, filling and printing let window
 * messages in, so clicks and an unload can arrive halfway; cancel_requested_, filling_,
 * activating_ and unloaded_ tell the methods still running. The opener sets
 * app::NextFormConnection before loading and the tag before showing.
 */
#include "extmeta/matched_list.h"

#include <algorithm>

#include "app/available_forms.h"
#include "app/child_forms.h"
#include "app/failed_reads.h"
#include "app/detail_opener.h"
#include "app/focus_hooks.h"
#include "app/program_state.h"
#include "app/search_menu.h"
#include "core/configuration.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/form_helpers.h"
#include "core/global_listing.h"
#include "core/grid_layouts.h"
#include "core/help_contexts.h"
#include "core/locations.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/session_databases.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "core/unreachable_records.h"
#include "extmeta/search_runs.h"
#include "forms/forms_collection.h"
#include "forms/keys.h"
#include "forms/ui_services.h"
#include "reports/cancel_dialog.h"
#include "reports/report_printer.h"
#include "results/list_records.h"

namespace brev::extmeta {
namespace {

constexpr int kKeyPageUp = 33, kKeyPageDown = 34;
constexpr int kButtonTop = 3525, kButtonWidth = 972, kButtonHeight = 312;

// The document lists' columns: share of the list view's width in 96ths.
struct DocumentColumn {
  const char* key;
  int share;
};
// The shares add up to 103, so the columns together are wider than the view. The division is in
// whole numbers: a view 7710 wide gives key1 7710 * 12 / 96 = 963.
constexpr DocumentColumn kDocumentColumns[] = {{"key1", 12}, {"key2", 10}, {"key3", 2}, {"key4", 20},
                                               {"key5", 4},  {"key6", 49}, {"key7", 6}};

// The fallback is used when the table is too short for the index as well as when the caption is
// blank.
std::string ConfiguredCaption(const std::vector<std::string>& captions, size_t index, const char* fallback) {
  return index < captions.size() && !core::IsBlank(captions[index]) ? captions[index] : fallback;
}

void SetSearchMenuItems(std::initializer_list<const char*> names, bool enabled) {
  if (app::SearchMenu* main = app::MainWindow())
    for (const char* name : names) main->SetCommandEnabled(name, enabled);
}

// Reads the count the search window left in the tag. Text that is not a number, or too large for
// an int, gives 0, and so does a negative number.
int32_t TagCount(const std::string& tag) {
  try {
    return std::max(0, std::stoi(core::Trim(tag)));
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

// The design is a static, so the address RegisterMatchedLists captures stays valid. It holds the
// address of the match numbers, not a copy, so each list that loads gets the numbers of the latest
// search.
const MatchedListDesign& FolderListDesign() {
  static const MatchedListDesign design{"extresults", MatchKind::Folders, "File words search result",
                                        "MATCHED FILES LIST", "Table1", "PrintFiles", 7, "SDL0", "SDL0", "Printfiles",
                                        "C10", "C10", &ExtendedMatchNumbers, 8070, 4630, 8070, 4630};
  return design;
}

// Uses the same match numbers as the folder list; the kind tells MatchWalk which records they
// belong to.
const MatchedListDesign& DocumentListDesign() {
  static const MatchedListDesign design{"extdresults", MatchKind::Documents, "Result of document search by keywords",
                                        "MATCHED DOCUMENTS LIST", "lsvTable", "PrintDocs", 8, "SAL0", "SAK0",
                                        "PRINTDOCS", "C11", "C11", &ExtendedMatchNumbers, 8025, 4365, 8070, 4630};
  return design;
}

// Walks the numbers in MatchedDocumentNumbers, apart from those of the extended metadata searches.
const MatchedListDesign& AddresseeListDesign() {
  static const MatchedListDesign design{"frmAddResults", MatchKind::Documents,
                                        "Result of document search by addressees", "MATCHED DOCUMENTS LIST",
                                        "lsvTable", "PrintDocs", 8, "frmAddResults", "SAK0", "PRINTDOCS", "", "",
                                        &MatchedDocumentNumbers, 8025, 4365, 8070, 4630};
  return design;
}

MatchedList::MatchedList(const MatchedListDesign& design) : Form(design.name), design_(design) {
  SetHelpContextID(core::help::kExtendedMetadata);
  SetCaption(design.caption);
  SetMdiChild(true);
  SetKeyPreview(true);
  SetFontName("MS Sans Serif");
  SetFontSize(8.25);
  SetFontBold(true);
  Move(0, 0, design.load_width, design.load_height);
  Label2 = Add<forms::Label>("Label2");
  Label2->Move(120, 30, 7695, 255);
  Label2->SetText(design.heading);
  List = Add<forms::ListView>(design.list_name);
  List->Move(120, 360, 7710, 3060);
  List->SetFullRowSelect(true);
  List->SetGridLines(true);
  // All five buttons share top, width and height, so just the name, the caption and the left edge
  // differ.
  auto button = [this](const char* name, const char* caption, int left) {
    forms::CommandButton* b = Add<forms::CommandButton>(name);
    b->SetText(caption);
    b->Move(left, kButtonTop, kButtonWidth, kButtonHeight);
    return b;
  };
  Prev = button("Prev", "&Prev Page", 360);
  Nxt = button("Nxt", "&Next Page", 1365);
  PrintButton = button(design.print_name.c_str(), "P&rint", 4200);
  OK = button("OK", "&OK", 5205);
  goback = button("goback", "&Cancel", 6210);
  OK->SetDefault(true);
  goback->SetCancel(true);
  PrintDialog1 = Add<forms::CommonDialog>("PrintDialog1");
  Prev->Click.Connect([this] { Prev_Click(); });
  Nxt->Click.Connect([this] { Nxt_Click(); });
  PrintButton->Click.Connect([this] { Print_Click(); });
  OK->Click.Connect([this] { OK_Click(); });
  goback->Click.Connect([this] { goback_Click(); });
  List->ItemClick.Connect([this](int) { OK->SetEnabled(true); });
  List->DblClick.Connect([this] {
    // A double click during loading is dropped, as the rows and their keys may not be there yet.
    if (loading_lock_) return;
    OK->SetEnabled(true);
    OK_Click();
  });
}

// ---- Lifecycle --------------------------------------------------------------------------

void MatchedList::Form_Load() {
  app::FocusHooks().HookForm(*this);
  // The document list's busy sign runs from its load to the end of its first
  // activation.
  if (design_.kind != MatchKind::Folders) core::db_io_startClock();
  loading_lock_ = true;
  list_connection_ = app::NextFormConnection;
  core::db_io_set_connection(list_connection_);
  resize_allowed_ = unloaded_ = false;
  // The list walks its own copy: a later search does not change it.
  numbers_ = *design_.numbers;
  app::CascadeChildForm(*this, app::NextFormInstance());
  Move(Left(), Top(), design_.load_width, design_.load_height);
  // The inner size at load is the smallest one LayOut arranges the controls for.
  load_inner_width_ = ScaleWidth();
  load_inner_height_ = ScaleHeight();
  cancel_requested_ = filling_ = false;
  // The filling waits for the first activation, because the opener sets the tag with the count
  // after this load.
  fill_pending_ = true;
  Nxt->SetEnabled(false);
  Prev->SetEnabled(false);
  PrintButton->SetEnabled(false);
  try {
    const int width = List->Width();
    List->ClearColumns();
    if (design_.kind == MatchKind::Documents) {
      const auto& d = core::DocumentCaptions;
      const auto& f = core::FileCaptions;
      const std::string headers[] = {ConfiguredCaption(d, 17, "Dated"),
                                     ConfiguredCaption(d, 1, "Reg No"),
                                     "I",
                                     ConfiguredCaption(f, 0, "File Folder No"),
                                     ConfiguredCaption(f, 1, "Part No"),
                                     ConfiguredCaption(d, 7, "Abstract") + "/" + ConfiguredCaption(d, 5, "Author"),
                                     ConfiguredCaption(d, 31, "On File")};
      for (int c = 0; c < 7; ++c)
        List->InsertColumn(c + 1, kDocumentColumns[c].key, headers[c], width * kDocumentColumns[c].share / 96);
    } else {
      OK->SetEnabled(false);
      core::SetField(core::CONF_key, std::string("C00"));
      core::db_io_read(kConf, 0, 0);
      const std::string mode = core::FieldText(core::CONF_title_heading);
      // The first letter of the configured heading decides the columns. A failed read or an empty
      // field counts as N.
      const char title_mode = core::db_io_erc == 0 && !mode.empty() ? mode[0] : 'N';
      // Kept because the walk that needs it is made later, in FirstActivation.
      title_mode_for_walk_ = title_mode;
      const auto& f = core::FileCaptions;
      const std::string title = title_mode == 'Y' || title_mode == 'F' ? "Title (last line)"
                                : title_mode == 'A'                     ? ConfiguredCaption(f, 3, "Title")
                                                                        : ConfiguredCaption(f, 7, "Description");
      List->InsertColumn(1, "FileNo", ConfiguredCaption(f, 0, "File Folder No"), width * 20 / 85);
      // The caption is cut to fit the narrow column: Part No becomes Part.
      List->InsertColumn(2, "Part", ConfiguredCaption(f, 1, "Part No").substr(0, 4), width * 5 / 85);
      // In mode F the department column gives way to a description column, which is as wide as the
      // title.
      if (title_mode != 'F') {
        List->InsertColumn(3, "Dept", ConfiguredCaption(f, 18, "Department").substr(0, 3), width * 5 / 85);
        List->InsertColumn(4, "Title", title, width * 50 / 85);
      } else {
        List->InsertColumn(3, "Title", title, width * 50 / 85);
        List->InsertColumn(4, "Description", ConfiguredCaption(f, 7, "Description"), width * 50 / 85);
      }
    }
    // The saved layout applies to columns, so it is loaded after they have been added.
    core::LoadGridLayout(*List, design_.grid);
  } catch (const std::exception& error) {
    core::ReportRunTimeError(design_.module, "FORMLOAD", app::ErrorInfo(error));
  }
  resize_allowed_ = true;
}

void MatchedList::Form_Activate() {
  // The text search menus are off while the list is being activated and come back at the end, or
  // in Form_Unload if the window goes first.
  app::EnableTextSearchMenus(0);
  OK->SetEnabled(false);
  loading_lock_ = true;
  const bool folders = design_.kind == MatchKind::Folders;
  // The record library's busy indicator brackets each activation of the
  // document list.
  if (!folders) core::db_io_startClock();
  // The destructor stops the clock on every way out, including the early return after an unload.
  // For folders the clock was not started, so on is false.
  struct StopClock {
    bool on;
    ~StopClock() {
      if (on) core::db_io_stopClock();
    }
  } stop_clock{!folders};
  if (folders) {
    // The folder list reads through its database's numbered files, opened
    // anew on its connection.
    core::GlobalCloseFiles();
    core::db_io_set_connection(list_connection_);
    if (core::open_files() == 0)
      core::ShowMessage("Error occured during open_files. (SDL0)", forms::vbOKOnly, "");
  } else {
    core::db_io_set_connection(list_connection_);
  }
  try {
    if (fill_pending_) {
      FirstActivation();
      // The window went while it was being filled. Form_Unload has already seen to the menus, so
      // the controls are left alone.
      if (unloaded_) return;
    }
    app::EnableTextSearchMenus(-1);
    activating_ = false;
    loading_lock_ = false;
    PrintButton->SetEnabled(true);
    OK->SetDefault(true);
    OK->SetEnabled(true);
  } catch (const std::exception& error) {
    loading_lock_ = false;
    forms::MsgBox(error.what(), forms::vbInformation);
  }
}

void MatchedList::FirstActivation() {
  activating_ = true;
  // Cleared before the work starts: sorting and filling let messages in, and an activation
  // arriving then must not begin a second fill.
  fill_pending_ = false;
  walk_ = std::make_unique<MatchWalk>(design_.kind, numbers_, TagCount(Tag()));
  walk_->SetFolderTitleMode(title_mode_for_walk_);
  SortMatches();
  // An unload during the sort has already released the walk, so nothing may be filled from it.
  if (unloaded_) return;
  core::ShowHourglass(*this);
  tops_.clear();
  sort_tops_.clear();
  page_ = 1;
  Prev->SetEnabled(false);
  const int16_t rows = FillPage(0);
  // While activating_ is set, goback_Click leaves the unloading to this place, once the fill has
  // come to its end.
  if (cancel_requested_) {
    activating_ = false;
    Unload();
    return;
  }
  // FillPage has already told the user about the failed read; the window stays open with an empty
  // list.
  if (rows == kPageNotRead) return;
  core::ShowDefaultPointer(*this);
  if (rows == 0) {
    for (forms::Control* c : std::initializer_list<forms::Control*>{Nxt, Prev, OK, List}) c->SetEnabled(false);
    Label2->SetText("No record passed the restriction criteria");
    forms::MsgBox("No record passed the restriction criteria");
    activating_ = false;
    Unload();
    return;
  }
  // A full page suggests that more follow. If the last row is also the last match, the next line
  // switches the button off again. keys_ cannot be empty here, since a page without rows has
  // returned above.
  Nxt->SetEnabled(rows >= core::GFRowsPerPage(*List));
  if (walk_->IsLast(keys_.back())) Nxt->SetEnabled(false);
}

// Shows a passing heading while the walk sorts and then puts the old one back. A sort that fails
// is told but does not end the activation: the page is filled all the same.
void MatchedList::SortMatches() {
  const std::string kept = Label2->Text();
  Label2->SetText("Sorting search results...");
  Label2->Refresh();
  core::ShowHourglass(*this);
  // The callback runs during the sort and lets messages in; false, after an unload, asks the sort
  // to stop.
  const MatchSortOutcome outcome = walk_->Sort([this] {
    forms::DoEvents();
    return !unloaded_;
  });
  if (outcome == MatchSortOutcome::Refused) {
    core::Beep();
    forms::MsgBox("Can't sort records.", forms::vbExclamation);
  } else if (outcome == MatchSortOutcome::NotBegun && design_.kind == MatchKind::Folders) {
    // A sort that did not begin is told for folders alone, while a refused one is told for both
    // kinds.
    forms::MsgBox("Can't sort records.", forms::vbExclamation);
  }
  if (unloaded_) return;
  core::ShowDefaultPointer(*this);
  Label2->SetText(kept);
}

// Reads and shows one page. start is the record number the page follows: 0 for the first page,
// otherwise the last key of the page before. Returns the number of rows, 0 after a cancel, or
// kPageNotRead when a record could not be read. Callers test cancel_requested_ before they take 0
// to mean an empty list.
int16_t MatchedList::FillPage(int32_t start) {
  resize_allowed_ = false;
  Label2->SetText("Scanning for matching records. Press Cancel to quit.");
  filling_ = true;
  OK->SetEnabled(false);
  core::ShowHourglass(*this);
  std::vector<int32_t>& tops = Tops();
  // Entry page_ - 1 holds the start of page page_. Refilling page 2 with three starts known cuts
  // the list to one, and the start of page 2 is added again below, so the starts stay in step with
  // the pages.
  if (tops.size() >= static_cast<size_t>(page_)) tops.resize(static_cast<size_t>(page_ - 1));
  const int16_t rows_per_page = core::GFRowsPerPage(*List);
  // Remembered so that LayOut can fill the same page again after a change of size.
  page_start_ = start;
  rows_.clear();
  keys_.clear();
  MatchFillHooks hooks;
  // Buttons work during the fill because this lets messages in. It returns false once a cancel has
  // been asked for.
  hooks.yield = [this] {
    forms::DoEvents();
    return !cancel_requested_;
  };
  hooks.stop_requested = [this] { return cancel_requested_; };
  MatchPage page;
  try {
    page = walk_->Fill(start, rows_per_page, hooks);
  } catch (const core::RecordReadError& error) {
    // The rows read before the failure would look like the page's end.
    filling_ = false;
    Table1_Fresh(*List);
    Nxt->SetEnabled(false);
    Label2->SetText(error.what());
    core::ShowDefaultPointer(*this);
    resize_allowed_ = true;
    app::TellFailedRead(error);
    return kPageNotRead;
  }
  // A page without rows leaves no start behind for Prev_Click to return to.
  if (page.rows > 0) tops.push_back(start);
  rows_ = page.cells;
  // Rows and keys come from the same page and must stay in step: OpenSelected finds the record by
  // the row's position.
  keys_ = page.keys;
  filling_ = false;
  if (cancel_requested_) return 0;
  Table1_Fresh(*List);
  ShowHeading(page.rows, rows_per_page, page.eliminated);
  List->Refresh();
  core::ShowDefaultPointer(*this);
  OK->SetEnabled(true);
  goback->SetEnabled(true);
  resize_allowed_ = true;
  return page.rows;
}

// Builds the page heading and, if records were left out, pushes a note about them to the right
// edge with blanks. With a label of 7695, text of 5000 and blanks of 50 that makes 2695 / 50 = 53
// blanks. The lower limits of 1 prevent a division by zero and keep a gap when the text is too
// long.
void MatchedList::ShowHeading(int16_t rows, int16_t rows_per_page, int32_t eliminated) {
  const std::string caption = design_.kind == MatchKind::Folders ? "MATCHED FILES LIST - " : "MATCHED DOCUMENTS LIST - ";
  std::string heading = PageHeading(caption, page_, rows >= rows_per_page);
  if (eliminated > 0) {
    const std::string note = "(" + EliminationNote(design_.kind, eliminated) + ")";
    const int blank = std::max(1, TextWidth(" "));
    const int blanks = std::max(1, (Label2->Width() - TextWidth(heading + note)) / blank);
    heading += std::string(static_cast<size_t>(blanks), ' ') + note;
  }
  Label2->SetText(heading);
}

// Draws the list again from rows_ without reading any record, which lets LayOut call it freely.
// Item keys are numbered from 1 within the page. For folders the cells after the first are
// trimmed.
void MatchedList::Table1_Fresh(forms::ListView& view) {
  view.ClearItems();
  const std::string key = design_.kind == MatchKind::Folders ? "FileNo" : "File";
  for (size_t r = 0; r < rows_.size(); ++r) {
    const std::vector<std::string>& cells = rows_[r];
    const int item = view.AddItem(cells.at(0), key + std::to_string(r + 1));
    for (size_t c = 1; c < cells.size(); ++c)
      view.SetSubItem(item, static_cast<int>(c), design_.kind == MatchKind::Folders ? core::Trim(cells[c]) : cells[c]);
  }
}

// ---- Paging --------------------------------------------------------------------------------

void MatchedList::Nxt_Click() {
  // A click can arrive while a page is being filled, and after a failed read there is no last key
  // to go on from.
  if (filling_ || keys_.empty()) return;
  ++page_;
  // The page number is raised first, as FillPage files the start under it. The last key is passed
  // by value, so it survives the clearing of keys_.
  const int16_t rows = FillPage(keys_.back());
  if (cancel_requested_) return;
  core::ShowDefaultPointer(*this);
  Nxt->SetEnabled(rows >= core::GFRowsPerPage(*List));
  Prev->SetEnabled(true);
  // A full page that ends with the last match has no page after it.
  if (keys_.empty() || walk_->IsLast(keys_.back())) Nxt->SetEnabled(false);
}

void MatchedList::Prev_Click() {
  if (filling_ || page_ <= 1) return;
  --page_;
  const std::vector<int32_t>& tops = Tops();
  // Going back from page 3 to page 2 takes tops[1]. The start is copied before FillPage shortens
  // the list; without an entry the page starts from 0.
  const int32_t start = static_cast<size_t>(page_ - 1) < tops.size() ? tops[static_cast<size_t>(page_ - 1)] : 0;
  FillPage(start);
  if (cancel_requested_) return;
  core::ShowDefaultPointer(*this);
  Prev->SetEnabled(page_ != 1);
  Nxt->SetEnabled(true);
}

void MatchedList::Form_KeyDown(int& KeyCode, int /*Shift*/) {
  if (KeyCode != kKeyPageUp && KeyCode != kKeyPageDown) return;
  const bool up = KeyCode == kKeyPageUp;
  // The key is the list's: the list view does not move on its own as well.
  KeyCode = 0;
  // In the folder list the page keys turn the page directly.
  if (design_.kind == MatchKind::Folders) {
    if (up && Prev->Enabled()) Prev_Click();
    if (!up && Nxt->Enabled()) Nxt_Click();
    return;
  }
  List->SetFocus();
  // In the document lists the keys first go to the end of the page and turn it from there. With
  // row 7 of 15 selected, Page Down selects row 15; pressed again it fills the next page and
  // selects its last row. Rows count from 1, and 0 means that none is selected.
  const int selected = List->SelectedItem();
  if (up && selected == 1 && Prev->Enabled()) Prev_Click();
  if (!up && selected != 0 && selected == List->ItemCount() && Nxt->Enabled()) Nxt_Click();
  if (List->ItemCount() > 0) List->SetSelectedItem(up ? 1 : List->ItemCount());
}

void MatchedList::Form_MouseDown(int Button, int Shift, int, int) {
  if (Button == forms::vbRightButton && Shift == forms::vbCtrlMask) forms::MsgBox("Form name: " + design_.module);
}

// ---- Opening a record --------------------------------------------------------------------------

void MatchedList::OK_Click() {
  try {
    OpenSelected();
  } catch (const std::exception& error) {
    core::ShowDefaultPointer(*this);
    core::ReportRunTimeError(design_.module, "OKCLICK", app::ErrorInfo(error));
  }
}

void MatchedList::OpenSelected() {
  const int selected = List->SelectedItem();
  if (List->ItemCount() == 0 || selected == 0) {
    forms::MsgBox("No record selected to be shown");
    List->SetFocus();
    return;
  }
  // Rows count from 1 and keys_ from 0, so row 3 is keys_[2].
  const int32_t number = keys_.at(static_cast<size_t>(selected - 1));
  // A record that could not be read is told with the record layer's status,
  // as one gone since it was listed is.
  const auto read = [number](results::ListKind kind) {
    try {
      return results::ReadListRecord(kind, number);
    } catch (const core::RecordReadError&) {
      return false;
    }
  };
  if (design_.kind == MatchKind::Folders) {
    core::ShowHourglass(*this);
    // The folder is read before its window opens, so one that has gone since the search gives a
    // message instead of a window.
    if (!read(results::ListKind::Folders)) {
      core::ShowDefaultPointer(*this);
      forms::MsgBox("Error #" + std::to_string(core::db_io_erc) + " while reading file rec.");
      return;
    }
    app::OpenDetailWindow("File", "FIC0", list_connection_);
    core::ShowDefaultPointer(*this);
    return;
  }
  // Images are looked for in the directory of the database this list came from. goback_Click sets
  // the directory back to ImageDirAsRead.
  const std::string images = core::GetCurrentDatabaseDir(list_connection_);
  if (core::RelationalBackEnd != 0)
    core::ImageDir = images;
  else
    core::ConstructFullPath(images, core::ImageDirFull);
  core::ShowHourglass(*this);
  if (!read(results::ListKind::Documents)) {
    core::ShowDefaultPointer(*this);
    forms::MsgBox("Error #" + std::to_string(core::db_io_erc) + " while reading doc. rec.");
    return;
  }
  const int16_t parent = core::ReadParentFile();
  // Parent values 0 and 99 mean that the document has no parent file to look up, and it opens in
  // DocFrm. With any other value the FILE record is read first, by file number and part, and the
  // document opens in ADV0.
  const bool attached = parent != 0 && parent != 99;
  if (attached) {
    core::SetField(core::FILE_no, core::FieldText(core::DOCS_file_no));
    core::SetField(core::FILE_part_no, core::FieldText(core::DOCS_file_part_no));
    core::db_io_read(kFile, 0, 0);
    if (core::db_io_erc != 0) {
      core::ShowDefaultPointer(*this);
      forms::MsgBox("Error #" + std::to_string(core::db_io_erc) + " while looking up parent file 'FILE'.");
      return;
    }
  }
  app::OpenDetailWindow("Document", attached ? "ADV0" : "DocFrm", list_connection_);
  core::ShowDefaultPointer(*this);
}

// ---- Going back ----------------------------------------------------------------------------------

void MatchedList::goback_Click() {
  try {
    if (core::RelationalBackEnd != 0)
      core::ImageDir = core::ImageDirAsRead;
    else
      core::ConstructFullPath(core::ImageDirAsRead, core::ImageDirFull);
    // Disabled at once, so that no further command reaches the list while a running fill winds
    // down.
    for (forms::Control* c : std::initializer_list<forms::Control*>{goback, OK, Nxt, Prev, List}) c->SetEnabled(false);
    resize_allowed_ = false;
    core::ShowDefaultPointer(*this);
    // Just the designs with a search key bring the search window back, and not if one is already
    // loaded.
    if (!design_.search_key.empty() && app::LoadedForm("frmextsearch") == nullptr) {
      // The search window comes back for this list's own kind.
      try {
        const bool documents = design_.search_key == "C11";
        // ExtendedSearchForm reads the key and the connection while it loads, so both are set
        // before LoadForm.
        app::ExtendedSearchKey = design_.search_key;
        app::NextFormConnection = core::MainConnection;
        forms::Form& search = app::LoadForm("frmextsearch");
        search.SetCaption(documents ? "Document Extended Metadata Search" : "File Extended Metadata Search");
        search.Show();
        search.BringToFront();
      } catch (const std::exception&) {
        // The list goes all the same.
      }
    }
    cancel_requested_ = true;
    // During the first activation the flag is enough: FirstActivation sees it and unloads the
    // window itself. Unloading here would take the window away from under the fill.
    if (!activating_) Unload();
  } catch (const std::exception& error) {
    if (!design_.search_key.empty()) core::ReportRunTimeError(design_.module, "goback_click", app::ErrorInfo(error));
    Unload();
  }
}

void MatchedList::Form_QueryUnload(int& /*Cancel*/, int UnloadMode) {
  // Closing by the window's own menu does not go through goback_Click, so the running fill is told
  // to stop here.
  if (UnloadMode == forms::vbFormControlMenu) cancel_requested_ = true;
}

void MatchedList::Form_Unload(int& /*Cancel*/) {
  app::FocusHooks().UnHookForm(*this);
  app::EnableTextSearchMenus(-1);
  if (!core::SameText(core::DatabaseName, "STANDARD") && !app::FindResultSourceForm(*this))
    SetSearchMenuItems({"boxtext", "boxphrase"}, true);
  core::SaveGridLayout(*List, design_.grid);
  core::ShowDefaultPointer(*this);
  walk_.reset();
  // Read by the methods that were letting messages in when the unload came, so that they stop
  // using the window.
  unloaded_ = true;
}

// ---- Printing ------------------------------------------------------------------------------------

void MatchedList::Print_Click() {
  const bool folders = design_.kind == MatchKind::Folders;
  reports::ReportListKind = folders ? reports::kFileList : reports::kDocumentList;
  reports::ReportDatabaseName = core::DatabaseName;
  forms::Form* global = app::LoadedForm("GlobalSearch");
  if (global != nullptr) global->SetEnabled(false);
  SetEnabled(false);
  app::DisableMainMenus();
  core::StartupComplete = 0;
  try {
    PrintWalk();
  } catch (const std::exception& error) {
    core::SetScreenPointer(0);
    core::ReportRunTimeError(design_.print_module, design_.print_procedure, app::ErrorInfo(error));
  }
  try {
    if (reports::CancelDialogShown != 0)
      if (forms::Form* dialog = forms::Forms().FindByName("CanclDlg")) dialog->Unload();
    if (global != nullptr) global->SetEnabled(true);
    SetEnabled(true);
    app::EnableMainMenus();
    core::StartupComplete = -1;
    BackToPageOne();
  } catch (const std::exception&) {
    // The list stays as it is.
  }
}

// Prints the whole walk, not just the page on show. Next(0) gives the first match, Next(n) the one
// after n, and a result below 1 ends the loop, as does a cancel or a part that fails to print.
void MatchedList::PrintWalk() {
  const bool folders = design_.kind == MatchKind::Folders;
  reports::InitPrintHeader();
  reports::ReportOutput output;
  // Nothing has been printed yet at this point, so no footer or closing step is needed.
  if (!reports::PrinterOpenFileDBox(*this, output)) return;
  int32_t printed = 0;
  if (folders ? reports::PrintFileListHeader(output) : reports::PrintDocumentListHeader(output)) {
    for (int32_t n = walk_->Next(0);; n = walk_->Next(n)) {
      forms::DoEvents();
      if (reports::PrintCancelled != 0 || n < 1) break;
      // A record the list would not show is skipped in print as well and does not count.
      if (!walk_->ReadShown(n)) continue;
      if (!(folders ? reports::PrintFileDetail(output, reports::ReportDatabaseName)
                    : reports::PrintDocumentDetail(output, core::DatabaseName)))
        break;
      if (!design_.profile_key.empty() &&
          !reports::PrintRecordProfile(output, reports::ReportDatabaseName, std::to_string(n), design_.profile_key))
        break;
      // Reached when the detail and, where the design has one, the profile have both been printed,
      // so a record broken off halfway is not counted.
      ++printed;
    }
  }
  if (folders)
    reports::PrintFileListFooter(output, printed);
  else
    reports::PrintDocumentListFooter(output, printed);
  // The count is told just when EndPrint reports success: 1 file was printed, or 12 files were
  // printed.
  if (reports::EndPrint(*this, output) != 0) {
    const std::string noun = folders ? "file" : "document";
    forms::MsgBox(printed == 1 ? "1 " + noun + " was printed"
                               : " " + std::to_string(printed) + " " + noun + "s were printed");
  }
}

// Printing has walked through the records, so the list starts again from its first page. The
// document lists go through a full first activation with a new walk, while the folder list keeps
// its sorted walk and merely refills.
void MatchedList::BackToPageOne() {
  if (design_.kind == MatchKind::Documents) {
    // The document lists sort anew.
    fill_pending_ = true;
    Form_Activate();
    return;
  }
  // The old page starts are dropped, since the page count begins again at 1.
  tops_.clear();
  sort_tops_.clear();
  page_ = 1;
  Prev->SetEnabled(false);
  const int16_t rows = FillPage(0);
  Nxt->SetEnabled(rows >= core::GFRowsPerPage(*List));
  if (keys_.empty() || walk_->IsLast(keys_.back())) Nxt->SetEnabled(false);
}

// ---- Size ------------------------------------------------------------------------------------------

void MatchedList::Form_Resize() {
  // LayOut moves the window itself, which raises Resize again; the flag ends that inner call. It
  // is cleared after the catch, so an exception does not leave the window unable to lay itself
  // out.
  if (laying_out_) return;
  laying_out_ = true;
  try {
    LayOut();
  } catch (const std::exception&) {
    // A resize leaves the list as it is.
  }
  laying_out_ = false;
}

void MatchedList::LayOut() {
  // During the first activation the window is held at its load size.
  if (loading_lock_ && activating_) {
    if (WindowState() != forms::vbNormal) SetWindowState(forms::vbNormal);
    Move(Left(), Top(), design_.load_width, design_.load_height);
    return;
  }
  if (!resize_allowed_ || WindowState() == forms::vbMinimized) {
    OK->SetEnabled(true);
    return;
  }
  resize_allowed_ = false;
  // Maximising is turned into a normal window that fills the main window's inner area. Without a
  // main window the size stays as it is.
  if (WindowState() == forms::vbMaximized) {
    SetWindowState(forms::vbNormal);
    forms::Form* main = forms::Forms().MdiMain();
    Move(0, 0, main ? main->ScaleWidth() : Width(), main ? main->ScaleHeight() : Height());
  } else if (Width() < design_.min_width || Height() < design_.min_height) {
    Move(Left(), Top(), std::max(Width(), design_.min_width), std::max(Height(), design_.min_height));
  }
  resize_allowed_ = true;
  const int width = std::max(ScaleWidth(), load_inner_width_);
  const int height = std::max(ScaleHeight(), load_inner_height_);
  // The buttons are placed from the bottom up: with a height of 4200 and buttons 312 high their
  // top is 3788. The list below is measured from the OK button, so the buttons must move first.
  for (forms::CommandButton* b : {Prev, Nxt, PrintButton, OK, goback})
    b->SetTop(height - 100 - b->Height());
  List->Move(List->Left(), List->Top(), width - 100 - List->Left(), OK->Top() - 100 - List->Top());
  Label2->SetWidth(List->Width());
  // Another height may fit another number of rows, so the current page is read again from its own
  // start. This is left out before the first fill and while a fill is running.
  if (!fill_pending_ && walk_ && !filling_) {
    const int16_t rows = FillPage(page_start_);
    Nxt->SetEnabled(rows >= core::GFRowsPerPage(*List));
  }
  core::FitLastColumn(*List);
  Table1_Fresh(*List);
  OK->SetDefault(true);
}

void RegisterMatchedLists() {
  // One class is registered under three names. The lambda captures the pointer by value, as the
  // loop variable is gone by the time a form is loaded.
  for (const MatchedListDesign* design : {&FolderListDesign(), &DocumentListDesign(), &AddresseeListDesign()})
    app::RegisterForm(design->name, [design]() -> forms::Form& { return forms::Load<MatchedList>(*design); });
}

}  // namespace brev::extmeta
