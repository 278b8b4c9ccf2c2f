/*
 * Lists the work of one action officer across the databases of the session, actions above and
 * resubmits below, and lets the user open a folder, complete an action or print. Form_Load settles
 * the connection and the officers, then sets the columns and fills the lists; until it sets
 * loaded_, the officer and view handlers do nothing. Rows carry a hidden cell with the key of
 * their action, from which the commands find the record again in whichever database it lies.
 * Completion runs in a modal form that takes its action and connection from two globals and
 * reports back whether it wrote the record. Session state such as the current connection is shared
 * with other windows, so it is set again on activation.
 */
#include "workflow/todo_list.h"

#include <cstdio>

#include "app/available_forms.h"
#include "app/child_forms.h"
#include "app/detail_opener.h"
#include "app/failed_reads.h"
#include "app/focus_hooks.h"
#include "app/program_state.h"
#include "core/configuration.h"
#include "core/dates.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/form_helpers.h"
#include "core/grid_layouts.h"
#include "core/help_contexts.h"
#include "core/record_layer.h"
#include "core/scope_exit.h"
#include "core/session.h"
#include "core/session_databases.h"
#include "core/show_message.h"
#include "core/table_sort.h"
#include "core/texts.h"
#include "core/unreachable_records.h"
#include "forms/component_controls.h"
#include "reports/report_printer.h"
#include "workflow/database_visit.h"
#include "workflow/list_table.h"
#include "workflow/workflow_window.h"

namespace brev::workflow {

using core::FieldDescriptor;

ToDoAction ActionToComplete;
int16_t ActionConnection = 0;

namespace {
// Identifies the layout of the action list. SetColumns and the SaveGridLayout calls must use the
// same number, or saved widths would not be found again.
constexpr int16_t kToDoGrid = 13;

// The order must match the cells that ReadList puts in a row. Cell 0 is hidden, so the first
// column here shows cell 1: six columns go with rows of seven cells.
const std::vector<ListColumn> kIncomplete{{"Date Due", 10, core::kColumnDate},       {"Doc RegNo", 12, core::kColumnText},
                                          {"Database", 12, core::kColumnText},       {"Hrs Budgeted", 9, core::kColumnNumber},
                                          {"Action Type", 12, core::kColumnText},    {"Action Description", 30, core::kColumnText}};
// The same rule holds here: eight columns go with rows of nine cells, where Completed is cell 4
// and Hrs Spent is cell 6.
const std::vector<ListColumn> kAll{{"Date Due", 9, core::kColumnDate},        {"Doc RegNo", 10, core::kColumnText},
                                   {"Database", 10, core::kColumnText},       {"Completed", 9, core::kColumnDate},
                                   {"Hrs Budgeted", 8, core::kColumnNumber},  {"Hrs Spent", 7, core::kColumnNumber},
                                   {"Action Type", 10, core::kColumnText},    {"Action Description", 22, core::kColumnText}};
const std::vector<ListColumn>& ColumnsOf(int16_t view) { return view == 1 ? kAll : kIncomplete; }

// Column 0 of a table row keeps what finds the action again.
constexpr char kSeparator = '\x1f';
// Joins six parts in the order that ActionOfCell splits them; change both together. File, part and
// document numbers go in as read, with their padding, because they are set into record keys again
// later.
std::string HiddenCell(const ToDoAction& action) {
  return std::to_string(action.database) + kSeparator + action.file_no + kSeparator + action.part_no + kSeparator +
         action.doc_no + kSeparator + action.due + kSeparator + action.description;
}
// Undoes HiddenCell by cutting at the separator. A description that itself held the separator
// would lose what follows it, since parts after the sixth are dropped.
ToDoAction ActionOfCell(const std::string& cell) {
  std::vector<std::string> parts(1);
  for (char c : cell) {
    if (c == kSeparator)
      parts.emplace_back();
    else
      parts.back() += c;
  }
  // Pads a short cell with empty parts, so that the indexes 0 to 5 below always exist.
  parts.resize(6);
  ToDoAction action;
  action.database = parts[0].empty() ? 0 : std::stoi(parts[0]);
  action.file_no = parts[1];
  action.part_no = parts[2];
  action.doc_no = parts[3];
  action.due = parts[4];
  action.description = parts[5];
  return action;
}

// Writes a date as eight digits, so 1 May 2026 becomes "20260501", and gives an empty string when
// the field holds no date. The remainders hold the parts to four, two and two digits.
// ActCompl::cmdOK_Click tells a date from none by the length of 8.
std::string DueKey(const core::FieldDescriptor& field) {
  const core::FieldValue value = core::FieldDate(field);
  if (!std::holds_alternative<core::Date>(value)) return {};
  const core::Date date = std::get<core::Date>(value);
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", date.year % 10000, date.month % 100, date.day % 100);
  return text;
}

}  // namespace

// Creates the controls first and connects their events afterwards. No records are read here; that
// waits for Form_Load, when the connection is known.
ToDo::ToDo() : Form("ToDo") {
  SetHelpContextID(core::help::kWorkflow);
  SetCaption("To Do ");
  SetMdiChild(true);
  SetBorderStyle(forms::vbFixedSingle);
  SetMinButton(true);
  SetMaxButton(false);
  Move(0, 0, 11400, 7320);
  auto* officer_label = Add<forms::Label>("lblOfficer");
  officer_label->SetCaption("Action Officer");
  officer_label->Move(120, 150, 1300, 255);
  cboOfficer = Add<forms::ComboBox>("cboOfficer");
  cboOfficer->Move(1440, 120, 3600, 315);
  optIncomplete = Add<forms::OptionButton>("optView", forms::Member(0));
  optIncomplete->SetCaption("&Incomplete actions");
  optIncomplete->Move(5280, 120, 2000, 300);
  optAll = Add<forms::OptionButton>("optView", forms::Member(1));
  optAll->SetCaption("&All actions");
  optAll->Move(7320, 120, 1600, 300);
  lvwActions = Add<forms::ListView>("lvwActions");
  lvwActions->Move(120, 540, 11160, 3000);
  lvwActions->SetFullRowSelect(true);
  auto* resubmits_label = Add<forms::Label>("lblResubmits");
  resubmits_label->SetCaption("Resubmits");
  resubmits_label->Move(120, 3660, 1300, 255);
  lvwResubmits = Add<forms::ListView>("lvwResubmits");
  lvwResubmits->Move(120, 3960, 11160, 2400);
  lvwResubmits->SetFullRowSelect(true);
  // Made once lvwResubmits exists, as it works on that control. It does for the lower list what
  // this class does itself for the upper one.
  resubmits_ = std::make_unique<ResubmitList>(*lvwResubmits);
  auto button = [this](const char* name, const char* caption, int left) {
    auto* made = Add<forms::CommandButton>(name);
    made->SetCaption(caption);
    made->Move(left, 6480, 1200, 375);
    return made;
  };
  cmdFile = button("cmdFile", "&File", 120);
  cmdComplete = button("cmdComplete", "C&omplete", 1440);
  cmdPrint = button("cmdPrint", "&Print", 2760);
  cmdClose = button("cmdClose", "&Close", 10080);
  cmdClose->SetCancel(true);
  Add<forms::CommonDialog>("PrintDialog1");
  // Chosen before the handlers below are connected, so that setting the first view does not run
  // them.
  optIncomplete->SetValue(true);

  cboOfficer->Click.Connect([this] {
    // Choosing an entry while Form_Load fills the box must not read the lists: their columns are
    // not set yet, and Form_Load fills them itself at its end.
    if (!loaded_) return;
    FillLists();
  });
  for (forms::OptionButton* option : {optIncomplete, optAll})
    option->Click.Connect([this] {
      // Both options share this handler, so the view is taken from optAll, and a click on the view
      // already shown does nothing.
      const int16_t view = optAll->Value() ? 1 : 0;
      if (!loaded_ || view == view_) return;
      // Must come before view_ and the columns change, while the list still has the columns of the
      // view being left.
      core::SaveGridLayout(*lvwActions, kToDoGrid);
      view_ = view;
      SetColumns();
      // The resubmits do not depend on the view, so the upper list alone is read again.
      FillList();
    });
  lvwActions->ColumnClick.Connect([this](int column) { lvwActions_ColumnClick(column); });
  lvwResubmits->ColumnClick.Connect([this](int column) { resubmits_->ColumnClick(column); });
  // File opens the folder of the list the user last worked in.
  for (forms::ListView* list : {lvwActions, lvwResubmits}) {
    const bool resubmits = list == lvwResubmits;
    list->GotFocus.Connect([this, resubmits] { resubmits_chosen_ = resubmits; });
    list->ItemClick.Connect([this, resubmits](int) { resubmits_chosen_ = resubmits; });
    list->DblClick.Connect([this, resubmits] {
      // Set before the call, because cmdFile_Click picks the list by this flag.
      resubmits_chosen_ = resubmits;
      cmdFile_Click();
    });
  }
  cmdFile->Click.Connect([this] { cmdFile_Click(); });
  cmdComplete->Click.Connect([this] { cmdComplete_Click(); });
  cmdPrint->Click.Connect([this] { cmdPrint_Click(); });
  cmdClose->Click.Connect([this] { Unload(); });
}

// Takes what stands before the first " - ", so "AO002 - OFFICER, R." gives "AO002". Without that
// separator, find returns npos and the whole entry is used. The entries added in Form_Load and
// ReadOfficers must keep this form.
std::string ToDo::Officer() const {
  const std::string entry = cboOfficer->Text();
  return core::Trim(entry.substr(0, entry.find(" - ")));
}

void ToDo::Form_Load() {
  app::ToDoLoading = -1;
  try {
    app::FocusHooks().HookForm(*this);
    connection_ = app::NextFormConnection;
    // A connection of 0 means that none was handed over, so one is obtained here. The window keeps
    // it in connection_ for its whole life.
    if (connection_ == 0) core::db_io_get_connection(connection_);
    core::db_io_set_connection(connection_);
    app::CascadeChildForm(*this, app::NextFormInstance());
    const std::string own = core::Trim(core::UserAoNo);
    // An "N" in element 13 limits the user to their own actions. The size is tested first because
    // the list of switches may be shorter than that.
    const bool own_only = core::CodeSwitches1.size() > 13 && core::SameText(core::Trim(core::CodeSwitches1[13]), "N");
    if (own_only) {
      if (own.empty()) {
        core::ShowMessage("There is no Action Officer number specified for you.", forms::vbOKOnly, "");
        app::ToDoLoading = 0;
        // loaded_ is still false at this point, so Form_Unload saves no layouts.
        Unload();
        return;
      }
      // Built like the entries of ReadOfficers, so that Officer() can read it. With one fixed
      // entry and the box disabled, no other officer can be chosen.
      cboOfficer->AddItem(own + " - " + WorkflowWindow::OfficerName(own));
      cboOfficer->SetListIndex(0);
      cboOfficer->SetEnabled(false);
    } else if (!app::TellingFailedReads(*this, [&] { ReadOfficers(own); }, [this] { Unload(); })) {
      // Without its officers the window has nothing to list: it goes, and
      // says why, rather than open with empty lists.
      app::ToDoLoading = 0;
      return;
    }
    // Columns come before rows, and loaded_ is set last, so that the handlers start to act once
    // both lists are complete.
    SetColumns();
    resubmits_->SetColumns();
    FillLists();
    loaded_ = true;
  } catch (const std::exception& error) {
    app::ToDoLoading = 0;
    core::ReportRunTimeError("ToDo", "Form_Load", app::ErrorInfo(error));
  }
  app::ToDoLoading = 0;
}

// Every action officer of the database, the user's own chosen. The scan
// ends at the last officer; a read that fails ends it with RecordReadError.
void ToDo::ReadOfficers(const std::string& own) {
  // An empty key starts the scan at the lowest officer number.
  core::ClearRecordBuffer(kAo);
  core::db_io_start(kAo, 0, 0, 1);
  // Ends the scan however the function is left, also when a failed read throws out of the loop.
  const core::ScopeExit end_scan([] { core::db_io_endstart(kAo); });
  for (core::db_io_next(kAo, 0); core::RecordFound(kAo); core::db_io_next(kAo, 0)) {
    const std::string number = core::Trim(core::FieldText(core::AO_no));
    cboOfficer->AddItem(number + " - " + core::TrimRight(core::FieldText(core::AO_name)));
    // The user's entry is the one just added, hence ListCount() - 1. Numbers are compared trimmed
    // on both sides, as the field may be padded.
    if (number == own) cboOfficer->SetListIndex(cboOfficer->ListCount() - 1);
  }
}

// The search kind and the current connection belong to the program, not to this window. Another
// window may have changed them since, so they are set again each time this one becomes active.
void ToDo::Form_Activate() {
  core::SearchKind = 7;
  core::db_io_set_connection(connection_);
}

void ToDo::Form_Unload(int& /*Cancel*/) {
  app::ToDoLoading = 0;
  app::FocusHooks().UnHookForm(*this);
  // A window that did not finish loading may have lists without columns; saving those would
  // overwrite the user's layouts.
  if (loaded_) {
    core::db_io_set_connection(connection_);
    core::SaveGridLayout(*lvwActions, kToDoGrid);
    resubmits_->SaveLayout();
  }
}

void ToDo::SetColumns() { SetListColumns(*lvwActions, ColumnsOf(view_), kToDoGrid); }

core::GFColumnTypes ToDo::Kinds() const { return ColumnKinds(ColumnsOf(view_)); }

// Reads the actions first and goes on to the resubmits if that worked.
void ToDo::FillLists() {
  if (FillList()) {
    FillResubmits();
    return;
  }
  // The officer's actions could not be read: the resubmits of the officer
  // before are not left beside the emptied list, nor is the failure told
  // twice.
  resubmits_->Fill(connection_, "");
  EnableListCommands();
}

// Runs ReadList and returns false when a read failed, after the second function has emptied the
// table and the list.
bool ToDo::FillList() {
  return app::TellingFailedReads(*this, [this] { ReadList(); }, [this] {
    // Actions read before the failure would look like all the officer has.
    core::GFTableClear(rows_, table_);
    core::GFTableInit(0, static_cast<int16_t>(ColumnsOf(view_).size()), table_);
    ShowTableRows(*lvwActions, rows_, table_);
    cmdComplete->SetEnabled(false);
    EnableListCommands();
    // ReadList clears the flag on its last line, which a failed read never reaches.
    app::ToDoLoading = 0;
  });
}

// Walks the databases one by one. In each it scans the officer's actions, then looks up their
// registration numbers, and adds the rows to one common table, which is sorted and shown at the
// end.
void ToDo::ReadList() {
  app::ToDoLoading = -1;
  core::ShowHourglass(*this);
  const int16_t columns = static_cast<int16_t>(ColumnsOf(view_).size());
  core::GFTableClear(rows_, table_);
  core::GFTableInit(0, columns, table_);
  const std::string officer = Officer();
  if (!officer.empty()) {
    DatabaseVisit visit(connection_, {kFact, kDocs});
    // The index matters beyond the loop: it is stored in each row as the action's database, and
    // OpenFolder and ActCompl use it to index DatabaseList again.
    for (size_t d = 0; d < core::DatabaseList.size(); ++d) {
      const core::DatabaseRow& database = core::DatabaseList[d];
      if (core::IsBlank(database.Name)) continue;
      if (!visit.Select(database)) {
        // A database whose records cannot be reached is no database without actions.
        if (core::db_io_erc == core::kUnreachable) throw core::RecordReadError(kFact, core::db_io_erc);
        // Files that fail to open for another reason cost the list this one database, with a line
        // in the trace. An unreachable database, by contrast, ends the whole list through the
        // exception above.
        core::TraceMsg("ToDo: the files of " + database.Name + " did not open: " + std::to_string(core::db_io_erc));
        continue;
      }
      std::vector<ToDoAction> actions;
      std::vector<std::vector<std::string>> rows;
      core::ClearRecordBuffer(kFact);
      core::SetField(core::FACT_ao_no, officer);
      // No date (four NULs) starts before the officer's first action.
      core::SetField(core::FACT_date_completed, core::FieldValue(std::string(" ")));
      core::SetField(core::FACT_date_due, core::FieldValue(std::string(" ")));
      core::db_io_start(kFact, 1, 0, 1);
      // Key 1 groups actions by officer, so the first record of another officer ends the scan. The
      // field is trimmed because Officer() returns a trimmed number.
      for (core::db_io_next(kFact, 1); core::RecordFound(kFact) && core::Trim(core::FieldText(core::FACT_ao_no)) == officer;
           core::db_io_next(kFact, 1)) {
        const std::string completed = WorkflowWindow::DateCell(core::FACT_date_completed);
        // Passes over a completed action and goes on with the scan, as DateCell gives an empty
        // text when there is no completion date.
        if (view_ == 0 && !completed.empty()) continue;
        // Filled by position: database, file, part, document, due date, description. The due date
        // is kept as eight digits rather than as shown, so that finding the record does not depend
        // on the display format.
        ToDoAction action{static_cast<int>(d),
                          core::FieldText(core::FACT_file_no),
                          core::FieldText(core::FACT_part_no),
                          core::FieldText(core::FACT_doc_no),
                          DueKey(core::FACT_date_due),
                          core::TrimRight(core::FieldText(core::FACT_required))};
        const std::string due = WorkflowWindow::DateCell(core::FACT_date_due),
                          budgeted = std::to_string(core::FieldNumber(core::FACT_hours_budgeted)),
                          type = core::TrimRight(core::FieldText(core::FACT_type));
        // The empty third cell keeps the place of the registration number, which is filled in
        // after the scan.
        if (view_ == 0)
          rows.push_back({HiddenCell(action), due, "", core::Trim(database.Name), budgeted, type, action.description});
        else
          rows.push_back({HiddenCell(action), due, "", core::Trim(database.Name), completed, budgeted,
                          std::to_string(core::FieldNumber(core::FACT_hours_used)), type, action.description});
        // Rows and actions grow together, so actions[r] holds the keys of rows[r] in the lookup
        // below.
        actions.push_back(action);
      }
      core::db_io_endstart(kFact);
      // The registration numbers once the scan is over.
      for (size_t r = 0; r < rows.size(); ++r) {
        core::ClearRecordBuffer(kDocs);
        core::SetField(core::DOCS_file_no, actions[r].file_no);
        core::SetField(core::DOCS_file_part_no, actions[r].part_no);
        core::SetField(core::DOCS_no, actions[r].doc_no);
        core::db_io_read(kDocs, 0, 0);
        // An action whose document is not found stays in the list, with its registration number
        // left empty.
        if (core::RecordFound(kDocs)) rows[r][2] = core::Trim(core::FieldText(core::DOCS_registration));
        core::GFTableAddItem(-1, rows[r], rows_, table_);
      }
    }
  }
  core::UndatedLast = -1;
  // Rows were added one database after another, so they need sorting across databases even where a
  // scan delivered them in order. A single row is left alone.
  if (table_.Rows > 1) core::SortTable(1, table_.Rows, rows_, table_, Kinds(), view_, -1);
  // Turns off the control's own sorting, which would otherwise rearrange the rows that the table
  // has just put in order.
  lvwActions->SetSorted(false);
  ShowTableRows(*lvwActions, rows_, table_);
  // The view of all actions may include completed ones, so Complete is offered in the incomplete
  // view alone, and there when it has rows.
  cmdComplete->SetEnabled(table_.Rows > 0 && view_ == 0);
  EnableListCommands();
  core::ShowDefaultPointer(*this);
  app::ToDoLoading = 0;
}

// If the read fails, the list is filled again without an officer, so that part of a list does not
// pass for the whole.
void ToDo::FillResubmits() {
  app::ToDoLoading = -1;
  core::ShowHourglass(*this);
  app::TellingFailedReads(*this, [this] { resubmits_->Fill(connection_, Officer()); },
                          [this] { resubmits_->Fill(connection_, ""); });
  EnableListCommands();
  core::ShowDefaultPointer(*this);
  app::ToDoLoading = 0;
}

// File and Print serve both lists, so rows in either one are enough. It has to run after each
// fill, since either list may have become empty.
void ToDo::EnableListCommands() {
  const bool any = table_.Rows > 0 || resubmits_->Count() > 0;
  cmdFile->SetEnabled(any && app::FormAvailable("FIC0"));
  cmdPrint->SetEnabled(any);
}

// The key travels with the row as its tag, so it stays right after the list has been sorted
// another way.
ToDoAction ToDo::ActionOfItem(int item) const { return ActionOfCell(lvwActions->ItemTag(item)); }

// Sorts the rows already in the table and shows them again; no records are read. DateColumnClick
// settles the column kinds and the direction for the sort, and when it returns false the list
// stays as it is.
void ToDo::lvwActions_ColumnClick(int column) {
  core::GFColumnTypes kinds = Kinds();
  int16_t ascending = -1;
  if (!DateColumnClick(*lvwActions, column, kinds, ascending)) return;
  core::UndatedLast = -1;
  if (table_.Rows > 1) core::SortTable(1, table_.Rows, rows_, table_, kinds, view_, ascending);
  ShowTableRows(*lvwActions, rows_, table_);
}

void ToDo::cmdFile_Click() {
  if (resubmits_chosen_) {
    const int item = lvwResubmits->SelectedItem();
    // Items count from 1, so 0 means that nothing is selected.
    if (item == 0) return;
    const Resubmit resubmit = resubmits_->ResubmitOfItem(item);
    OpenFolder(resubmit.database, resubmit.file_no, resubmit.part_no);
    return;
  }
  const int item = lvwActions->SelectedItem();
  if (item == 0) return;
  const ToDoAction action = ActionOfItem(item);
  OpenFolder(action.database, action.file_no, action.part_no);
}

// Reads the folder in the database of its row, then opens the File window on it. The index is
// checked first because it comes from a stored row and is used to index DatabaseList.
void ToDo::OpenFolder(int database_index, const std::string& file_no, const std::string& part_no) {
  if (database_index < 0 || database_index >= static_cast<int>(core::DatabaseList.size())) return;
  const core::DatabaseRow& database = core::DatabaseList[static_cast<size_t>(database_index)];
  try {
    DatabaseVisit visit(connection_, {kFile});
    if (!visit.Select(database)) {
      core::ShowMessage("Database " + core::Trim(database.Name) + " cannot be opened.", forms::vbOKOnly, "");
      return;
    }
    core::ClearRecordBuffer(kFile);
    core::SetField(core::FILE_no, file_no);
    core::SetField(core::FILE_part_no, part_no);
    // Proves that the folder exists and leaves it as the current FILE record when the window is
    // opened.
    core::db_io_read(kFile, 0, 0);
    if (!core::RecordFound(kFile)) {
      core::ShowMessage("The file of this action does not exist.\r\n\r\nFile no.\t'" + core::TrimRight(file_no) +
                            "'\r\nPart no.\t'" + core::TrimRight(part_no) + "'",
                        forms::vbOKOnly, "");
      return;
    }
    std::optional<app::DetailDirInfo> dir_info;
    // The window gets a directory and prefix when the folder lies in another database than the
    // connection's own; otherwise dir_info stays empty.
    if (!visit.IsOwn(database)) dir_info = app::DetailDirInfo{database.DataDir, database.Prefix};
    // The window names its database by FindDbName at load, which names the
    // row of a list that reaches other databases on this connection.
    struct NamedRow {
      int16_t kind = core::SearchKind;
      int row = core::GlobalSearchRow;
      // The old values are taken when the object is made, so it must stand before the two
      // assignments below. The destructor puts them back even if opening the window throws.
      ~NamedRow() {
        core::SearchKind = kind;
        core::GlobalSearchRow = row;
      }
    } named;
    core::SearchKind = 6;
    core::GlobalSearchRow = database_index;
    app::OpenDetailWindow("File", "FIC0", connection_, dir_info);
  } catch (const std::exception& error) {
    core::ReportRunTimeError("ToDo", "cmdFile_Click", app::ErrorInfo(error));
  }
}

// Hands the selected action to the modal form and waits for it. The list is read again if a
// completion was written, so that the action leaves the incomplete view; a cancelled form costs no
// reading.
void ToDo::cmdComplete_Click() {
  const int item = lvwActions->SelectedItem();
  if (item == 0 || !app::FormAvailable("ActCompl")) return;
  ActionToComplete = ActionOfItem(item);
  ActionConnection = connection_;
  auto& completion = dynamic_cast<ActCompl&>(app::LoadForm("ActCompl"));
  completion.Show(forms::vbModal);
  const bool completed = completion.Completed();
  // Both OK and Cancel unload the form themselves, so it is unloaded here if it is still loaded.
  // The result is fetched beforehand.
  if (completion.IsLoaded()) completion.Unload();
  if (completed) FillList();
}

// Prints both lists as they stand on the screen, in their present view and order, without reading
// records again.
void ToDo::cmdPrint_Click() {
  reports::ReportOutput output;
  // Stays 0 during printing and is set back to -1 after the catch, so a failed or declined print
  // restores it too.
  core::StartupComplete = 0;
  try {
    if (reports::InitPrintHeader() != 0 && reports::PrinterOpenFileDBox(*this, output)) {
      output.Line("To Do list of " + cboOfficer->Text() + (view_ == 0 ? " (incomplete actions)" : " (all actions)"));
      output.Line("");
      PrintListRows(output, *lvwActions);
      output.Line("");
      output.Line(std::to_string(lvwActions->ItemCount()) + " actions");
      output.Line("");
      output.Line("Resubmits");
      output.Line("");
      PrintListRows(output, *lvwResubmits);
      output.Line("");
      output.Line(std::to_string(lvwResubmits->ItemCount()) + " resubmits");
      reports::EndPrint(*this, output);
    }
  } catch (const std::exception& error) {
    core::ReportRunTimeError("ToDo", "cmdPrint_Click", app::ErrorInfo(error));
  }
  core::StartupComplete = -1;
}

ActCompl::ActCompl() : Form("ActCompl") {
  SetHelpContextID(core::help::kWorkflow);
  SetCaption("Action Completion");
  SetBorderStyle(forms::vbFixedDialog);
  Move(0, 0, 5400, 2400);
  lblAction = Add<forms::Label>("lblAction");
  lblAction->Move(120, 120, 5100, 495);
  auto* date_label = Add<forms::Label>("lblCompleted");
  date_label->SetCaption("Date Completed");
  date_label->Move(120, 720, 1600, 255);
  dtCompleted = Add<forms::MaskEdBox>("dtCompleted");
  dtCompleted->Move(1800, 690, 1400, 315);
  auto* hours_label = Add<forms::Label>("lblHours");
  hours_label->SetCaption("Hrs Spent");
  hours_label->Move(120, 1140, 1600, 255);
  txtHours = Add<forms::TextBox>("txtHours");
  txtHours->Move(1800, 1110, 800, 315);
  // Three characters match the limit of 999 that cmdOK_Click enforces.
  txtHours->SetMaxLength(3);
  cmdOK = Add<forms::CommandButton>("cmdOK");
  cmdOK->SetCaption("&OK");
  cmdOK->SetDefault(true);
  cmdOK->Move(2760, 1560, 1200, 375);
  cmdCancel = Add<forms::CommandButton>("cmdCancel");
  cmdCancel->SetCaption("&Cancel");
  cmdCancel->SetCancel(true);
  cmdCancel->Move(4020, 1560, 1200, 375);
  cmdOK->Click.Connect([this] { cmdOK_Click(); });
  // Leaves completed_ unset, which tells the To Do window that nothing was written.
  cmdCancel->Click.Connect([this] { Unload(); });
}

void ActCompl::Form_Load() {
  app::FocusHooks().HookForm(*this);
  lblAction->SetCaption(ActionToComplete.description);
  core::ControlDateBox box(*dtCompleted);
  core::SetDateMask(box);
  txtHours->SetText("0");
}

// Turns date validation on while this form is active and keeps the former setting of the shared
// flag. Without the test of active_, a second activation would keep the 0 set by the first, and
// the former value would be lost.
void ActCompl::Form_Activate() {
  if (active_) return;
  active_ = true;
  kept_skip_ = core::SkipDateValidation;
  core::SkipDateValidation = 0;
}

// Puts the kept setting back once. The test lets Form_Unload call it whether or not the form was
// deactivated before.
void ActCompl::Form_Deactivate() {
  if (!active_) return;
  active_ = false;
  core::SkipDateValidation = kept_skip_;
}

// A form unloaded while active is not deactivated first.
void ActCompl::Form_Unload(int& /*Cancel*/) {
  Form_Deactivate();
  app::FocusHooks().UnHookForm(*this);
}

// Checks the date and hours before touching any record, then reads the action, sets both fields
// and rewrites it. Each failure returns with the form still open, so the user can correct the
// entry or cancel.
void ActCompl::cmdOK_Click() {
  core::ControlDateBox box(*dtCompleted);
  if (core::MaskTextToDate(box) == false) return;
  const std::optional<core::Date> completed = core::ReadDateText(dtCompleted->Text());
  if (!completed) {
    core::ShowMessage("Please enter the date the action was completed.", forms::vbOKOnly, "");
    dtCompleted->SetFocus();
    return;
  }
  const std::string hours = core::Trim(txtHours->Text());
  // Digits alone, one to three of them, so std::stoi below cannot fail: "12" passes, while "-1"
  // and "1.5" are refused.
  if (hours.empty() || hours.size() > 3 || hours.find_first_not_of("0123456789") != std::string::npos) {
    core::ShowMessage("Hrs Spent must be a whole number from 0 to 999.", forms::vbOKOnly, "");
    txtHours->SetFocus();
    return;
  }
  const ToDoAction& action = ActionToComplete;
  if (action.database < 0 || action.database >= static_cast<int>(core::DatabaseList.size())) return;
  core::db_io_set_connection(ActionConnection);
  DatabaseVisit visit(ActionConnection, {kFact});
  if (!visit.Select(core::DatabaseList[static_cast<size_t>(action.database)])) {
    core::ShowMessage("Action read error: " + std::to_string(core::db_io_erc), forms::vbOKOnly, "");
    return;
  }
  core::ClearRecordBuffer(kFact);
  core::SetField(core::FACT_file_no, action.file_no);
  core::SetField(core::FACT_part_no, action.part_no);
  core::SetField(core::FACT_doc_no, action.doc_no);
  // Turns the digits of DueKey back into a date: "20260501" gives 2026, 5 and 1. Any other length
  // means no due date, and the key then gets the same blank value that ReadList uses for no date.
  if (action.due.size() == 8)
    core::SetField(core::FACT_date_due,
                   core::FieldValue(core::Date{std::stoi(action.due.substr(0, 4)), std::stoi(action.due.substr(4, 2)),
                                               std::stoi(action.due.substr(6, 2))}));
  else
    core::SetField(core::FACT_date_due, core::FieldValue(std::string(" ")));
  // Finds the action by file, part, document and due date. The record is read before the rewrite
  // so that the fields not set below keep their stored values.
  core::db_io_read(kFact, 0, -1);
  if (core::db_io_erc != 0) {
    core::ShowMessage("Action read error: " + std::to_string(core::db_io_erc), forms::vbOKOnly, "");
    return;
  }
  core::SetField(core::FACT_date_completed, core::FieldValue(*completed));
  core::SetField(core::FACT_hours_used, static_cast<int32_t>(std::stoi(hours)));
  core::db_io_rewrite(kFact);
  if (core::db_io_erc != 0) {
    core::ShowMessage("Action write error: " + std::to_string(core::db_io_erc), forms::vbOKOnly, "");
    return;
  }
  // Set after the rewrite has succeeded and before the form goes, since cmdComplete_Click reads it
  // to decide whether to refresh the list.
  completed_ = true;
  Unload();
}

}  // namespace brev::workflow
