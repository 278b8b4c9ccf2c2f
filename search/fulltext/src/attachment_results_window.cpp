/*
 * Runs the attachment search while its window loads and lists the rows found, 100 to a page. The
 * opener first hands over conditions through setSQLAdditional, then loads the window; Form_Load
 * unloads it again when the search fails or finds nothing, and LastSearchFailed tells the two
 * apart. All rows stay in results_, and paging and scrolling refill the list from there without
 * another query. last_shown_, the number of the last listed row counted from 1, together with the
 * list's item count links a list line to its result. Details and Versions use that link to find
 * their attachment.
 */
#include "fulltext/attachment_results_window.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "ado/ado.h"
#include "app/available_forms.h"
#include "app/child_forms.h"
#include "app/focus_hooks.h"
#include "app/program_state.h"
#include "attachments/current_attachment.h"
#include "attachments/version_control.h"
#include "attachments/version_list.h"
#include "core/grid_layouts.h"
#include "core/help_contexts.h"
#include "core/record_layer.h"
#include "core/rights.h"
#include "core/session.h"
#include "core/sql_literals.h"
#include "core/texts.h"
#include "forms/forms_collection.h"
#include "forms/ui_services.h"
#include "fulltext/attachment_conditions.h"
#include "fulltext/attachment_search_window.h"
#include "fulltext/session_files.h"

namespace brev::fulltext {

namespace {

// The summary line spells out "100 maximum results per page" by itself, so its text must change
// with this number.
constexpr int32_t kPageRows = 100;
// The key under which the column layout is both loaded and saved; the two calls must use the same
// one.
constexpr int16_t kGrid = 27;
constexpr int kCommandTimeout = 300;
// The smallest size Form_Resize leaves the window; it moves a smaller one back up to these values.
constexpr int kMinWidth = 10000, kMinHeight = 3800;
const char kResultsCaptionStart[] = "Results of attachments search by ";
const char kAttachmentWindow[] = "frmAttachment";
const char kVersionWindow[] = "frmVer";

// Kept outside the window because the conditions arrive before it exists. Form_Load copies them,
// and they stay here until the next setSQLAdditional.
std::string pending_conditions;
// The latest search could not be run (its failure told by the window).
bool last_search_failed = false;

// Text without a leading number gives 0, and values beyond 32 bits stop at the limits instead of
// wrapping: "99999999999" gives 2147483647.
int32_t NumberOf(const std::string& text) {
  const long long value = std::strtoll(core::Trim(text).c_str(), nullptr, 10);
  return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// The search text as typed in the criteria window.
std::string SearchText() {
  // The text is read from the criteria window itself, found by its form name, so that window must
  // still be loaded when the search runs. Without it the search text is empty.
  auto* criteria = dynamic_cast<AttachmentSearch*>(forms::Forms().FindByName("frmAttSearch"));
  return criteria != nullptr ? criteria->txtSearch->Text() : std::string();
}

// A file folder number past twenty "Z" is a placeholder, shown empty.
std::string ShownFileNumber(const std::string& file_no) {
  const std::string trimmed = core::Trim(file_no);
  // This is a text comparison, not a length test: exactly twenty "Z" is not greater and is still
  // shown, while twenty "Z" followed by another character is greater and comes out empty.
  return trimmed > std::string(20, 'Z') ? std::string() : trimmed;
}

// A number of zero or less means no security code, the same limit AttachmentVisible uses, so such
// a row shows an empty cell.
std::string SecurityText(const std::string& atts_sec) {
  const int32_t bookmark = NumberOf(atts_sec);
  return bookmark > 0 ? core::Trim(core::GetSecurityCodeAt(bookmark)) : std::string();
}

}  // namespace

// Must be called before the window loads, since Form_Load takes its copy at that moment. An empty
// text clears the conditions of the search before.
void AttachmentResults::setSQLAdditional(const std::string& conditions) { pending_conditions = conditions; }

// Stays false for a search that ran and found nothing, which lets the criteria window choose
// whether to give its own message.
bool AttachmentResults::LastSearchFailed() { return last_search_failed; }

// Creates and wires the controls but reads no data; the search waits for Form_Load.
AttachmentResults::AttachmentResults() : Form("frmAttName") {
  SetHelpContextID(core::help::kAttachmentSearch);
  SetCaption(kResultsCaptionStart);
  SetMdiChild(true);
  Move(0, 0, 11700, 5400);
  lsvTable = Add<forms::ListView>("lsvTable");
  lsvTable->Move(120, 120, 9980, 4300);
  lsvTable->SetFullRowSelect(true);
  lsvTable->SetGridLines(true);
  // The order fixes the cell numbers: "Reg No" is the item's own text and the rest are subitems 1
  // to 7. AddResultRow fills them in this order, and ShowVersionCount writes subitem 6, "Num
  // Versions".
  const std::pair<const char*, int> columns[] = {
      {"Reg No", 1200},         {"File No", 1800},          {"Part No", 700},       {"Record Category", 1500},
      {"Attachment Description", 2500}, {"Attachment Filename", 2000}, {"Num Versions", 1100}, {"Security", 1200}};
  for (const auto& [text, width] : columns) lsvTable->AddColumn(text, width);
  txtSum = Add<forms::Label>("txtSum");
  txtSum->Move(120, 4500, 9980, 285);

  // Each entry holds the address of a member pointer, so the loop below can create the button,
  // store it in its member and place it in one go.
  const std::pair<forms::CommandButton**, std::pair<const char*, const char*>> buttons[] = {
      {&cmdDetails, {"cmdDetails", "&Details"}}, {&cmdVersions, {"cmdVersions", "&Versions"}},
      {&cmdExit, {"cmdExit", "&Cancel"}},        {&cmdPrev, {"cmdPrev", "&PrevPage"}},
      {&cmdUp, {"cmdUp", "&<"}},                 {&cmdDown, {"cmdDown", "&>"}},
      {&cmdNext, {"cmdNext", "&NextPage"}}};
  int top = 120;
  for (const auto& [member, names] : buttons) {
    *member = Add<forms::CommandButton>(names.first);
    (*member)->SetCaption(names.second);
    (*member)->Move(11700 - 300 - 1215, top, 1215, 375);
    top += 480;
  }
  cmdDetails->SetDefault(true);
  cmdExit->SetCancel(true);
  // The paging buttons stay off until FillPage knows how many rows there are.
  for (forms::CommandButton* b : {cmdPrev, cmdUp, cmdDown, cmdNext}) b->SetEnabled(false);

  cmdDetails->Click.Connect([this] { cmdDetails_Click(); });
  cmdVersions->Click.Connect([this] { cmdVersions_Click(); });
  lsvTable->DblClick.Connect([this] { cmdVersions_Click(); });
  cmdExit->Click.Connect([this] { Unload(); });
  cmdNext->Click.Connect([this] { cmdNext_Click(); });
  cmdPrev->Click.Connect([this] { cmdPrev_Click(); });
  cmdDown->Click.Connect([this] { cmdDown_Click(); });
  cmdUp->Click.Connect([this] { cmdUp_Click(); });
  // The click counts columns from 1 and the sort key from 0, so a click on "File No", column 2,
  // sets key 1.
  lsvTable->ColumnClick.Connect([this](int column) { lsvTable->SetSortKey(column - 1); });
}

// ---- Loading: the search --------------------------------------------------------------

void AttachmentResults::Form_Load() {
  app::FocusHooks().HookForm(*this);
  // Form_Resize returns at once while this is false, so the layout follows size changes from here
  // on.
  resize_allowed_ = true;
  txtSum->SetBackColor(BackColor());
  strSQLAdditional = pending_conditions;
  // The details and version windows come from other parts of the program;
  // their buttons wait until they are there.
  cmdDetails->SetEnabled(app::FormAvailable(kAttachmentWindow));
  cmdVersions->SetEnabled(app::FormAvailable(kVersionWindow));
  // Rows hidden by their security code are already gone, so a search whose every hit is hidden
  // also closes the window as one that found nothing.
  if (!RunSearch() || results_.empty()) {
    Unload();
    return;
  }
  Show();
  forms::DoEvents();  // the list paints before the page fills
  core::LoadGridLayout(*lsvTable, kGrid);
  FillPage(0);
}

bool AttachmentResults::RunSearch() {
  // Assumes failure first and clears the flag only after all rows are read, so that each early
  // return and each exception leaves it set.
  last_search_failed = true;
  const std::string prefix = TablePrefix();
  if (prefix.empty()) {
    forms::MsgBox("Could not get the 'DB_PREFIX' to access database", forms::vbOKOnly, "");
    return false;
  }
  const std::string text = SearchText();
  SetCaption(std::string(kResultsCaptionStart) + " - " + text);
  try {
    ado::Connection connection;
    connection.SetCommandTimeout(kCommandTimeout);
    const std::string engine = core::GetDbEngine();
    std::string query;
    // The connection is opened for these two engine letters only; for another one it stays closed
    // and the query stays empty, which the check below turns into an error.
    if (engine == "S" || engine == "O") {
      connection.Open(core::BuildConnectionString());
      query = BuildAttachmentQuery(engine[0], prefix, text, strSQLAdditional);
    }
    core::TraceMsg("frmAttname (ssqlstr): " + query);
    core::TraceMsg("frmAttname (strSQLAdditional): " + strSQLAdditional);
    // Another back end letter names no connection to read from.
    if (!connection.IsOpen()) throw ado::Error("Operation is not allowed when the object is closed.");
    ReadAttachmentRows(connection, query, results_);
    last_search_failed = false;
    return true;
  } catch (const std::exception& error) {
    // Rows read before the failure are dropped, so a broken search never leaves a partial list.
    results_.clear();
    forms::MsgBox(error.what(), forms::vbOKOnly, "");
    return false;
  }
}

// ---- The list ---------------------------------------------------------------------------

int AttachmentResults::AddResultRow(int32_t number, int index) {
  // Result numbers count from 1 and the vector from 0. A number out of range makes at() throw
  // instead of reading past the end.
  const AttachmentSearchRow& row = results_.at(static_cast<size_t>(number - 1));
  const int item = lsvTable->AddItem(core::Trim(row.doc_registration), "", index);
  const std::string cells[] = {ShownFileNumber(row.doc_file_no), core::Trim(row.doc_file_part_no),
                               core::Trim(row.atts_record_category), core::Trim(row.atts_description),
                               core::Trim(row.vers_filename),       core::Trim(row.atts_num_versions),
                               SecurityText(row.atts_sec)};
  for (int c = 0; c < 7; ++c) lsvTable->SetSubItem(item, c + 1, cells[c]);
  // Each added row becomes the selected one, so after FillPage the last row of the page is
  // selected, and after a scroll the row that came in.
  lsvTable->SetSelectedItem(item);
  return item;
}

void AttachmentResults::ShowSummary(int32_t first, int32_t last) {
  txtSum->SetCaption(std::to_string(first) + "-" + std::to_string(last) + " of " + std::to_string(Total()) +
                     " Results (100 maximum results per page)");
}

// start is the number of results before the page. With 250 results, FillPage(100) lists 101 to 200
// and sets last_shown_ to 200; FillPage(200) lists 201 to 250.
void AttachmentResults::FillPage(int32_t start) {
  lsvTable->ClearItems();
  txtSum->SetCaption("");
  int32_t added = 0;
  while (added < kPageRows && start + added < Total()) {
    AddResultRow(start + added + 1, 0);
    ++added;
  }
  if (added > 0) ShowSummary(start + 1, start + added);
  last_shown_ = start + added;
  SetPagingButtons();
}

// Brings in one row at the bottom or the top, depending on which side of last_shown_ it lies. The
// caller must first remove the row at the other end of a full list, since the summary is worked
// out from the item count.
void AttachmentResults::ScrollToRow(int32_t number) {
  if (number < 1 || number > Total()) return;
  txtSum->SetCaption("");
  if (number > last_shown_) {
    AddResultRow(number, 0);
    const int32_t shown = lsvTable->ItemCount();
    // With 1 to 100 listed, row 1 removed and row 101 added, 101 - 100 + 1 gives "2-101".
    ShowSummary(number - shown + 1, number);
    last_shown_ = number;
  } else {
    AddResultRow(number, 1);
    const int32_t shown = lsvTable->ItemCount();
    ShowSummary(number, number + shown - 1);
    // With 101 to 200 listed, row 200 removed and row 100 put on top, the last row is now 100 +
    // 100 - 1 = 199.
    last_shown_ = number + shown - 1;
  }
  SetPagingButtons();
}

// Must follow each change of last_shown_. Up to 100 the list already starts at the first result,
// so the backward buttons go off.
void AttachmentResults::SetPagingButtons() {
  const bool more = last_shown_ < Total();
  cmdNext->SetEnabled(more);
  cmdDown->SetEnabled(more);
  cmdPrev->SetEnabled(last_shown_ > kPageRows);
  cmdUp->SetEnabled(last_shown_ > kPageRows);
}

void AttachmentResults::cmdNext_Click() {
  if (last_shown_ < Total())
    FillPage(last_shown_);
  else
    cmdNext->SetEnabled(false);
}

// Goes back over the listed page and the one before it: with 201 to 300 listed, 300 - 200 = 100
// starts the page at row 101. The maximum keeps the start from going below 0, for instance at 101
// after one step down.
void AttachmentResults::cmdPrev_Click() { FillPage(std::max(last_shown_ - 2 * kPageRows, 0)); }

void AttachmentResults::cmdDown_Click() {
  if (last_shown_ >= Total()) return;
  // Only a full list gives up its top row; a shorter one simply grows by the new row.
  if (lsvTable->ItemCount() == kPageRows) lsvTable->RemoveItem(1);
  ScrollToRow(last_shown_ + 1);
}

void AttachmentResults::cmdUp_Click() {
  // The number of the top line: with 50 rows listed up to 250 it is 201. Row 200 is then added
  // above without removing one, and 51 rows are listed.
  const int32_t first = last_shown_ - lsvTable->ItemCount() + 1;
  if (first <= 1) return;
  if (lsvTable->ItemCount() == kPageRows) lsvTable->RemoveItem(lsvTable->ItemCount());
  ScrollToRow(first - 1);
}

int32_t AttachmentResults::SelectedResult() const {
  const int item = lsvTable->SelectedItem();
  if (item <= 0) return 0;
  return item + last_shown_ - lsvTable->ItemCount();
}

// The pointer leads into results_ and holds only as long as that vector is not refilled or
// cleared. Callers must expect null when no row is selected.
const AttachmentSearchRow* AttachmentResults::SelectedRow() const {
  const int32_t number = SelectedResult();
  if (number <= 0 || number > Total()) return nullptr;
  return &results_[static_cast<size_t>(number - 1)];
}

// ---- Details and versions ------------------------------------------------------------

void AttachmentResults::cmdDetails_Click() {
  const AttachmentSearchRow* row = SelectedRow();
  if (row == nullptr || !app::FormAvailable(kAttachmentWindow)) return;
  try {
    core::db_io_startClock();
    ReopenSessionFiles();
    attachments::VersionControl& versions = attachments::ProgramVersionControl();
    versions.InitVersionControl(NumberOf(row->doc_internal_no), true);
    attachments::CurrentAttachment.attachment_no = static_cast<int16_t>(NumberOf(row->atts_no));
    const int16_t entry = versions.FindAttachmentEntry(0, attachments::CurrentAttachment.attachment_no);
    // A negative entry means the attachment was not found in the document; no window opens then.
    if (entry >= 0) {
      // The shared CurrentAttachment is filled before the details window is created, because that
      // window is handed nothing but its caption here.
      versions.GetAttachmentEntry(0, entry, attachments::CurrentAttachment);
      forms::Form& details = app::NewForm(kAttachmentWindow);
      details.SetCaption("View Attachment Details (Doc. Reg. No. -" + row->doc_registration + ")");
      details.Show();
    }
  } catch (const std::exception& error) {
    core::ReportRunTimeError("frmAttName", "cmdDetails_Click", app::ErrorInfo(error));
  }
  // Reached after success and after a caught error alike, so the clock stops and the work areas
  // are cleared in both cases.
  core::db_io_stopClock();
  attachments::ProgramVersionControl().ClearWorkAreas();
}

void AttachmentResults::cmdVersions_Click() {
  if (!app::FormAvailable(kVersionWindow)) return;
  // The window stays disabled until the last line of this method. Errors are caught inside, so
  // they cannot skip the line that enables it again.
  SetEnabled(false);
  // Taken before the version list opens and reused afterwards, so the new count goes to the row
  // the user started from.
  const int32_t number = SelectedResult();
  core::TraceMsg("ItemNo" + std::to_string(number));
  const AttachmentSearchRow* row = SelectedRow();
  if (row != nullptr) {
    try {
      core::db_io_startClock();
      ReopenSessionFiles();
      // Stopped before the version list opens, so the clock covers the reopening of the files
      // alone.
      core::db_io_stopClock();
      attachments::AttachmentEntry attachment;
      attachment.attachment_no = static_cast<int16_t>(NumberOf(row->atts_no));
      attachments::ShowVersionList(NumberOf(row->doc_internal_no), attachment, false);
      ShowVersionCount(number);
    } catch (const std::exception& error) {
      core::db_io_stopClock();
      core::ReportRunTimeError("frmAttName", "cmdVersions_Click", app::ErrorInfo(error));
      attachments::ProgramVersionControl().ClearWorkAreas();
    }
  }
  SetEnabled(true);
}

// A check-in in the version list adds a version: the row tells the count the
// attachment has now.
void AttachmentResults::ShowVersionCount(int32_t number) {
  AttachmentSearchRow& row = results_.at(static_cast<size_t>(number - 1));
  attachments::VersionControl& versions = attachments::ProgramVersionControl();
  versions.InitVersionControl(NumberOf(row.doc_internal_no), true);
  const int16_t entry = versions.FindAttachmentEntry(0, static_cast<int16_t>(NumberOf(row.atts_no)));
  // When the attachment is no longer found, the row keeps its old count.
  if (entry >= 0) {
    attachments::AttachmentEntry attachment;
    versions.GetAttachmentEntry(0, entry, attachment);
    // Stored in results_ as well as in the list, so the new count is still there when paging draws
    // the row again.
    row.atts_num_versions = std::to_string(attachment.num_versions);
  }
  versions.ClearWorkAreas();
  const int item = number - (last_shown_ - lsvTable->ItemCount());
  if (item >= 1 && item <= lsvTable->ItemCount()) lsvTable->SetSubItem(item, 6, core::Trim(row.atts_num_versions));
}

// ---- Activation, size, closing --------------------------------------------------------

void AttachmentResults::Form_Activate() {
  core::FitLastColumn(*lsvTable);
  if (core::SameText(core::CodeSecuritySwitch, "Y")) cmdDetails->SetVisible(false);
}

void AttachmentResults::Form_Resize() {
  if (!resize_allowed_ || WindowState() == forms::vbMinimized) return;
  // A maximised window becomes a normal one filling the main window's
  // inside once the window system has finished maximising it; that size
  // change lays it out.
  if (app::FitMaximisedIntoMainSoon(*this)) return;
  // The moves below can raise Resize again; with the flag off, those nested calls return at once.
  resize_allowed_ = false;
  if (Width() < kMinWidth || Height() < kMinHeight)
    Move(Left(), Top(), std::max(Width(), kMinWidth), std::max(Height(), kMinHeight));
  // The summary line keeps its place below the list, at the foot of the
  // inside: the list ends above it rather than running under it.
  constexpr int kSummaryGap = 80;
  // An inside height of 5000 leaves 5000 - 120 - 285 - 160 = 4435 for the list. The maximum keeps
  // a very low window from giving a negative height.
  const int list_height = std::max(ScaleHeight() - lsvTable->Top() - txtSum->Height() - 2 * kSummaryGap, 0);
  // The 1600 leaves room for the buttons, which start 1515 (1215 wide plus a margin of 300) from
  // the right edge, so 85 remain between them and the list.
  lsvTable->Move(lsvTable->Left(), lsvTable->Top(), std::max(Width() - lsvTable->Left() - 1600, 0), list_height);
  txtSum->Move(lsvTable->Left(), lsvTable->Top() + list_height + kSummaryGap, lsvTable->Width(), txtSum->Height());
  for (forms::CommandButton* b : {cmdDetails, cmdVersions, cmdExit, cmdPrev, cmdUp, cmdDown, cmdNext})
    b->SetLeft(Width() - 300 - b->Width());
  core::FitLastColumn(*lsvTable);
  resize_allowed_ = true;
}

void AttachmentResults::Form_Unload(int&) {
  app::FocusHooks().UnHookForm(*this);
  core::SaveGridLayout(*lsvTable, kGrid);
}

}  // namespace brev::fulltext
