/*
 * Builds and runs a window that finds file folders by up to four levels of title and a code chosen
 * in a combo box. OK looks for the first blank title box and lists the values for that level; with
 * the four boxes filled it lists the matching files instead. The rows live in lists_, which the
 * reads change and ShowRows then copies into the list boxes, so a row number means the same entry
 * in each filled list. The first page sets the kind and the search values that paging and Locate
 * go on using, so it has to run before them. Reads of the lists go through ReadingLists, which
 * empties the page when one fails.
 */
#include "lookups/title_search.h"

#include <QTimer>

#include "app/available_forms.h"
#include "app/child_forms.h"
#include "app/detail_opener.h"
#include "app/failed_reads.h"
#include "app/focus_hooks.h"
#include "app/program_state.h"
#include "core/configuration.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/form_helpers.h"
#include "core/help_contexts.h"
#include "core/record_layer.h"
#include "core/rights.h"
#include "core/session.h"
#include "core/session_databases.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "core/unreachable_records.h"
#include "forms/event_dispatch.h"
#include "forms/keys.h"
#include "forms/ui_services.h"
#include "lookups/pick_list_window.h"
#include "layouts/record_file.h"
#include "lookups/visible_scan.h"

namespace brev::lookups {

namespace {

constexpr int kTitleSearchWidth = 9500, kTitleSearchHeight = 4900;
constexpr char kTitleSearchFormName[] = "STL0";

// An entry past the end of the captions gives an empty text, and so does a negative one, because
// the cast turns it into a very large index. The callers treat an empty caption as one that is not
// set.
std::string TrimmedFileCaption(int entry) {
  const auto& captions = core::FileCaptions;
  return static_cast<size_t>(entry) < captions.size() ? core::TrimRight(captions[static_cast<size_t>(entry)]) : "";
}

}  // namespace

stl0::stl0() : Form("stl0") {
  SetHelpContextID(core::help::kNumberLists);
  SetTag("stl0");
  SetCaption("Search File Folders by title");
  SetMdiChild(true);
  SetBorderStyle(forms::vbFixedSingle);
  SetKeyPreview(true);
  Move(0, 0, kTitleSearchWidth, kTitleSearchHeight);
  // With an index the label becomes a member of a group under one name, as the four Label2 labels
  // are; without one it stands alone.
  auto label = [&](const char* name, int left, int top, int width, std::optional<int> index = {}) {
    auto* l = index ? Add<forms::Label>(name, forms::Member(*index)) : Add<forms::Label>(name);
    l->Move(left, top, width, 255);
    return l;
  };
  Label1 = label("Label1", 120, 150, 1400);
  Combo1 = Add<forms::ComboBox>("Combo1");
  Combo1->SetStyle(2);  // a drop-down list
  Combo1->Move(1600, 120, 4800, 315);
  // Rows are 360 apart: level 2 puts its label at 540 + 720 = 1260 and its box at 510 + 720 =
  // 1230. The control names count from 1 while the array counts from 0, so tit[2] is named "tit3".
  for (int level = 0; level < 4; ++level) {
    Label2[level] = label("Label2", 120, 540 + 360 * level, 1400, level);
    tit[level] = Add<forms::TextBox>("tit" + std::to_string(level + 1));
    tit[level]->SetMaxLength(50);
    tit[level]->Move(1600, 510 + 360 * level, 4800, 315);
  }
  Label6 = label("Label6", 120, 1980, 6700);
  label7 = label("label7", 6600, 1980, 2700);
  Label9 = label("Label9", 120, 2000, 1872);
  Label8 = label("Label8", 2040, 2000, 800);
  Label10 = label("Label10", 2880, 2000, 4000);
  List1 = Add<forms::ListBox>("List1");
  part_no = Add<forms::ListBox>("part_no");
  tit_list = Add<forms::ListBox>("tit_list");
  key_extend = Add<forms::ListBox>("key_extend");
  // Never shown: it carries the key of each listed row, and OpenFileFolder takes the key from here
  // by row number.
  key_extend->SetVisible(false);
  auto button = [&](const char* name, const char* caption, int top) {
    auto* b = Add<forms::CommandButton>(name);
    b->SetText(caption);
    b->Move(7900, top, 1335, 375);
    return b;
  };
  search = button("search", "&OK", 120);
  search->SetDefault(true);
  cancel = button("cancel", "&Cancel", 560);
  cancel->SetCancel(true);
  clear1 = button("clear1", "Cl&ear", 1000);
  prv = button("prv", "&PrevPage", 2250);
  up = button("up", "&<", 2690);
  down = button("down", "&>", 3130);
  nxt = button("nxt", "&NextPage", 3570);
  Reposition = button("Reposition", "&Locate", 1540);

  // Choosing another code searches again at once. The check at the top of search_Click turns such
  // clicks away until the window has first been activated, so filling the combo box during load
  // starts no search.
  Combo1->Click.Connect([this] { search_Click(); });
  for (forms::TextBox* box : tit) {
    // Typing can only switch Clear on. Emptying the boxes by hand leaves it on; clear1_Click is
    // what switches it off.
    box->Change.Connect([this] {
      for (forms::TextBox* b : tit)
        if (!b->Text().empty()) clear1->SetEnabled(true);
    });
    box->MouseDown.Connect(
        [this](int b, int s, int, int) { ShowFormNameOnCtrlRightClick(b, s, kTitleSearchFormName); });
  }
  for (forms::Control* c : std::initializer_list<forms::Control*>{Label6, search, cancel})
    c->MouseDown.Connect([this](int b, int s, int, int) { ShowFormNameOnCtrlRightClick(b, s, kTitleSearchFormName); });
  search->Click.Connect([this] { search_Click(); });
  cancel->Click.Connect([this] { Unload(); });
  clear1->Click.Connect([this] { clear1_Click(); });
  List1->Click.Connect([this] { List1_Click(); });
  List1->DblClick.Connect([this] { List1_DblClick(); });
  List1->GotFocus.Connect([this] { search->SetDefault(true); });
  for (forms::ListBox* list : {part_no, tit_list}) {
    list->Click.Connect([this, list] { SelectRowInAll(list->ListIndex()); });
    list->DblClick.Connect([this, list] {
      OpenFileFolder(list->ListIndex(), true, list == part_no ? "part_no" : "tit_list");
    });
  }
  nxt->Click.Connect([this] { TitlePageForward(PageSize()); });
  down->Click.Connect([this] { TitlePageForward(1); });
  prv->Click.Connect([this] { TitlePageBackward(PageSize()); });
  up->Click.Connect([this] { TitlePageBackward(1); });
  Reposition->Click.Connect([this] { Reposition_Click(); });
}

// ---- Lifecycle -------------------------------------------------------------------

void stl0::Form_Load() {
  app::FocusHooks().HookForm(*this);
  instance_ = app::NextFormInstance();
  Move(Left(), Top(), kTitleSearchWidth, kTitleSearchHeight);
  app::CascadeChildForm(*this, instance_);
  // The connection is kept for the life of the window, because later activations and the folder
  // windows opened from here have to use this one even if the main connection has changed
  // meanwhile.
  window_connection_ = core::MainConnection;
  core::db_io_set_connection(window_connection_);

  core::SizeControlToCaption(TrimmedFileCaption(0), *Label9, *this);
  core::SizeControlToCaption(TrimmedFileCaption(1), *Label8, *this);
  core::SizeControlToCaption(TrimmedFileCaption(7), *Label10, *this);
  core::SizeControlToCaption(TrimmedFileCaption(16), *Label1, *this);
  // Level 1 gets a number only when level 2 has no caption of its own. With "Title" as entry 3 and
  // entries 4 to 6 blank, the labels read "Title 1", "2", "3" and "4".
  std::string first = TrimmedFileCaption(3);
  if (core::IsBlank(TrimmedFileCaption(4))) first += " 1";
  core::SizeControlToCaption(first, *Label2[0], *this);
  for (int level = 1; level < 4; ++level) {
    const std::string caption = TrimmedFileCaption(3 + level);
    core::SizeControlToCaption(core::IsBlank(caption) ? std::to_string(level + 1) : caption, *Label2[level], *this);
  }
  Label6->SetText("Enter known levels of title then press 'OK'.");
  label7->SetText("");

  // Must be set before the combo box is filled and its first entry selected, since search_Click
  // does nothing while it is true.
  activation_pending_ = true;
  Combo1->Clear();
  ShowTitleLayout();
  for (forms::CommandButton* b : {clear1, Reposition, prv, up, nxt, down}) b->SetEnabled(false);
  LoadDispositionCodes();
  if (Combo1->ListCount() > 0) Combo1->SetListIndex(0);
  for (forms::TextBox* box : tit) box->SetText("");
}

// Positions on type "D" with a blank code and reads on until the type changes or no record is
// found. The codes are stored in the order of the combo box entries, so that the list index can
// later pick the code without taking the shown text apart.
void stl0::LoadDispositionCodes() {
  core::SetField(core::CODE_type, std::string("D"));
  core::SetField(core::CODE_code, std::string(" "));
  core::db_io_start(kCode, 0, 0, kForwardInRange);
  // The start only positions the file; the first record comes from this read, which is skipped
  // when the start found nothing.
  if (core::RecordFound(kCode)) core::db_io_next(kCode, 0);
  while (core::RecordFound(kCode) && core::TrimRight(core::FieldText(core::CODE_type)) == "D") {
    const std::string code = core::PadToLength(core::FieldText(core::CODE_code), 3);
    const std::string text = core::TrimRight(core::FieldText(core::CODE_description));
    disposition_codes_.push_back(code);
    disposition_texts_.push_back(text);
    Combo1->AddItem(code + " - " + text);
    core::db_io_next(kCode, 0);
  }
  core::db_io_endstart(kCode);
}

void stl0::Form_Activate() {
  // Set again at each activation, not just the first, because the search kind is shared by the
  // whole program and another window may have changed it in between.
  core::SearchKind = 1;
  BindListDatabase(window_connection_, "stol0");
  if (!activation_pending_) return;
  // From here on search_Click works. Clearing the flag also keeps later activations from moving
  // the focus back to level 1.
  activation_pending_ = false;
  tit[0]->SetFocus();
  // The menu that opened the window sets it back to normal after this
  // activation; over a maximised window that hides and shows it, which hands
  // the focus on to the next box: level 1 takes it again once that is done.
  QTimer::singleShot(0, tit[0]->Widget(), [this, box = tit[0]] {
    // The widget passed as context makes Qt drop the call if it is destroyed first. The box may
    // also have been hidden or disabled by then, hence the check before the focus is set.
    forms::RunHandler(this, "Form_Activate", [box] {
      if (box->Visible() && box->Enabled()) box->SetFocus();
    });
  });
}

void stl0::Form_Unload(int& /*Cancel*/) { app::FocusHooks().UnHookForm(*this); }

void stl0::Form_MouseDown(int Button, int Shift, int /*X*/, int /*Y*/) {
  ShowFormNameOnCtrlRightClick(Button, Shift, kTitleSearchFormName);
}

void stl0::Form_KeyDown(int& KeyCode, int /*Shift*/) {
  // The page keys follow the state of the buttons, so they cannot page where the button could not.
  // A key that was used is set to 0 so that it is not handled a second time; an unused one passes
  // on unchanged.
  if (KeyCode == forms::vbKeyPageUp && prv->Enabled()) {
    TitlePageBackward(PageSize());
    KeyCode = 0;
  } else if (KeyCode == forms::vbKeyPageDown && nxt->Enabled()) {
    TitlePageForward(PageSize());
    KeyCode = 0;
  }
}

// ---- Layouts and rows ------------------------------------------------------------------

void stl0::ShowTitleLayout() {
  List1->Move(120, 2250, 6732, 2136);
  for (forms::Control* c : std::initializer_list<forms::Control*>{Label8, Label9, Label10, part_no, tit_list})
    c->SetVisible(false);
}

void stl0::ShowFileLayout() {
  // The three lists share top and height so that their rows line up. They stand side by side: the
  // first ends at 120 + 1872 = 1992, the second runs from 2040 to 2840, and the third from 2880 to
  // 7680, short of the buttons at 7900.
  List1->Move(120, 2250, 1872, 1700);
  part_no->Move(2040, 2250, 800, 1700);
  tit_list->Move(2880, 2250, 4800, 1700);
  for (forms::Control* c : std::initializer_list<forms::Control*>{Label8, Label9, Label10, part_no, tit_list})
    c->SetVisible(true);
  Reposition->SetVisible(false);
}

// Measured from List1 as it stands now, so the result changes with the layout, whose list heights
// are 2136 and 1700.
int stl0::PageSize() { return core::LinesPerControl(*this, *List1); }

// The lists show the rows of the title lists, row for row.
void stl0::ShowRows() {
  // The file columns are cleared for title lists too, so no rows of an earlier file search stay
  // behind in them.
  for (forms::ListBox* list : {List1, part_no, tit_list, key_extend}) list->Clear();
  for (const TitleRow& row : lists_.rows) {
    List1->AddItem(row.text);
    key_extend->AddItem(row.key);
    if (lists_.kind == kMatchedFiles) {
      part_no->AddItem(row.part);
      tit_list->AddItem(row.description);
    }
  }
}

void stl0::EnablePaging(bool previous, bool next) {
  prv->SetEnabled(previous);
  up->SetEnabled(previous);
  nxt->SetEnabled(next);
  down->SetEnabled(next);
}

// ---- OK and the first page ------------------------------------------------------------------

void stl0::search_Click() {
  if (activation_pending_) return;
  // The first blank box decides the kind. With level 1 filled and level 2 blank, the loop stops
  // with kind 2 and the focus goes to tit[1]; what stands in levels 3 and 4 is not looked at here.
  // With no blank box the kind stays kMatchedFiles and the focus goes to tit[3].
  int kind = kMatchedFiles;
  for (int level = 0; level < 4 && kind == kMatchedFiles; ++level)
    if (core::IsBlank(tit[level]->Text())) kind = level + 1;
  tit[kind == kMatchedFiles ? 3 : kind - 1]->SetFocus();
  int rows = 0;
  if (!ReadingLists([&] { rows = TitleFillFirstPage(kind); })) return;
  if (rows == 0) core::ShowMessage("No record found", forms::vbOKOnly, "");
  // From here lists_.kind counts, not the local kind, because PrepareTitleSearch may have settled
  // on another one.
  if (lists_.kind == kMatchedFiles && rows >= 1) SelectRowInAll(0);
  // A single match is opened straight away, without the step for windows already open that a
  // double click asks for.
  if (lists_.kind == kMatchedFiles && rows == 1 && !OpenFileFolder(0, false, "search")) return;
  if (lists_.kind == kMatchedFiles) ShowFileLayout();
  Label6->SetText(lists_.kind == kMatchedFiles ? "Select file from list or change titles then press 'OK'."
                                               : "Enter known levels of title, or select from list then press 'OK'.");
}

int stl0::TitleFillFirstPage(int kind) {
  core::ShowHourglass(*this);
  lists_.kind = kind;
  prv->SetEnabled(false);
  up->SetEnabled(false);
  std::array<std::string, 4> boxes;
  for (int level = 0; level < 4; ++level) boxes[level] = tit[level]->Text();
  // With nothing selected the index is -1 and the search gets an empty code.
  const int index = Combo1->ListIndex();
  lists_.search.disposition = index >= 0 && static_cast<size_t>(index) < disposition_codes_.size()
                                  ? disposition_codes_[static_cast<size_t>(index)]
                                  : std::string();
  lists_.kind = PrepareTitleSearch(boxes, kind, lists_.search);
  label7->SetText(lists_.kind == kMatchedFiles ? "List of matched files"
                                               : "List of titles at level " + std::to_string(lists_.kind));
  lists_.rows.clear();
  ShowRows();
  // The layout has to change before the page is measured: coming from a file list, List1 would
  // still have the lower height and give too few rows.
  if (lists_.kind != kMatchedFiles) ShowTitleLayout();
  const int page = core::LinesPerControl(*this, lists_.kind == kMatchedFiles ? *static_cast<forms::Control*>(part_no)
                                                                             : *List1);
  bool full = false;
  const int added = lists_.FirstPage(page, full);
  ShowRows();
  nxt->SetEnabled(full);
  down->SetEnabled(full);
  Reposition->SetEnabled(full);
  // Locate compares its result with this key to tell whether the found page lies after the start
  // of the list. It is taken only from a full page, where front() has a row to return.
  if (full) first_key_ = lists_.rows.front().key;
  core::ShowDefaultPointer(*this);
  return added;
}

// ---- Choosing rows and opening folders ---------------------------------------------------------

void stl0::List1_Click() {
  const int row = List1->ListIndex();
  if (row < 0) return;
  if (lists_.kind == kMatchedFiles) {
    SelectRowInAll(row);
    return;
  }
  // Title kinds run from 1 to 4, so kind - 1 is the box of the listed level. A row of level 2 goes
  // into tit[1]; if tit[2] is blank, the next OK lists level 3. A double click does both steps at
  // once.
  tit[lists_.kind - 1]->SetText(ValueAlone(List1->List(row)));
}

void stl0::List1_DblClick() {
  const int row = List1->ListIndex();
  if (row < 0) return;
  if (lists_.kind == kMatchedFiles) {
    OpenFileFolder(row, true, "List1");
    return;
  }
  tit[lists_.kind - 1]->SetText(ValueAlone(List1->List(row)));
  search_Click();
}

void stl0::SelectRowInAll(int row) {
  // The range is checked for each list by itself, since the file columns are empty while titles
  // are listed. A row of -1 selects nothing.
  for (forms::ListBox* list : {List1, part_no, tit_list})
    if (row >= 0 && row < list->ListCount()) list->SetListIndex(row);
}

// Returns false when the row does not exist or its record cannot be read. An error while the
// window opens is reported under the name in procedure, and the result is still true.
bool stl0::OpenFileFolder(int row, bool ask_open_window, const char* procedure) {
  if (row < 0 || row >= key_extend->ListCount()) return false;
  core::ShowHourglass(*this);
  core::SetField(core::FILE_internal_no, static_cast<int32_t>(std::atol(key_extend->List(row).c_str())));
  core::db_io_read(kFile, 2, 0);
  // A folder withheld since it was listed reads as one not on file.
  if (core::db_io_erc == 0 && core::IsFileRestricted()) core::db_io_erc = IO_NOT_FOUND;
  if (core::db_io_erc != 0) {
    core::ShowDefaultPointer(*this);
    core::ShowMessage("Record is not available. Error:" + std::to_string(core::db_io_erc), forms::vbOKOnly, "");
    return false;
  }
  try {
    if (ask_open_window) {
      app::OpenDetailWindow("File", "FIC0", window_connection_);
    } else {
      // The new window takes its connection from this program-wide value. It is put back both
      // after Show and when Show throws, so that a failed opening cannot pass this connection on
      // to the next window; the outer handler then reports the error.
      const int16_t kept = app::NextFormConnection;
      app::NextFormConnection = window_connection_;
      try {
        app::NewForm("FIC0").Show();
      } catch (...) {
        app::NextFormConnection = kept;
        throw;
      }
      app::NextFormConnection = kept;
    }
  } catch (const std::exception& error) {
    core::ReportRunTimeError(kTitleSearchFormName, procedure, app::ErrorInfo(error));
  }
  core::ShowDefaultPointer(*this);
  return true;
}

// ---- Clear, paging, Locate ------------------------------------------------------------------

void stl0::clear1_Click() {
  for (forms::TextBox* box : tit) box->SetText("");
  // Has to follow the loop: while the boxes are emptied one by one, the change handler sees those
  // still filled and would switch the button on again.
  clear1->SetEnabled(false);
  lists_.rows.clear();
  List1->Clear();
  Reposition->SetVisible(true);
  ShowTitleLayout();
  tit[0]->SetFocus();
  EnablePaging(false, false);
  Reposition->SetEnabled(false);
}

void stl0::TitlePageForward(int n) {
  core::ShowHourglass(*this);
  bool more_after = false;
  int added = 0;
  if (!ReadingLists([&] { added = lists_.Forward(n, more_after); })) return;
  ShowRows();
  // Only rows that were really added make a way back. With none added, the Previous buttons keep
  // the state they had.
  if (added > 0) {
    prv->SetEnabled(true);
    up->SetEnabled(true);
  }
  nxt->SetEnabled(more_after);
  down->SetEnabled(more_after);
  // With no way forward or back the whole list is on the page, and Locate has nowhere to go.
  if (!prv->Enabled() && !nxt->Enabled()) Reposition->SetEnabled(false);
  core::ShowDefaultPointer(*this);
}

void stl0::TitlePageBackward(int n) {
  core::ShowHourglass(*this);
  bool more_before = false, dropped = false;
  if (!ReadingLists([&] { lists_.Backward(n, PageSize(), more_before, dropped); })) return;
  ShowRows();
  // Rows that fell off the end of the page can be reached again by paging forward. If none did,
  // the Next buttons stay as they were.
  if (dropped) {
    nxt->SetEnabled(true);
    down->SetEnabled(true);
  }
  prv->SetEnabled(more_before);
  up->SetEnabled(more_before);
  if (!prv->Enabled() && !nxt->Enabled()) Reposition->SetEnabled(false);
  core::ShowDefaultPointer(*this);
}

void stl0::Reposition_Click() {
  const std::string typed = forms::InputBox("Enter a partial or full line of Title", "Reposition List");
  // Locate works on title lists only; with nothing typed the page is left alone.
  if (typed.empty() || lists_.kind == kMatchedFiles) return;
  cancel->SetCancel(false);
  // Both states must be saved before EnablePaging switches the buttons off, as they are needed
  // again once the result is known.
  saved_previous_ = prv->Enabled();
  const bool saved_next = nxt->Enabled();
  EnablePaging(false, false);
  EnableTitleControls(false);
  core::ShowHourglass(*this);
  TitleLists::LocateResult result;
  // A plain return is enough here, because the failure handler in ReadingLists has already enabled
  // the controls again.
  if (!ReadingLists([&] { result = lists_.Locate(typed, PageSize(), first_key_); })) return;
  core::ShowDefaultPointer(*this);
  switch (result.outcome) {
    case TitleLists::Located::PastTheList:
      core::ShowMessage("No more entries past the current list", forms::vbOKOnly, "");
      break;
    case TitleLists::Located::NothingThere:
      // The page stays as it was, and so do its paging buttons.
      core::ShowMessage("No more entries at specified position", forms::vbOKOnly, "");
      EnablePaging(saved_previous_, saved_next);
      break;
    case TitleLists::Located::Listed:
      ShowRows();
      // Going back is possible if it was before, or if the found page starts after the first key.
      // From the first page, where Previous is off, a jump further on therefore switches it on.
      EnablePaging(saved_previous_ || result.after_first_key, result.full);
      break;
  }
  EnableTitleControls(true);
}

// Runs a read of the lists and returns false if it failed, after the page has been reset. Callers
// must then stop, since their results were not filled in.
bool stl0::ReadingLists(const std::function<void()>& read) {
  return app::TellingFailedReads(*this, read, [this] {
    // Rows read before the failure would look like all there are.
    lists_.rows.clear();
    ShowRows();
    EnablePaging(false, false);
    Reposition->SetEnabled(false);
    EnableTitleControls(true);
  });
}

void stl0::EnableTitleControls(bool on) {
  for (forms::Control* c : std::initializer_list<forms::Control*>{search, clear1, cancel, Combo1, List1, Reposition})
    c->SetEnabled(on);
  for (forms::TextBox* box : tit) box->SetEnabled(on);
  // Cancel and Default are restored only on enabling. Reposition_Click takes Cancel off its button
  // for the time of the read, and this is where it comes back.
  if (!on) return;
  cancel->SetCancel(true);
  search->SetDefault(true);
}

}  // namespace brev::lookups
