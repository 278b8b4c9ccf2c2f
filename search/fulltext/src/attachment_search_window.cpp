/*
 * Collects a file name pattern and optional criteria, and starts the search by loading the results
 * window. On Search, ValidateCriteria checks the dates and completes half-filled ranges, Criteria
 * gathers the controls' values, and the builder for the current database engine turns them into
 * SQL conditions. These are handed to the results window before it loads, and that window reads
 * the search text back from this one. The code lists begin with a select-all row and get their
 * codes at the first drop-down. For the record category, the box's Tag holds the value searched
 * for and its text is only the display.
 */
#include "fulltext/attachment_search_window.h"

#include <exception>

#include "app/available_forms.h"
#include "app/child_forms.h"
#include "app/focus_hooks.h"
#include "core/dates.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/form_helpers.h"
#include "core/help_contexts.h"
#include "core/list_fillers.h"
#include "core/pick_values.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/texts.h"
#include "forms/keys.h"
#include "forms/ui_services.h"
#include "fulltext/attachment_results_window.h"
#include "core/record_category.h"

namespace brev::fulltext {

namespace {

// Codes are padded to this width and their description follows, so the rows read as two columns.
constexpr int kCodeColumn = 15;
// The heights belong together: 5685 - 3485 is the closed height 2200, and the same step takes the
// frame from 3785 to 300. Adding a row of criteria means changing them together.
constexpr int kOpenHeight = 5685, kClosedHeight = 2200, kFrameStep = 3485;
const char kTermPicker[] = "kwl0";
const char kResultsWindow[] = "frmAttName";
// A fixed-width face, so that the padded codes in the lists and the category box line up.
const char kFixedFace[] = "Andale Mono";
constexpr double kFixedSize = 8.25;

// The code type of each code list and its pick-only switch in C00.
constexpr char kCodeTypes[] = {'M', 'E', 'O'};
// Indexed like kCodeTypes and CodeLists: media type, format, originating organisation. A new order
// in one needs the same order in the others.
constexpr const core::FieldDescriptor* kPickOnlySwitch[] = {&core::CONF_pick_media_type, &core::CONF_pick_format,
                                                            &core::CONF_pick_originating_org};

// Indexed by range and then side, as DateBoxes is, so that a date's check gets the label of its
// own box.
const char* const kDateLabels[3][2] = {{"Date Created From", "Date Created To"},
                                       {"Date Received From", "Date Received To"},
                                       {"Date Publication From", "Date Publication To"}};

std::string SelectAllRow() { return core::PadToLength(kSelectAll, kCodeColumn) + "SELECT ALL"; }

// Whether C00 lets the list offer only its codes ("Y").
bool PickOnly(int list) {
  // The shared record buffer is cleared and given its key before the read, so nothing from an
  // earlier record takes part. Each call overwrites what that buffer held.
  core::ClearRecordBuffer(kConf);
  core::SetField(core::CONF_key, std::string("C00"));
  core::db_io_read(kConf, 0, 0);
  // When the record cannot be read, the list counts as free for typing.
  if (core::db_io_erc != 0) return false;
  return core::SameText(core::FieldText(*kPickOnlySwitch[list]), "Y");
}

bool IsDate(const core::FieldValue& value) { return std::holds_alternative<core::Date>(value); }

// An exception ends the step where it stands and is not reported. A caller that needs the outcome
// must have the step set a variable, as cmdSearch_Click does with shown.
void Guarded(const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception&) {
    // The search's steps pass errors over: the next step runs.
  }
}

}  // namespace

// Builds the window from small tables, one per group of rows, and connects the events. Values and
// date masks are left to Form_Load.
AttachmentSearch::AttachmentSearch() : Form("frmAttSearch") {
  SetHelpContextID(core::help::kAttachmentSearch);
  SetCaption("Attachments Search by FileName");
  SetMdiChild(true);
  SetBorderStyle(forms::vbFixedSingle);
  SetMinButton(false);
  SetMaxButton(false);
  Move(0, 0, 7260, kOpenHeight);

  auto label = [this](const char* name, const std::string& caption, int left, int top, int width) {
    forms::Label* l = Add<forms::Label>(name);
    l->SetCaption(caption);
    l->Move(left, top, width, 255);
    return l;
  };
  label("lblSearch", "Search For", 120, 180, 1100);
  txtSearch = Add<forms::TextBox>("txtSearch");
  txtSearch->Move(1300, 120, 4300, 315);
  lblPrompt = label("lblPrompt", "(You may use wildcards. Eg: abra*.doc)", 1300, 480, 4300);
  cmdSearch = Add<forms::CommandButton>("cmdSearch");
  cmdSearch->SetCaption("&Search");
  cmdSearch->Move(5820, 120, 1215, 375);
  cmdExit = Add<forms::CommandButton>("cmdExit");
  cmdExit->SetCaption("&Cancel");
  cmdExit->Move(5820, 560, 1215, 375);
  cmdExit->SetCancel(true);

  frameAdditional = Add<forms::Frame>("frameAdditional");
  frameAdditional->SetCaption("");
  // Remembered because chkAdditional_Click works out both the open and the closed height of the
  // frame from it.
  frame_open_height_ = 3785;
  frameAdditional->Move(120, 1000, 6915, frame_open_height_);
  // Belongs to the form and not to the frame, so it can still be clicked while the frame is
  // disabled.
  chkAdditional = Add<forms::CheckBox>("chkAdditional");
  chkAdditional->SetCaption("Additional Selection Criteria");
  chkAdditional->Move(240, 900, 2800, 255);

  const auto in = forms::In(*frameAdditional);
  auto row_label = [&](const char* name, const std::string& caption, int top) {
    forms::Label* l = Add<forms::Label>(name, in);
    l->SetCaption(caption);
    l->Move(120, top + 30, 2300, 255);
  };
  const char* const date_rows[3][3] = {{"lblCreated", "Date Created between", "lblCreatedAnd"},
                                       {"lblReceived", "Date Received between", "lblReceivedAnd"},
                                       {"lblPublication", "Publication Date between", "lblPublicationAnd"}};
  const char* const date_names[3][2] = {{"dtCreated_From", "dtCreated_To"},
                                        {"dtReceived_From", "dtReceived_To"},
                                        {"dtPublication_From", "dtPublication_To"}};
  // Holds the addresses of the member pointers in the same order as the names above, so each box
  // created in the loop lands in its own member.
  forms::MaskEdBox** date_members[3][2] = {{&dtCreated_From, &dtCreated_To},
                                           {&dtReceived_From, &dtReceived_To},
                                           {&dtPublication_From, &dtPublication_To}};
  // The distance between rows. The dates start at 300, the category stands at 1335, the code lists
  // start at 1680 and the operators at 2715; the last row, at 3405, still ends inside the frame's
  // 3785.
  constexpr int kRow = 345;
  int top = 300;
  for (int r = 0; r < 3; ++r, top += kRow) {
    row_label(date_rows[r][0], date_rows[r][1], top);
    forms::Label* and_label = Add<forms::Label>(date_rows[r][2], in);
    and_label->SetCaption("and");
    and_label->Move(3780, top + 30, 350, 255);
    for (int side = 0; side < 2; ++side) {
      forms::MaskEdBox* box = Add<forms::MaskEdBox>(date_names[r][side], in);
      box->Move(side == 0 ? 2450 : 4150, top, 1250, 315);
      // The box is captured by value, because the loop variable no longer exists when the event
      // comes.
      box->LostFocus.Connect([box] {
        core::ControlDateBox date_box(*box);
        core::MaskTextToDate(date_box);
      });
      *date_members[r][side] = box;
    }
  }
  row_label("lblRecordCategory", "Record Category", top);
  txtRecordCategory = Add<forms::TextBox>("txtRecordCategory", in);
  txtRecordCategory->Move(2450, top, 3800, 315);
  // Typing is locked out so that text and Tag cannot drift apart; the picker, the select-all reset
  // and the delete keys set both together.
  txtRecordCategory->SetLocked(true);
  cmdRecordCategory = Add<forms::CommandButton>("cmdRecordCategory", in);
  cmdRecordCategory->SetCaption("...");
  cmdRecordCategory->Move(6300, top, 400, 315);
  top += kRow;

  const char* const list_rows[3][3] = {{"lblMediaType", "Media Type", "cboMediaType"},
                                       {"lblFormat", "Format", "cboFormat"},
                                       {"lblOrigOrg", "Orig. Organisation", "cboOrigOrg"}};
  forms::ComboBox** list_members[3] = {&cboMediaType, &cboFormat, &cboOrigOrg};
  for (int r = 0; r < 3; ++r, top += kRow) {
    row_label(list_rows[r][0], list_rows[r][1], top);
    forms::ComboBox* list = Add<forms::ComboBox>(list_rows[r][2], in);
    list->Move(2450, top, 4250, 315);
    *list_members[r] = list;
    // The row number is captured by value and serves as the list number for kCodeTypes,
    // kPickOnlySwitch and list_loaded_.
    list->DropDown.Connect([this, r] { CodeList_DropDown(r); });
    list->KeyPress.Connect([this, r](int& KeyAscii) { CodeList_KeyPress(r, KeyAscii); });
  }

  const char* const operator_rows[3][3] = {{"lblAuthor", "Author", "txtAuthor"},
                                           {"lblAddressees", "Addressees", "txtAddressees"},
                                           {"lblOtherAddressees", "Other Addressees", "txtOtherAddressees"}};
  forms::TextBox** text_members[3] = {&txtAuthor, &txtAddressees, &txtOtherAddressees};
  for (int r = 0; r < 3; ++r, top += kRow) {
    row_label(operator_rows[r][0], operator_rows[r][1], top);
    // The three operator lists share one name and differ by their index, which is also the index
    // of the text box they control.
    cboOperator[r] = Add<forms::ComboBox>("cboOperator", forms::Member(r, frameAdditional));
    cboOperator[r]->SetStyle(forms::vbComboDropdownList);
    cboOperator[r]->Move(2450, top, 1150, 315);
    // The position of an entry is what Criteria passes on as the operator: 0 for the blank one, 1
    // for "Equals To", 2 for "Contains".
    for (const char* entry : {" ", "Equals To", "Contains"}) cboOperator[r]->AddItem(entry);
    *text_members[r] = Add<forms::TextBox>(operator_rows[r][2], in);
    (*text_members[r])->Move(3700, top, 3000, 315);
    cboOperator[r]->Click.Connect([this, r] { cboOperator_Click(r); });
  }

  // The casts give the different controls one common type, which a braced list in a range loop
  // needs.
  for (forms::Control* fixed : {static_cast<forms::Control*>(txtRecordCategory),
                                static_cast<forms::Control*>(cboMediaType), static_cast<forms::Control*>(cboFormat),
                                static_cast<forms::Control*>(cboOrigOrg), static_cast<forms::Control*>(cboOperator[0]),
                                static_cast<forms::Control*>(cboOperator[1]),
                                static_cast<forms::Control*>(cboOperator[2])}) {
    fixed->SetFontName(kFixedFace);
    fixed->SetFontSize(kFixedSize);
  }

  txtSearch->Change.Connect([this] { txtSearch_Change(); });
  chkAdditional->Click.Connect([this] { chkAdditional_Click(); });
  cmdRecordCategory->Click.Connect([this] { cmdRecordCategory_Click(); });
  // Selects the whole text, which is what txtRecordCategory_KeyUp requires before it clears the
  // category.
  txtRecordCategory->DblClick.Connect([this] {
    txtRecordCategory->SetSelStart(0);
    txtRecordCategory->SetSelLength(static_cast<int>(txtRecordCategory->Text().size()));
  });
  txtRecordCategory->KeyUp.Connect([this](int& KeyCode, int) { txtRecordCategory_KeyUp(KeyCode); });
  cmdSearch->Click.Connect([this] { cmdSearch_Click(); });
  cmdExit->Click.Connect([this] { Unload(); });
}

// ---- Opening and closing ----------------------------------------------------------------

void AttachmentSearch::Form_Load() {
  app::FocusHooks().HookForm(*this);
  try {
    app::CascadeChildForm(*this, app::NextFormInstance());
  } catch (const std::exception&) {
    // Placement is a nicety; the window works where it is.
  }
  // The lists start with the select-all row alone. With its flag false, each list looks for its
  // codes when first dropped down, so opening the window does not wait for them.
  for (auto [list, box] : {std::pair{0, cboMediaType}, std::pair{1, cboFormat}, std::pair{2, cboOrigOrg}}) {
    box->AddItem(SelectAllRow());
    box->SetListIndex(0);
    list_loaded_[static_cast<size_t>(list)] = false;
  }
  // The masks are set before ResetCriteria, further down, writes the empty date text into the
  // boxes.
  for (const auto& pair : DateBoxes()) {
    for (forms::MaskEdBox* box : pair) {
      core::ControlDateBox date_box(*box);
      core::SetDateMask(date_box);
    }
  }
  SelectAllCategories();
  // Without the picker window in the program, the category can still be cleared or left at
  // select-all, but not chosen.
  cmdRecordCategory->SetEnabled(app::FormAvailable(kTermPicker));
  chkAdditional->SetValue(forms::vbUnchecked);
  // Called directly, so that the window takes its closed size whether or not setting the value
  // raises a click.
  chkAdditional_Click();
  txtSearch_Change();
  ResetCriteria();
}

void AttachmentSearch::Form_Unload(int&) { app::FocusHooks().UnHookForm(*this); }

// ---- The controls' rules ----------------------------------------------------------------

void AttachmentSearch::txtSearch_Change() {
  // Blanks count as text here, so a search for a single blank is allowed through.
  const bool any = !txtSearch->Text().empty();
  cmdSearch->SetEnabled(any);
  // With nothing to search for, Enter closes the window.
  if (any)
    cmdSearch->SetDefault(true);
  else
    cmdExit->SetDefault(true);
}

void AttachmentSearch::chkAdditional_Click() {
  const bool on = chkAdditional->Value() == forms::vbChecked;
  Move(Left(), Top(), Width(), on ? kOpenHeight : kClosedHeight);
  frameAdditional->SetEnabled(on);
  // Closed, the frame keeps 3785 - 3485 = 300 of its height, the strip behind the check box.
  frameAdditional->SetHeight(on ? frame_open_height_ : frame_open_height_ - kFrameStep);
}

// The text box counts only with an operator chosen. For the blank entry, position 0, or no
// selection, it is disabled and takes the form's colour to look inactive.
void AttachmentSearch::cboOperator_Click(int Index) {
  forms::TextBox* text = OperatorTexts()[static_cast<size_t>(Index)];
  const bool used = cboOperator[Index]->ListIndex() > 0;
  text->SetEnabled(used);
  text->SetBackColor(used ? cboOperator[0]->BackColor() : BackColor());
}

void AttachmentSearch::CodeList_DropDown(int list) {
  auto& loaded = list_loaded_[static_cast<size_t>(list)];
  if (loaded) return;
  // Set before the work starts, so the attempt is made once per window: a list that is not
  // pick-only, or whose loading fails, is not tried again at the next drop-down.
  loaded = true;
  if (!PickOnly(list)) return;
  forms::ComboBox* box = CodeLists()[static_cast<size_t>(list)];
  // Clearing also removes the select-all row, so it is put back at the top after the codes are
  // loaded, and selected again.
  box->Clear();
  core::LoadCodeList(*box, std::string(1, kCodeTypes[list]), 10);
  box->AddItem(SelectAllRow(), 0);
  box->SetListIndex(0);
}

void AttachmentSearch::CodeList_KeyPress(int list, int& KeyAscii) {
  // A pick-only list takes no typed text.
  if (PickOnly(list)) KeyAscii = 0;
}

void AttachmentSearch::SelectAllCategories() {
  // The text is for the eye; the Tag is what Criteria reads, so the two must always be set
  // together.
  txtRecordCategory->SetText(SelectAllRow());
  txtRecordCategory->SetTag(kSelectAll);
}

void AttachmentSearch::cmdRecordCategory_Click() {
  core::ShowHourglass(*this);
  forms::Form& picker = app::LoadForm(kTermPicker);
  // Flag and value are shared by the program's dialogs. They are reset before the picker shows, as
  // an answer left from an earlier dialog would otherwise pass for a choice made here.
  core::DialogOkFlag = 0;
  core::PickedValue.clear();
  picker.Show(forms::vbModal);
  if (core::DialogOkFlag == 1) {
    // An OK without a value keeps the category chosen before, whereas leaving the picker without
    // OK goes back to select-all.
    if (core::Trim(core::PickedValue).empty()) {
      forms::MsgBox("No record category was selected.", forms::vbInformation, "");
    } else {
      txtRecordCategory->SetTag(core::PickedValue);
      // The box shows the code padded to 15 places and then the picked value; the Tag above keeps
      // the value alone.
      txtRecordCategory->SetText(
          core::PadToLength(core::GetRecordCategoryCode(core::PickedValue), kCodeColumn) + core::PickedValue);
    }
  } else {
    SelectAllCategories();
  }
  core::ShowDefaultPointer(*this);
}

void AttachmentSearch::txtRecordCategory_KeyUp(int KeyCode) {
  // The box is locked, so the keys change nothing by themselves; this handler does the clearing,
  // and only when the whole text is selected. An empty Tag is a criterion of its own, different
  // from the select-all Tag.
  const bool whole = txtRecordCategory->SelLength() == static_cast<int>(txtRecordCategory->Text().size());
  if (whole && (KeyCode == forms::vbKeyBack || KeyCode == forms::vbKeyDelete || KeyCode == forms::vbKeySpace)) {
    // Attachments without a category.
    txtRecordCategory->SetText("");
    txtRecordCategory->SetTag("");
  }
}

// ---- Criteria -----------------------------------------------------------------------------

void AttachmentSearch::ResetCriteria() {
  // The empty date is produced by the same conversion as a real one, so its text has the form the
  // masked boxes expect.
  const std::string empty = core::DateToMaskText(core::FieldValue(std::string(" ")));
  for (const auto& pair : DateBoxes())
    for (forms::MaskEdBox* box : pair) box->SetText(empty);
  SelectAllCategories();
  for (forms::ComboBox* list : CodeLists())
    if (list->ListCount() > 0) list->SetListIndex(0);
  for (int i = 0; i < 3; ++i) {
    cboOperator[i]->SetListIndex(0);
    // Called directly so that the text boxes are disabled along with the reset, whether or not
    // setting the index raises a click.
    cboOperator_Click(i);
  }
  for (forms::TextBox* text : OperatorTexts()) text->SetText("");
}

// Returns false when the search must not start. It also changes the boxes, by completing
// half-filled ranges, so it has to run before Criteria reads them.
bool AttachmentSearch::ValidateCriteria() {
  if (chkAdditional->Value() != forms::vbChecked) return true;
  constexpr int16_t kEmptyAllowedCallerFocuses = 3;
  const auto boxes = DateBoxes();
  for (size_t r = 0; r < 3; ++r) {
    for (size_t side = 0; side < 2; ++side) {
      core::ControlDateBox date_box(*boxes[r][side]);
      // The check stops at the first invalid date and puts the focus there, so the user mends one
      // box at a time. No range has been completed by then.
      if (core::ValidateDateControl(date_box, kEmptyAllowedCallerFocuses, kDateLabels[r][side]) == core::kDateInvalid) {
        boxes[r][side]->SetFocus();
        return false;
      }
    }
  }
  // A range with one bound is that one day.
  for (const auto& pair : boxes) {
    // Both sides are read before either is written. From 1 May with an empty To becomes 1 May to 1
    // May; two empty boxes stay empty and two dates stay as typed.
    const bool from = IsDate(core::SafeDateValue(pair[0]->Text()));
    const bool to = IsDate(core::SafeDateValue(pair[1]->Text()));
    if (from && !to) pair[1]->SetText(pair[0]->Text());
    if (to && !from) pair[0]->SetText(pair[1]->Text());
  }
  return true;
}

// Takes a plain copy of the controls' values, so the builders of the conditions need not know the
// window. The additional flag goes along, because the other values are filled in even when the box
// is unchecked.
AttachmentCriteria AttachmentSearch::Criteria() const {
  AttachmentCriteria criteria;
  criteria.additional = chkAdditional->Value() == forms::vbChecked;
  const auto boxes = DateBoxes();
  for (size_t r = 0; r < 3; ++r)
    for (size_t side = 0; side < 2; ++side) criteria.dates[r][side] = boxes[r][side]->Text();
  criteria.record_category = txtRecordCategory->Tag();
  const auto lists = CodeLists();
  const auto texts = OperatorTexts();
  for (size_t i = 0; i < 3; ++i) {
    criteria.code_lists[i] = lists[i]->Text();
    // A list with nothing selected reports a negative index; the maximum turns it into "no
    // operator".
    criteria.operators[i] = std::max(cboOperator[i]->ListIndex(), kOperatorNone);
    criteria.texts[i] = texts[i]->Text();
  }
  return criteria;
}

// ---- Search -----------------------------------------------------------------------------

void AttachmentSearch::cmdSearch_Click() {
  // Nothing has been disabled yet at this point, so an invalid date can simply return and leave
  // the window ready for correction.
  if (!ValidateCriteria()) return;
  Guarded([this] {
    SetEnabled(false);
    core::ShowHourglass(*this);
    forms::DoEvents();
  });
  // The search runs in the results window's Form_Load, so a window left from an earlier search is
  // closed first to have the next one load afresh.
  Guarded([] {
    if (forms::Form* open = app::LoadedForm(kResultsWindow)) open->Unload();
  });
  Guarded([this] {
    const std::string engine = core::GetDbEngine();
    std::string conditions;
    // Another engine letter leaves the conditions empty. They are handed over even then, so that
    // those of an earlier search do not linger.
    if (engine == "S") conditions = BuildSqlServerConditions(Criteria());
    if (engine == "O") conditions = BuildOracleConditions(Criteria());
    AttachmentResults::setSQLAdditional(conditions);
  });
  bool shown = false;
  // Loading runs the whole search before it returns. shown stays false when the results window
  // unloaded itself and also when loading threw.
  Guarded([&shown] { shown = app::LoadForm(kResultsWindow).IsLoaded(); });
  if (!shown) {
    // The results window closed itself while it loaded: a search that could
    // not be run it told itself; one that found nothing is told here.
    if (!AttachmentResults::LastSearchFailed())
      forms::MsgBox("No results found", forms::vbExclamation, "Attachments Search");
    Guarded([this] { txtSearch->SetFocus(); });
  }
  // A step of its own, so that the window is enabled and the pointer restored even when one of the
  // steps above failed.
  Guarded([this] {
    SetEnabled(true);
    core::ShowDefaultPointer(*this);
  });
}

}  // namespace brev::fulltext
