/*
 * Builds and drives a window that pages through keyed records in a list view. Paging clicks and
 * re-keys end in Fill, which has the derived window read rows into page_ through Fetch, sets the
 * paging buttons from the result and lets AfterFill finish the display. ready_ keeps ShowPage idle
 * while the window is built, fill_busy_ turns away a fill within a fill, and program_change_ tells
 * the program's own writes to the box from typing. The derived window calls AddPickList first,
 * then OpenList, before the first fill.
 */
#include "lookups/keyed_pick_list.h"

#include <algorithm>
#include <exception>

#include "app/child_forms.h"
#include "app/failed_reads.h"
#include "app/focus_hooks.h"
#include "app/program_state.h"
#include "core/form_helpers.h"
#include "core/grid_layouts.h"
#include "core/help_contexts.h"
#include "core/record_layer.h"
#include "forms/keys.h"
#include "forms/screen.h"
#include "forms/ui_services.h"
#include "lookups/pick_list_window.h"

namespace brev::lookups {

KeyedPickList::KeyedPickList(const KeyedPickListSpec& spec) : forms::Form(spec.form_name), spec_(spec) {
  SetHelpContextID(core::help::kNumberLists);
  SetTag(spec.form_name);
  SetMdiChild(true);
}

// The members of names refer to the derived window's own control pointers, which is why they can
// be set through a const argument.
void KeyedPickList::AddPickList(const ControlNames& names) {
  list_ = Add<forms::ListView>(spec_.list_name);
  list_->SetFullRowSelect(true);
  list_->Move(spec_.list_place.left, spec_.list_place.top, spec_.list_place.width, spec_.list_place.height);
  auto button = [&](const char* name, const char* caption, int top) {
    auto* b = Add<forms::CommandButton>(name);
    b->SetText(caption);
    b->Move(6960, top, 1335, 375);
    return b;
  };
  ok_ = button(spec_.ok, "&OK", 120);
  cancel_ = button(spec_.cancel, "&Cancel", 560);
  previous_ = button(spec_.previous, spec_.previous_caption, 1200);
  up_ = button("up", "&<", 1640);
  down_ = button("down", "&>", 2080);
  next_ = button(spec_.next, spec_.next_caption, 2520);
  ok_->SetDefault(true);
  cancel_->SetCancel(true);
  EnablePaging(false);
  rekey_timer_ = Add<forms::Timer>("Timer1");
  rekey_timer_->SetEnabled(false);

  list_->Click.Connect([this] { TellingFailedReads([this] { RowClicked(); }); });
  list_->DblClick.Connect([this] { TellingFailedReads([this] { RowDoubleClicked(); }); });
  // The window previews every key of the list view; the list view's own key
  // event is left alone, so that one key moves the page once, but for the
  // first arrow key on a page without a highlighted row (which a window that
  // does not preview keys also meets).
  list_->KeyDown.Connect(
      [this](int& KeyCode, int /*Shift*/) { TellingFailedReads([&] { FirstRowOnArrowKey(KeyCode); }); });
  ok_->Click.Connect([this] { TellingFailedReads([this] { OkClicked(); }); });
  cancel_->Click.Connect([this] { CancelClicked(); });
  next_->Click.Connect([this] { TellingFailedReads([this] { Paging(true, RowsPerPage()); }); });
  previous_->Click.Connect([this] { TellingFailedReads([this] { Paging(false, RowsPerPage()); }); });
  down_->Click.Connect([this] { TellingFailedReads([this] { Paging(true, 1); }); });
  up_->Click.Connect([this] { TellingFailedReads([this] { Paging(false, 1); }); });
  rekey_timer_->Elapsed.Connect([this] { TellingFailedReads([this] { RekeyTimerElapsed(); }); });
  names.list = list_;
  names.ok = ok_;
  names.cancel = cancel_;
  names.previous = previous_;
  names.up = up_;
  names.down = down_;
  names.next = next_;
  names.timer = rekey_timer_;
}

// ---- Lifecycle -------------------------------------------------------------------

void KeyedPickList::OpenList(int16_t connection) {
  app::FocusHooks().HookForm(*this);
  list_connection_ = connection;
  core::db_io_set_connection(list_connection_);
  instance_ = app::NextFormInstance();
}

void KeyedPickList::Form_Unload(int& /*Cancel*/) {
  app::FocusHooks().UnHookForm(*this);
  core::SaveGridLayout(*list_, spec_.grid);
}

void KeyedPickList::Form_MouseDown(int Button, int Shift, int /*X*/, int /*Y*/) {
  ShowFormNameOnCtrlRightClick(Button, Shift, spec_.shown_name);
}

// ---- The page ----------------------------------------------------------------------

int KeyedPickList::RowsPerPage() { return core::GFRowsPerPage(*list_); }

// Redraws the list from page_ and settles the highlight. The present row stays if OkTakesRow
// accepts it; otherwise the first accepted row is taken, so with row 1 highlighted and rows 3 and
// 4 accepted it goes to 3. With no accepted row it becomes 0, the state FirstRowOnArrowKey looks
// for.
void KeyedPickList::ShowPage() {
  if (!ready_) return;
  ShowPageInList(*list_, page_, spec_.item_key, 1, spec_.last_shown_column);
  const int highlighted = list_->SelectedItem();
  if (highlighted >= 1 && highlighted <= page_.Rows() && OkTakesRow(highlighted)) return;
  int taken = 0;
  for (int row = 1; row <= page_.Rows() && taken == 0; ++row)
    if (OkTakesRow(row)) taken = row;
  list_->SetSelectedItem(taken);
}

void KeyedPickList::ClearDefaultButtons() {
  for (forms::CommandButton* b : {ok_, cancel_, previous_, up_, down_, next_}) b->SetDefault(false);
}

void KeyedPickList::EnablePaging(bool on) {
  for (forms::CommandButton* b : {previous_, up_, down_, next_}) b->SetEnabled(on);
}

void KeyedPickList::ShowPagingFrom(const PageFill& fill) {
  next_->SetEnabled(fill.more_after);
  down_->SetEnabled(fill.more_after);
  previous_->SetEnabled(fill.more_before);
  up_->SetEnabled(fill.more_before);
}

// Runs one read and returns false when it failed. A call made while another fill is running
// returns true without reading. A caller that re-keys sets program_change_ beforehand; it is
// cleared at the end, so it holds for one fill.
bool KeyedPickList::Fill(Direction direction, const PageKey& start, int count) {
  if (fill_busy_) return true;
  fill_busy_ = true;
  core::ShowHourglass(*this);
  EnablePaging(false);
  // Taken before Fetch changes page_, so that AfterFill can compare with the list as it was.
  const ListBefore before{list_->SelectedItem(), list_->ItemCount(), page_.Rows()};
  const bool read = app::TellingFailedReads(
      *this,
      [&] {
        const PageFill fill = Fetch(direction, start, count, RowsPerPage());
        // Comes before AfterFill, so that a derived window can override the paging state there.
        ShowPagingFrom(fill);
        ClearDefaultButtons();
        AfterFill(direction, fill, before);
      },
      [this] {
        // Rows read before the failure would look like the records' end.
        ResetPage();
        ShowPage();
        EnablePaging(false);
        ClearDefaultButtons();
        cancel_->SetDefault(true);
      });
  program_change_ = false;
  core::ShowDefaultPointer(*this);
  fill_busy_ = false;
  return read;
}

void KeyedPickList::TellingFailedReads(const std::function<void()>& handler) {
  app::TellingFailedReads(*this, handler, [this] {
    program_change_ = false;
    // A re-key the handler set off would fail again and be told twice.
    rekey_timer_->SetEnabled(false);
  });
}

// Rebuilds the page from a key. True means that the forward read found nothing and one row before
// the key was asked for instead: with numbers 100 to 500 on file, 900 takes that path. The first
// Fill clears program_change_, so the backward one runs without it and may rewrite the box.
bool KeyedPickList::RekeyFrom(const PageKey& start) {
  ResetPage();
  program_change_ = true;
  if (!Fill(Direction::Forward, start, RowsPerPage())) return false;
  if (!page_.Empty()) return false;
  EnablePaging(false);
  Fill(Direction::Backward, start, 1);
  return true;
}

void KeyedPickList::FillFromEdge(bool forward, int count) {
  if (page_.Empty()) return;
  if (forward) Fill(Direction::Forward, KeyOfRow(page_.Rows()), count);
  else Fill(Direction::Backward, KeyOfRow(1), count);
}

void KeyedPickList::MoveFromEdge(bool forward, int count) {
  FillFromEdge(forward, count);
  ShowPage();
}

void KeyedPickList::RestartRekeyTimer() {
  rekey_timer_->SetEnabled(false);
  rekey_timer_->SetInterval(spec_.rekey_milliseconds);
  rekey_timer_->SetEnabled(true);
}

// The flag covers scan_test because a test that rewrites the box would raise Change again. It is
// cleared before OkClicked, which may refuse to run while it is set, as the old series list's
// does.
bool KeyedPickList::TookScan(const std::function<bool()>& scan_test) {
  program_change_ = true;
  const bool scanned = scan_test();
  program_change_ = false;
  if (scanned) OkClicked();
  return scanned;
}

// Puts the flag back to its former value instead of clearing it, so a write inside a longer
// program change does not end that change.
void KeyedPickList::WriteBox(forms::TextBox& box, const std::string& text) {
  const bool kept = program_change_;
  program_change_ = true;
  box.SetText(ValueAlone(text));
  program_change_ = kept;
}

// Returns true when it took the key. Zeroing KeyCode keeps the same keystroke from also moving the
// highlight on to row 2.
bool KeyedPickList::FirstRowOnArrowKey(int& KeyCode) {
  if (KeyCode != forms::vbKeyUp && KeyCode != forms::vbKeyDown) return false;
  if (page_.Empty() || list_->ItemCount() == 0 || list_->SelectedItem() != 0) return false;
  list_->SetSelectedItem(1);
  RowClicked();
  KeyCode = 0;
  return true;
}

// ---- Layout --------------------------------------------------------------------------

void KeyedPickList::PlaceButtons(int right) {
  for (forms::CommandButton* b : {ok_, cancel_, previous_, up_, down_, next_}) b->SetLeft(right - b->Width());
}

// The least height is the bottom of the next button plus 500, as built 2520 + 375 + 500 = 3395. A
// maximised window is not resized, and when it is too narrow its buttons stay where they are.
void KeyedPickList::LayOutInMargins(int min_width, int narrow_width) {
  const bool maximised = WindowState() == forms::vbMaximized;
  const int min_height = next_->Top() + next_->Height() + 500;
  int list_height = std::max(Height() - list_->Top() - 500, 0);
  int list_width = Width() - list_->Left() - 1600;
  if (list_width <= 0) list_width = 30;
  if (Height() <= min_height) {
    list_height = min_height - list_->Top() - 500;
    if (!maximised) SetHeight(min_height);
  }
  if (Width() <= min_width) {
    list_width = narrow_width;
    if (!maximised) SetWidth(min_width);
  }
  list_->Move(list_->Left(), list_->Top(), list_width, list_height);
  if (!(maximised && Width() <= min_width)) PlaceButtons(Width() - 300);
}

// Buttons go first, since the list's width is measured from OK's left edge: an inner width of 8400
// puts OK at 8300 - 1335 = 6965, and a list starting at 120 becomes 6745 wide.
void KeyedPickList::FitToWindowSize() {
  const int inner_width = forms::Screen::TwipsFromPixelsX(width());
  const int inner_height = forms::Screen::TwipsFromPixelsY(height());
  PlaceButtons(inner_width - 100);
  list_->Move(list_->Left(), list_->Top(), std::max(ok_->Left() - 100 - list_->Left(), 30),
              std::max(inner_height - 100 - list_->Top(), 0));
}

// The new layout may refill the list and so read other records through the file's buffer, hence
// the save and restore around it. ready_ is off during the fit, so the layout is done once, by the
// explicit Form_Resize call.
void KeyedPickList::NormaliseKeeping(RecordFile file) {
  core::SaveRecordBuffer(file);
  if (WindowState() == forms::vbMaximized) {
    ready_ = false;
    app::FitMaximisedIntoMain(*this);
    ready_ = true;
    Form_Resize();
  }
  core::RestoreRecordBuffer(file);
}

// A failing step is cut short here with a message, so state that must be reset either way belongs
// after the Guarded call, as with laying_out_ in SpaceList.
void KeyedPickList::Guarded(const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& error) {
    program_change_ = false;
    core::ShowDefaultPointer(*this);
    forms::MsgBox(app::ErrorInfo(error).description, forms::vbInformation, forms::AppTitle());
  }
}

}  // namespace brev::lookups
