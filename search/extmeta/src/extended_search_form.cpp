/*
 * Lets the user put together a search over the extra metadata fields in a grid with a row for each
 * defined field. Clicking a cell brings up one of several hidden editors, whose change handlers
 * store operators and text in the grid; dates are read from their own boxes. cmdsearch_Click
 * collects the rows and dates, has the statement built and run, and HandOver opens the result list
 * that belongs to the window's key. The field definitions must be loaded before
 * Initialise_MG_Grid, which makes the rows from their captions.
 */
#include "extmeta/extended_search_form.h"

#include <cmath>

#include "app/available_forms.h"
#include "app/child_forms.h"
#include "app/focus_hooks.h"
#include "app/program_state.h"
#include "core/configuration.h"
#include "core/dates.h"
#include "core/form_helpers.h"
#include "core/help_contexts.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/texts.h"
#include "extmeta/extended_statement.h"
#include "extmeta/grid_editing.h"
#include "extmeta/search_runs.h"
#include "forms/forms_collection.h"
#include "forms/ui_services.h"

namespace brev::extmeta {
namespace {

constexpr int kGridLeft = 360, kGridTop = 240, kGridWidth = 7800, kGridHeight = 4500;
constexpr const char* kSearchTitle = "Extended Metadata Search";
constexpr const char* kNoMatchTitle = "Extended MetaData Search";

// Rounds to the nearest whole twip. The value column of a grid 7800 wide is 7800 * 56 / 94 =
// 4646.8, so 4647.
int Rounded(double twips) { return static_cast<int>(std::lround(twips)); }

}  // namespace

ExtendedSearchForm::ExtendedSearchForm() : Form("frmextsearch") {
  SetHelpContextID(core::help::kExtendedMetadata);
  SetCaption(kSearchTitle);
  SetMdiChild(true);
  SetBorderStyle(forms::vbFixedSingle);
  SetMinButton(false);
  SetMaxButton(false);
  Move(0, 0, 10380, 6150);
  MSFlex = Add<forms::MSFlexGrid>("MSFlex");
  MSFlex->Move(kGridLeft, kGridTop, kGridWidth, kGridHeight);
  MSFlex->SetRows(21);
  MSFlex->SetCols(4);
  MSFlex->SetFixedRows(1);
  MSFlex->SetFixedCols(1);
  cmdsearch = Add<forms::CommandButton>("cmdsearch");
  cmdsearch->SetText("&Search");
  cmdsearch->Move(8280, 240, 1095, 330);
  cmdCancel = Add<forms::CommandButton>("cmdCancel");
  cmdCancel->SetText("&Cancel");
  cmdCancel->Move(8280, 600, 1095, 330);
  cmdCancel->SetCancel(true);
  cmdClearAll = Add<forms::CommandButton>("cmdClearAll");
  cmdClearAll->SetText("Clear &All");
  cmdClearAll->Move(8280, 960, 1095, 330);
  txtsearch = Add<forms::TextBox>("txtsearch");
  cmboperator = Add<forms::ComboBox>("cmboperator");
  cmboperator->SetStyle(forms::vbComboDropdownList);
  cmbother = Add<forms::ComboBox>("cmbother");
  cmbother->SetText("cmblevel");
  const char* const date_names[] = {"date1", "Date2", "Date3"};
  for (size_t i = 0; i < date.size(); ++i) {
    date[i] = Add<forms::MaskEdBox>(date_names[i]);
    date[i]->SetMask("##/##/####");
    date[i]->Move(0, 0, 1125, 285);
  }
  // The editors stay hidden until a cell needs them.
  for (forms::Control* editor : std::initializer_list<forms::Control*>{txtsearch, cmboperator, cmbother, date[0],
                                                                      date[1], date[2]})
    editor->SetVisible(false);
  Timer1 = Add<forms::Timer>("Timer1");
  Timer1->SetInterval(1);
  Timer1->SetEnabled(false);

  MSFlex->Click.Connect([this] { MSFlex_Click(); });
  cmdsearch->Click.Connect([this] { cmdsearch_Click(); });
  cmdCancel->Click.Connect([this] { Unload(); });
  cmdClearAll->Click.Connect([this] { cmdClearAll_Click(); });
  txtsearch->KeyPress.Connect([this](int& key) { txtsearch_KeyPress(key); });
  txtsearch->Change.Connect([this] { txtsearch_Change(); });
  txtsearch->LostFocus.Connect([this] { HideCellEditor(*txtsearch); });
  // The operator list starts at its blank entry whenever it gets the focus.
  cmboperator->GotFocus.Connect([this] { cmboperator->SetListIndex(0); });
  cmboperator->Click.Connect([this] { SaveCellEditor(cmboperator->Text()); });
  cmboperator->Change.Connect([this] { SaveCellEditor(cmboperator->Text()); });
  cmboperator->KeyDown.Connect([this](int& key, int shift) { cmboperator_KeyDown(key, shift); });
  cmboperator->LostFocus.Connect([this] { HideCellEditor(*cmboperator); });
  // Picking an entry raises Click and typing raises Change, so both lead to the same handler.
  cmbother->Click.Connect([this] { cmbother_Change(); });
  cmbother->Change.Connect([this] { cmbother_Change(); });
  cmbother->LostFocus.Connect([this] { HideCellEditor(*cmbother); });
}

void ExtendedSearchForm::Form_Load() {
  app::FocusHooks().HookForm(*this);
  const int32_t instance = app::NextFormInstance();
  Move(Left(), Top(), 10380, 6150);
  app::CascadeChildForm(*this, instance);
  // Kept for HandOver, since the shared variable may have changed by the time a search is run.
  connection_ = app::NextFormConnection;
  core::db_io_set_connection(connection_);
  // The window keeps the key it was opened with for every search it runs.
  key_ = app::ExtendedSearchKey;
  core::LoadExtendedFieldDefs(key_, 0);
  SetEditGrid(*MSFlex);
  Initialise_MG_Grid();
  // The window follows the height of the grid but is at least 2000 high: a grid of 900 gives 2000,
  // one of 3000 gives 3800.
  SetHeight(std::max(2000, MSFlex->Height() + 800));
}

void ExtendedSearchForm::Form_Unload(int& /*Cancel*/) { app::FocusHooks().UnHookForm(*this); }

// Sets the headers, adds a row for each slot with a caption, shortens the grid to those rows and
// fills the two operator lists.
void ExtendedSearchForm::Initialise_MG_Grid() {
  const double width = MSFlex->Width();
  MSFlex->SetRow(0);
  const struct {
    const char* header;
    int width;
  } columns[] = {{"User Defined Field", Rounded(width * 25 / 100)},
                 {"Operator", Rounded(width * 15 / 100)},
                 {"Value", Rounded(width * 56 / 94)},
                 {"", 20}};
  for (int c = 0; c < 4; ++c) {
    MSFlex->SetCol(c);
    MSFlex->SetText(columns[c].header);
    MSFlex->SetColWidth(c, columns[c].width);
    MSFlex->SetCellAlignment(0);
  }
  int n = 0;
  for (int slot = 0; slot < core::kExtendedFields; ++slot) {
    const std::string& caption = core::ExtendedFieldLayout.captions[static_cast<size_t>(slot)];
    if (core::IsBlank(caption)) continue;
    ++n;
    // The tabs part the columns: caption, a blank operator, an empty value and the slot number.
    // The narrow fourth column is how SlotOfRow gets from a row back to its field, because slots
    // without a caption are left out: if slot 0 is blank and slot 1 is not, row 1 stands for slot
    // 1.
    MSFlex->AddItem(caption + "\t" + std::string(7, ' ') + "\t\t" + std::to_string(slot), n);
    MSFlex->SetRow(n);
    MSFlex->SetCol(0);
    MSFlex->SetCellAlignment(0);
  }
  rows_defined_ = n;
  MSFlex->SetRow(n);
  // The grid ends just below the last field, which keeps the rows without one out of sight.
  MSFlex->SetHeight(MSFlex->RowPos(n) + MSFlex->RowHeight(n) + 50);
  cmboperator->Clear();
  // The blank entry takes a criterion back: cmdsearch_Click does not count a row whose operator is
  // blank.
  for (const char* entry : {"        ", "Equal To", "Contains"}) cmboperator->AddItem(entry);
  cmbother->Clear();
  for (const char* entry : {"  ", "= ", "< ", "> ", "<=", ">=", "<>"}) cmbother->AddItem(entry);
}

// Returns -1 for a row whose fourth column is empty or holds anything but digits. The test comes
// before std::stoi, which would throw on such text.
int ExtendedSearchForm::SlotOfRow(int row) const {
  const std::string text = core::Trim(MSFlex->TextMatrix(row, 3));
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stoi(text);
}

// Gives nullptr for a slot that is not a date, which callers use to tell the date rows apart.
forms::MaskEdBox* ExtendedSearchForm::DateBoxOfSlot(int slot) const {
  return slot >= kFirstDateSlot && slot <= kLastSlot ? date[static_cast<size_t>(slot - kFirstDateSlot)] : nullptr;
}

// ---- Editing the criteria ---------------------------------------------------------------------

void ExtendedSearchForm::MSFlex_Click() {
  const int slot = SlotOfRow(MSFlex->Row());
  if (slot < 0) return;  // a row without a field
  // Slots up to kNotesSlot hold text and get Equal To and Contains; those after it get the
  // comparison signs.
  if (MSFlex->Col() == 1) {
    ShowCellEditor(slot > kNotesSlot ? static_cast<forms::Control&>(*cmbother) : *cmboperator, true, Timer1);
  } else if (MSFlex->Col() == 2) {
    // Text and number cells share one text box. A date box is shown by cmbother_Change once the
    // row has an operator, so a click on the value merely returns to a box that is already
    // visible.
    if (slot < kFirstDateSlot)
      ShowCellEditor(*txtsearch, true, Timer1);
    else if (forms::MaskEdBox* box = DateBoxOfSlot(slot); box->Visible())
      box->SetFocus();
  }
}

// The text box serves different kinds of rows, so the limit is set anew at each key: 60 characters
// for text slots, 14 for the others. In those others just digits, comma, point and Backspace pass.
void ExtendedSearchForm::txtsearch_KeyPress(int& KeyAscii) {
  if (SlotOfRow(MSFlex->Row()) <= kNotesSlot) {
    txtsearch->SetMaxLength(60);
    return;
  }
  txtsearch->SetMaxLength(14);
  const bool passes = (KeyAscii >= '0' && KeyAscii <= '9') || KeyAscii == 8 || KeyAscii == ',' || KeyAscii == '.';
  if (!passes) KeyAscii = 0;
}

void ExtendedSearchForm::txtsearch_Change() {
  // A change made while the box is hidden must not overwrite the grid's current cell.
  if (!txtsearch->Visible()) return;
  SaveCellEditor(txtsearch->Text());
  MSFlex->SetColAlignment(MSFlex->Col(), 0);
}

void ExtendedSearchForm::cmboperator_KeyDown(int& KeyCode, int Shift) {
  // When the key was handled as a move, the cell that is current afterwards is opened as if it had
  // been clicked.
  if (HandleEditorKey(KeyCode, Shift)) MSFlex_Click();
}

// Stores the chosen sign in the operator column and moves on to the value, opening the date box at
// once if the row is a date. A blank sign stops before the move. Changes made while this list is
// not the active editor are ignored.
void ExtendedSearchForm::cmbother_Change() {
  if (ActiveEditControl() != cmbother) return;
  MSFlex->SetCol(1);
  SaveCellEditor(cmbother->Text());
  if (core::IsBlank(MSFlex->Text())) return;
  MSFlex->SetCol(2);
  if (forms::MaskEdBox* box = DateBoxOfSlot(SlotOfRow(MSFlex->Row()))) ShowCellEditor(*box);
}

// Empties the operators and values but leaves the captions and slot numbers, without which the
// rows would lose their fields. The date boxes are emptied as well, as the search reads its dates
// from them and not from the grid.
void ExtendedSearchForm::cmdClearAll_Click() {
  for (int row = 1; row < MSFlex->Rows(); ++row) {
    MSFlex->SetTextMatrix(row, 1, "");
    MSFlex->SetTextMatrix(row, 2, "");
  }
  for (forms::MaskEdBox* box : date) {
    box->SetText(core::DateToMaskText(std::string(" ")));
    box->SetVisible(false);
  }
}

// ---- Search -------------------------------------------------------------------------------------

void ExtendedSearchForm::cmdsearch_Click() {
  ExtendedSearchInput input{key_, core::GetDbEngine(), core::DbPrefix, core::GetDateOrderFormat(), {}, {}};
  bool criteria = false;
  // The grid row that gives each date its operator. Row 0 holds the headers, so 0 can mean that
  // there is none.
  std::array<int, 3> date_rows{0, 0, 0};
  for (int row = 1; row < MSFlex->Rows(); ++row) {
    CriteriaRow criterion{MSFlex->TextMatrix(row, 0), MSFlex->TextMatrix(row, 1), MSFlex->TextMatrix(row, 2),
                          SlotOfRow(row)};
    if (!core::IsBlank(criterion.operator_text)) criteria = true;
    if (criterion.slot >= kFirstDateSlot && criterion.slot <= kLastSlot && !core::IsBlank(criterion.operator_text))
      date_rows[static_cast<size_t>(criterion.slot - kFirstDateSlot)] = row;
    input.rows.push_back(std::move(criterion));
  }
  if (!criteria) {
    forms::MsgBox("Please enter a search criteria", forms::vbInformation);
    return;
  }
  for (size_t i = 0; i < date.size(); ++i) {
    core::ControlDateBox box(*date[i]);
    const int16_t status = core::ValidateDateControl(box, 1, "Extended Metadata");
    if (status == core::kDateInvalid) return;
    // An empty date is allowed as long as its row has no operator. With one, the row is selected
    // and the user is asked for the date.
    if (status == core::kDateEmptyAllowed && date_rows[i] != 0) {
      MSFlex->SetRow(date_rows[i]);
      MSFlex->SetCol(0);
      forms::MsgBox("Please enter a date for '" + MSFlex->TextMatrix(date_rows[i], 0) + "'.", forms::vbInformation);
      MSFlex->SetCol(1);
      return;
    }
    if (status == core::kDateValid) input.dates[i] = core::ReadDateText(date[i]->Text());
  }
  const ExtendedStatementResult built = BuildExtendedSearchSql(input);
  // The builder reports a bad number by the field's caption. This is tested first, because a
  // missing statement is taken below to mean a missing date.
  if (!built.bad_number_caption.empty()) {
    forms::MsgBox("Please enter a valid number for '" + built.bad_number_caption + "'.", forms::vbInformation);
    return;
  }
  if (!built.statement) {
    forms::MsgBox("Please enter a date for '" + built.missing_date_caption + "'.", forms::vbInformation);
    return;
  }
  core::ShowHourglass(*this);
  const SearchRun run = RunExtendedSearch(*built.statement);
  core::ShowDefaultPointer(*this);
  if (!run.ok) {
    forms::MsgBox(SearchFailureMessage(run), forms::vbExclamation, kNoMatchTitle);
    return;
  }
  if (run.stored == 0) {
    forms::MsgBox("There are no records that matched the search criteria", forms::vbInformation, kNoMatchTitle);
    return;
  }
  // The found and stored counts can differ. With 500 found and 200 stored the question gives both
  // and says that only the first 200 can be viewed.
  std::string question;
  if (run.stored == 1)
    question = " There was one record found. Click OK to display the record or Cancel to perform another search";
  else if (run.stored == run.found)
    question = " There were " + std::to_string(run.found) +
               " records found. Click OK to display the records or Cancel to perform another search";
  else
    question = " There were " + std::to_string(run.found) + " records found. Only the first " +
               std::to_string(run.stored) +
               " records are available for viewing. Click OK to display the records or Cancel to perform another "
               "search";
  if (forms::MsgBox(question, forms::vbOKCancel, kSearchTitle) != forms::vbOK) return;
  HandOver(run.stored);
}

// Key C10 leads to the folder list and C11 to the document list; with any other key nothing is
// opened. The connection is set before the load and the tag before the window is shown, which is
// when the list reads them.
void ExtendedSearchForm::HandOver(int16_t stored) {
  const char* list = key_ == "C10" ? "extresults" : key_ == "C11" ? "extdresults" : nullptr;
  if (list == nullptr) return;
  app::NextFormConnection = connection_;
  forms::Form& results = app::LoadForm(list);
  results.SetTag(std::to_string(stored));
  results.Show();
  results.BringToFront();
}

void RegisterExtendedSearch() {
  app::RegisterForm("frmextsearch", []() -> forms::Form& { return forms::Load<ExtendedSearchForm>(); });
}

}  // namespace brev::extmeta
