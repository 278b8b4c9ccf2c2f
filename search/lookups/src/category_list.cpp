/*
 * Lets the user pick a term from a paged category list, filtered by type, and hands it back
 * through core::PickedValue with PickMade and DialogOkFlag set to 1. Pages are read in
 * CategoryListFill alone; the filter options, paging buttons, keys and Locate panel differ in the
 * direction, start and include flag they pass to it. lines_ matches List1 row for row, so one
 * index serves both. While the Locate panel is open the list and its buttons are off, and
 * LocateOpen tells the other handlers so.
 */
#include "lookups/category_list.h"

#include "app/failed_reads.h"
#include "app/focus_hooks.h"
#include "app/program_state.h"
#include "core/form_helpers.h"
#include "core/help_contexts.h"
#include "core/list_fillers.h"
#include "core/pick_values.h"
#include "core/show_message.h"
#include "codepage/codepage.h"
#include "core/texts.h"
#include "forms/keys.h"
#include "forms/ui_services.h"
#include "lookups/category_details.h"
#include "lookups/pick_list_window.h"

namespace brev::lookups {

namespace {

constexpr int kCategoryListWidth = 8400, kCategoryListHeight = 5200;
constexpr char kCategoryListFormName[] = "KWL0";
constexpr int kTermWidth = 50;

}  // namespace

kwl0::kwl0() : Form("kwl0") {
  SetHelpContextID(core::help::kNumberLists);
  SetTag("form_kwl0");
  SetCaption("Record Category List");
  SetBorderStyle(forms::vbFixedDialog);
  SetControlBox(false);
  SetMinButton(false);
  SetMaxButton(false);
  SetKeyPreview(true);
  Move(0, 0, kCategoryListWidth, kCategoryListHeight);

  auto* prompt = Add<forms::Label>("Label2");
  prompt->SetText("Select a keyword thesaurus term.");
  prompt->Move(120, 120, 5000, 255);
  auto option = [&](const char* name, const char* caption, int left, int width) {
    auto* o = Add<forms::OptionButton>(name);
    o->SetCaption(caption);
    o->Move(left, 420, width, 255);
    // One handler serves all four options, because it works out the filter from the buttons
    // themselves.
    o->Click.Connect([this] { CategoryListSetFilter(); });
    return o;
  };
  opt_all = option("opt_all", "All types", 120, 1300);
  opt_keyword = option("opt_keyword", "Keywords", 1500, 1300);
  opt_descrip = option("opt_descrip", "Descriptors", 2880, 1400);
  opt_forbid = option("opt_forbid", "Forbidden terms", 4360, 1800);
  // Carries the column headings that Form_Load sets, not input, and so is locked and out of the
  // tab order.
  Text2 = Add<forms::MultiLineTextBox>("Text2");
  Text2->SetLocked(true);
  Text2->SetTabStop(false);
  Text2->Move(120, 780, 6500, 285);
  List1 = Add<forms::ListBox>("List1");
  List1->Move(120, 1065, 6500, 3660);

  auto button = [&](const char* name, const char* caption, int top) {
    auto* b = Add<forms::CommandButton>(name);
    b->SetText(caption);
    b->Move(6800, top, 1335, 375);
    return b;
  };
  CmdOK = button("CmdOK", "&OK", 780);
  CmdOK->SetDefault(true);
  Cancel = button("Cancel", "&Cancel", 1220);
  Cancel->SetCancel(true);
  Prev = button("Prev", "&Prev Page", 1880);
  nxt = button("nxt", "&Next Page", 2320);
  details = button("details", "&Details", 2980);
  locate = button("locate", "&Locate", 3420);

  // The Locate panel, over a large blank button with its own title bar;
  // made after the list and the buttons, it lies in front of them.
  cmdLoc = Add<forms::CommandButton>("cmdLoc");
  cmdLoc->Move(1200, 1500, 4800, 1900);
  cmdLoc->SetVisible(false);
  txtTitle = Add<forms::TextBox>("txtTitle");
  txtTitle->SetLocked(true);
  txtTitle->SetText(" Reposition List");
  txtTitle->Move(1200, 1500, 4800, 285);
  txtTitle->SetVisible(false);
  Frame1 = Add<forms::Frame>("Frame1");
  Frame1->Move(1300, 1830, 4600, 1500);
  Frame1->SetVisible(false);
  Label1 = Add<forms::Label>("Label1", forms::In(*Frame1));
  Label1->SetText("Enter full or partial text of Record Category ID:");
  Label1->Move(120, 120, 4300, 255);
  Text1 = Add<forms::TextBox>("Text1", forms::In(*Frame1));
  Text1->SetMaxLength(kTermWidth);
  Text1->Move(120, 420, 4300, 315);
  ok = Add<forms::CommandButton>("ok", forms::In(*Frame1));
  ok->SetText("&OK");
  ok->Move(1700, 900, 1200, 375);
  cancel2 = Add<forms::CommandButton>("cancel2", forms::In(*Frame1));
  cancel2->SetText("&Cancel");
  cancel2->Move(3100, 900, 1200, 375);

  CmdOK->Click.Connect([this] { CmdOK_Click(); });
  List1->DblClick.Connect([this] { CmdOK_Click(); });
  Cancel->Click.Connect([this] {
    // Both flags go to 0, so that a value left in PickedValue by an earlier pick is not taken for
    // a new one.
    core::PickMade = 0;
    core::DialogOkFlag = 0;
    Unload();
  });
  nxt->Click.Connect([this] {
    // The last line shown is the start and include is false, so the next page begins after it.
    // Prev does the same backwards from the first line.
    if (!lines_.empty()) CategoryListFill(true, false, {lines_.back().term, lines_.back().record});
  });
  Prev->Click.Connect([this] {
    if (!lines_.empty()) CategoryListFill(false, false, {lines_.front().term, lines_.front().record});
  });
  locate->Click.Connect([this] { CategoryListShowLocate(); });
  ok->Click.Connect([this] { LocateOk(); });
  cancel2->Click.Connect([this] { LocateCancel(); });
  // This text box only stands in as a title bar, so focus that lands on it is passed on to the
  // entry field.
  txtTitle->GotFocus.Connect([this] {
    if (Text1->Visible()) Text1->SetFocus();
  });
  details->Click.Connect([this] { details_Click(); });
}

// ---- Lifecycle -------------------------------------------------------------------

void kwl0::Form_Load() {
  try {
    app::FocusHooks().HookForm(*this);
    // HookForm has to run first, since the hook item for Text2 is looked up here. The heading is
    // then kept out of the focus colouring and select-all meant for entry fields.
    hooks::clsControl& heading = app::FocusHooks().Item(app::FocusHooks().GenerateKey(*this, *Text2));
    heading.SetIgnoreFocusColourChange(true);
    heading.SetIgnoreFocusSelectAll(true);
    Text2->SetBackColor(BackColor());
    core::PickMade = 0;
    core::DialogOkFlag = 0;
    std::vector<std::string> headings = {"Type", "ID", "Record Category"};
    // Column widths are given as sample texts of 2, 10 and kTermWidth = 50 letters W, in the order
    // of the headings.
    core::SetListTabStops(*this, *Text2, *List1, {"WW", std::string(10, 'W'), std::string(kTermWidth, 'W')}, headings,
                          3);
    opt_all->SetValue(true);
    // If setting the option raises its Click, that handler has already tried a fill. After a
    // failure there a second fill is skipped, so the user is not told twice.
    if (!fill_failed_) CategoryListSetFilter();
    if (fill_failed_) {
      // Categories that could not be read leave nothing to pick from: the
      // list goes once it has told why.
      Unload();
      return;
    }
    Text1->SetText("");
    CategoryListHideLocate();
  } catch (const std::exception& error) {
    core::ReportRunTimeError("KWL0", "Form_Load", app::ErrorInfo(error));
  }
}

void kwl0::Form_Unload(int& /*Cancel*/) { app::FocusHooks().UnHookForm(*this); }

void kwl0::Form_MouseDown(int Button, int Shift, int /*X*/, int /*Y*/) {
  ShowFormNameOnCtrlRightClick(Button, Shift, kCategoryListFormName);
}

// One key, one move: only the window's preview handles paging keys.
void kwl0::Form_KeyDown(int& KeyCode, int /*Shift*/) {
  // With the panel open the keys belong to its entry field. An empty list has no front or back
  // line for the fills below to start from.
  if (LocateOpen() || lines_.empty()) return;
  const int index = List1->ListIndex();
  const int last = List1->ListCount() - 1;
  switch (KeyCode) {
    case forms::vbKeyPageUp:
      // From within the page the first press only goes to the top line; the previous page comes
      // when the top line is already selected. Page Down works the same way at the bottom.
      if (Prev->Enabled() && index == 0)
        CategoryListFill(false, false, {lines_.front().term, lines_.front().record});
      SelectLine(0);
      break;
    case forms::vbKeyPageDown:
      if (nxt->Enabled() && index == last)
        CategoryListFill(true, false, {lines_.back().term, lines_.back().record});
      SelectLine(List1->ListCount() - 1);
      break;
    case forms::vbKeyUp: {
      // Returning here leaves KeyCode as it is, so the list box moves its own selection.
      if (!(Prev->Enabled() && index == 0)) return;
      // Back from the line that stays at the bottom: the list moves down by one.
      const bool full = static_cast<int>(lines_.size()) >= core::LinesPerControl(*this, *List1);
      // With 10 lines in a list that fits 10, the start is lines_[8]: reading back from it, itself
      // included, drops the tenth line and leaves room for one earlier line. A list that is not
      // full loses nothing: 6 lines start at lines_[5].
      const CategoryLine& bottom = lines_[full && lines_.size() > 1 ? lines_.size() - 2 : lines_.size() - 1];
      CategoryListFill(false, true, {bottom.term, bottom.record});
      SelectLine(0);
      break;
    }
    case forms::vbKeyDown: {
      if (!(nxt->Enabled() && index == last) || lines_.size() < 2) return;
      const CategoryLine second = lines_[1];
      CategoryListFill(true, true, {second.term, second.record});
      SelectLine(List1->ListCount() - 1);
      break;
    }
    default:
      return;
  }
  // Reached only by keys handled above; left as it was, the key would move the selection again in
  // the list box.
  KeyCode = 0;
}

// ---- Pages -------------------------------------------------------------------------

int kwl0::CategoryListFill(bool forward, bool include, const CategoryStart& start) {
  core::ShowHourglass(*this);
  CategoryPage page;
  const bool read = app::TellingFailedReads(*this, [&] {
    page = FillCategoryPage(filter_, forward, include, start, core::LinesPerControl(*this, *List1));
  });
  // A page that could not be read is shown as none read, its paging off.
  if (!read) page = CategoryPage{};
  // Tells a failed read from a page that is merely empty: both return 0, but Form_Load closes the
  // window only after a failure.
  fill_failed_ = !read;
  List1->Clear();
  lines_ = page.lines;
  for (const CategoryLine& line : lines_) List1->AddItem(line.Text());
  Prev->SetEnabled(page.previous);
  nxt->SetEnabled(page.next);
  core::ShowDefaultPointer(*this);
  return static_cast<int>(lines_.size());
}

void kwl0::CategoryListSetFilter() {
  // The blank means all types. opt_all is not asked, being what remains when the other three are
  // off.
  filter_ = opt_keyword->Value() ? 'K' : opt_descrip->Value() ? 'D' : opt_forbid->Value() ? 'F' : ' ';
  // With the panel open the list starts at its text, in upper case; otherwise at a space, which
  // comes before letters and digits in the code page.
  const std::string from = LocateOpen() ? codepage::ToUpper1252(Text1->Text()) : std::string(" ");
  if (CategoryListFill(true, true, {from, 0}) > 0) SelectLine(0);
  // The panel is closed only after the fill, since LocateOpen decided above where the page starts.
  if (LocateOpen()) {
    CategoryListHideLocate();
    cmdLoc->SetVisible(false);
    txtTitle->SetVisible(false);
  }
}

void kwl0::SelectLine(int index) {
  // An index outside the list is ignored, so callers may pass ListCount() - 1 even for an empty
  // list, where it is -1.
  if (index >= 0 && index < List1->ListCount()) List1->SetListIndex(index);
}

// ---- Locate --------------------------------------------------------------------------

bool kwl0::LocateOpen() const { return Frame1->Visible(); }

void kwl0::CategoryListShowLocate() {
  List1->SetEnabled(false);
  // Saved before the loop below turns both buttons off. LocateCancel puts the states back because
  // the page has not changed; LocateOk has no need of them, as its fill sets both buttons anew.
  saved_next_ = nxt->Enabled();
  saved_previous_ = Prev->Enabled();
  for (forms::CommandButton* b : {nxt, Prev, CmdOK, Cancel, locate, details}) b->SetEnabled(false);
  Frame1->SetVisible(true);
  Frame1->SetEnabled(true);
  ok->SetEnabled(true);
  // Enter goes to the panel's button while it is open; CategoryListHideLocate gives it back to
  // CmdOK.
  ok->SetDefault(true);
  Text1->SetText("");
  cancel2->SetEnabled(true);
  cmdLoc->SetVisible(true);
  txtTitle->SetVisible(true);
  Text1->SetFocus();
}

// Leaves nxt and Prev alone, because their state depends on the page and not on the panel. cmdLoc
// and txtTitle are left to the callers to hide.
void kwl0::CategoryListHideLocate() {
  ok->SetEnabled(false);
  cancel2->SetEnabled(false);
  Frame1->SetEnabled(false);
  Frame1->SetVisible(false);
  for (forms::Control* c : std::initializer_list<forms::Control*>{List1, Cancel, locate, details, CmdOK})
    c->SetEnabled(true);
  CmdOK->SetDefault(true);
}

void kwl0::LocateOk() {
  // The start is included, so a term equal to the text can head the page.
  const int count = CategoryListFill(true, true, {codepage::ToUpper1252(Text1->Text()), 0});
  CategoryListHideLocate();
  cmdLoc->SetVisible(false);
  txtTitle->SetVisible(false);
  // Must follow CategoryListHideLocate, which enables the list again; a disabled control cannot
  // take the focus.
  List1->SetFocus();
  if (count > 0) SelectLine(0);
}

void kwl0::LocateCancel() {
  CategoryListHideLocate();
  nxt->SetEnabled(saved_next_);
  Prev->SetEnabled(saved_previous_);
  cmdLoc->SetVisible(false);
  txtTitle->SetVisible(false);
}

// ---- Details and OK --------------------------------------------------------------------

void kwl0::details_Click() {
  details->SetEnabled(false);
  const int index = List1->ListIndex();
  app::TellingFailedReads(*this, [&] {
    // ShowCategoryDetails is given no term, so it may run only after ReadCategoryTerm has found
    // the selected one.
    if (index >= 0 && index < static_cast<int>(lines_.size()) &&
        ReadCategoryTerm(lines_[static_cast<size_t>(index)].type, lines_[static_cast<size_t>(index)].term))
      ShowCategoryDetails();
  });
  details->SetEnabled(true);
  // The button lost the focus when it was disabled, so it is given back here.
  details->SetFocus();
}

void kwl0::CmdOK_Click() {
  const int index = List1->ListIndex();
  if (index < 0 || index >= static_cast<int>(lines_.size())) return;  // nothing chosen: nothing to hand back
  const CategoryLine& line = lines_[static_cast<size_t>(index)];
  std::string chosen = line.term;
  if (codepage::ToUpper1252(CategoryTypeCode(line.type)) == "FT") {
    // A forbidden term without a use term may be taken anyway, or No returns to the list. With a
    // use term, Yes takes that one, No keeps the selected term and Cancel returns to the list.
    // When neither is found, the selected term is handed back without a question.
    const ForbiddenTermCheck check = CheckForbiddenTerm(line.term);
    if (check.term_found && !check.use_found) {
      core::Beep();
      if (core::ShowMessageAnswer("A suggested use term cannot be found for this forbidden term. Do you want to use "
                                  "it anyway?",
                                  forms::vbYesNo | forms::vbExclamation, "") == forms::vbNo)
        return;
    } else if (check.use_found) {
      core::Beep();
      const int answer = core::ShowMessageAnswer(
          "The selected term is a forbidden term. It is suggested that you use the term " + check.use_term +
              ". Do you want to use this term?",
          forms::vbYesNoCancel | forms::vbExclamation, "");
      if (answer == forms::vbCancel) return;
      if (answer == forms::vbYes) chosen = check.use_term;
    }
  }
  // The value and both flags are set before Unload, so that they are ready once the window has
  // closed.
  core::PickedValue = core::TrimRight(chosen);
  core::PickMade = 1;
  core::DialogOkFlag = 1;
  Unload();
}

}  // namespace brev::lookups
