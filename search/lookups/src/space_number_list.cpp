/*
 * Lets the user pick a storage space by number, typed, scanned or taken from the list, and opens
 * its detail window. A change in the box is first tried as a barcode, which goes straight to OK;
 * otherwise a timer re-keys the list from the text. The box and the highlight are tied together:
 * fills and clicks write a row's number into the box, and ShowPage highlights the row whose number
 * matches it. Steps that may fail run inside Guarded, which turns an exception into a message.
 */
#include "lookups/space_number_list.h"

#include <algorithm>

#include "app/child_forms.h"
#include "app/detail_opener.h"
#include "app/program_state.h"
#include "core/barcodes.h"
#include "core/configuration.h"
#include "core/form_helpers.h"
#include "core/grid_layouts.h"
#include "core/pick_values.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/session_databases.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "core/unreachable_records.h"
#include "forms/keys.h"
#include "forms/ui_services.h"
#include "lookups/pick_list_window.h"
#include "layouts/record_file.h"
#include "lookups/space_number_pages.h"

namespace brev::lookups {

namespace {

constexpr int kSpaceListLoadWidth = 8505, kSpaceListLoadHeight = 4350, kSpaceListMinWidth = 7000,
              kSpaceListMinHeight = 2800;

// No rekey_milliseconds is given here, so the default of KeyedPickListSpec applies.
const KeyedPickListSpec kSpaceListSpec{.form_name = "SpaceList",
                                       .shown_name = "SPC0",
                                       .list_name = "Table1",
                                       .list_place = {120, 840, 6600, 2900},
                                       .last_column = kSpaceNumberLastColumn,
                                       .item_key = "SpaceNo",
                                       .last_shown_column = kSpaceNumberLastColumn,
                                       .grid = 17};

}  // namespace

SpaceList::SpaceList() : KeyedPickList(kSpaceListSpec) {
  SetCaption("Select / Enter Space Number");
  Move(0, 0, kSpaceListLoadWidth, kSpaceListLoadHeight);
  Label1 = Add<forms::Label>("Label1");
  Label1->SetText("Space Number");
  Label1->Move(120, 150, 2700, 255);
  SpaceNo = Add<forms::TextBox>("SpaceNo");
  SpaceNo->Move(120, 420, 2700, 315);
  AddPickList({Table1, OK, CANCEL, Prv, up, down, Nxt, Timer1});

  SpaceNo->Change.Connect([this] { SpaceNo_Change(); });
}

// ---- Lifecycle -------------------------------------------------------------------

void SpaceList::Form_Load() {
  Guarded([&] {
    ready_ = false;
    OpenList(core::MainConnection);
    app::CascadeChildForm(*this, instance_);
    if (WindowState() == forms::vbNormal) Move(Left(), Top(), kSpaceListLoadWidth, kSpaceListLoadHeight);
    ResetPage();
    const std::string number_caption = ConfiguredCaption(core::SpaceCaptions, 0);
    SetCaption("Select / Enter " + number_caption);
    core::SizeControlToCaption(number_caption, *Label1, *this);
    program_change_ = true;
    Timer1->SetEnabled(false);
    const int width = Table1->Width();
    Table1->ClearColumns();
    // Widths are parts of 85 of the list: at 6600, 20 parts give 1552 and 10 parts 776.
    Table1->InsertColumn(1, "SpaceNo", number_caption, width * 20 / 85);
    Table1->InsertColumn(2, "BoxType", ConfiguredCaption(core::BoxCaptions, 4), width * 10 / 85);
    Table1->InsertColumn(3, "RecCenter", ConfiguredCaption(core::SpaceCaptions, 1), width * 20 / 85);
    Table1->InsertColumn(4, "Capacity", ConfiguredCaption(core::SpaceCaptions, 10), width * 10 / 85);
    Table1->InsertColumn(5, "SpaceLeft", ConfiguredCaption(core::SpaceCaptions, 12), width * 10 / 85);
    core::LoadGridLayout(*Table1, spec_.grid);
    std::string value;
    WriteBox(*SpaceNo, core::ipcReadString("DFAULT-SPACENO", value) ? value : "");
    // Reached when the steps above succeeded; after a failure it stays off, and ShowPage and
    // Form_Resize do nothing.
    ready_ = true;
    ShowPage();
  });
}

void SpaceList::Form_Activate() { core::db_io_set_connection(list_connection_); }

// ---- Fills -------------------------------------------------------------------------

void SpaceList::CopyRowToBox(int row) {
  // A row outside the page goes to the nearest one, so 0 becomes 1. The test for an empty page is
  // needed because clamp requires its upper bound not to lie below 1.
  if (!page_.Empty()) WriteBox(*SpaceNo, page_.Cell(std::clamp(row, 1, page_.Rows()), 1));
}

PageFill SpaceList::Fetch(Direction direction, const PageKey& start, int count, int rows) {
  // The space number alone is the key, so the second half of start is not used. program_change_
  // tells the forward read whether it serves a re-key, which sets it, or a paging step, which does
  // not.
  if (direction == Direction::Forward) return FillSpacesForward(page_, start.key, count, rows, program_change_);
  return FillSpacesBackward(page_, start.key, count, rows);
}

void SpaceList::AfterFill(Direction direction, const PageFill& /*fill*/, const ListBefore& /*before*/) {
  Table1->Refresh();
  if (page_.Empty() || (direction == Direction::Backward && Table1->ItemCount() == 0)) {
    CANCEL->SetDefault(true);
  } else if (direction == Direction::Forward) {
    // The row at the place of the former last item, or the bottom row.
    if (!program_change_) CopyRowToBox(std::max(Table1->ItemCount(), 1));
    OK->SetDefault(true);
  } else {
    // The row at the place of the former selection, or row 1.
    const int selected = Table1->SelectedItem();
    // Again the former highlight: 3 stays 3 if the page has that many rows, and no highlight gives
    // row 1.
    CopyRowToBox(selected > page_.Rows() ? 1 : std::max(selected, 1));
    OK->SetDefault(true);
  }
  // Must follow the writes above, because the highlight goes to the row that matches the box.
  ShowPage();
}

void SpaceList::Paging(bool forward, int count) {
  Guarded([&] { FillFromEdge(forward, count); });
}

// ---- Typing, keys, clicks -----------------------------------------------------------------

void SpaceList::SpaceNo_Change() {
  if (program_change_ || TookScan([this] { return core::ValidateSpaceBarcode(*SpaceNo); })) return;
  // Further typing does not lengthen a wait already running; the timer reads the box when it ends,
  // so it takes in the later keys too.
  if (rekey_pending_) return;
  rekey_pending_ = true;
  RestartRekeyTimer();
}

void SpaceList::RekeyTimerElapsed() {
  Timer1->SetEnabled(false);
  // Cleared before the re-key, so that typing from now on can start a new wait.
  rekey_pending_ = false;
  Guarded([&] { RekeyFrom({core::TrimRight(SpaceNo->Text()), ""}); });
}

// Accepts the row whose number the box holds. A partly typed number matches no row, so ShowPage
// then leaves the list without a highlight.
bool SpaceList::OkTakesRow(int row) const {
  return !core::IsBlank(SpaceNo->Text()) && core::SameText(SpaceNo->Text(), page_.Cell(row, 1));
}

void SpaceList::RowClicked() {
  if (Table1->ItemCount() > 0) CopyRowToBox(Table1->SelectedItem());
}

// Runs only while the window itself has the focus: the window does not
// preview its controls' keys.
void SpaceList::Form_KeyDown(int& KeyCode, int /*Shift*/) {
  // Paging goes through the buttons' Click events, so keys get the same failed-read handling as
  // clicks. Other arrow moves copy the neighbouring row, where the highlight is about to go.
  Guarded([&] {
    if (FirstRowOnArrowKey(KeyCode)) return;
    const int selected = Table1->SelectedItem();
    switch (KeyCode) {
      case forms::vbKeyPageUp:
        if (Prv->Enabled()) Prv->Click.Raise();
        break;
      case forms::vbKeyPageDown:
        if (Nxt->Enabled()) Nxt->Click.Raise();
        break;
      case forms::vbKeyUp:
        if (up->Enabled() && selected == 1) up->Click.Raise();
        else if (selected >= 2) CopyRowToBox(selected - 1);
        break;
      case forms::vbKeyDown:
        if (selected == page_.Rows() && down->Enabled()) down->Click.Raise();
        else if (selected < page_.Rows()) CopyRowToBox(selected + 1);
        break;
      default:
        break;
    }
  });
}

// ---- Layout --------------------------------------------------------------------------

void SpaceList::Form_Resize() {
  if (!ready_ || laying_out_ || WindowState() == forms::vbMinimized) return;
  if (app::FitMaximisedIntoMainSoon(*this)) return;
  laying_out_ = true;
  Guarded([&] {
    ready_ = false;
    if (Height() < kSpaceListMinHeight) SetHeight(kSpaceListMinHeight);
    if (Width() < kSpaceListMinWidth) SetWidth(kSpaceListMinWidth);
    ready_ = true;
    PlaceButtons(Width() - 300);
    // Measured after the buttons are placed: a window 8505 by 4350 puts OK at 6870, which leaves a
    // list at 120, 840 a size of 6450 by 3010. A result of zero or less keeps the old size.
    const int width = OK->Left() - 300 - Table1->Left(), height = Height() - 500 - Table1->Top();
    Table1->Move(Table1->Left(), Table1->Top(), width > 0 ? width : Table1->Width(),
                 height > 0 ? height : Table1->Height());
    // The new height changes how many rows fit, so the page is read again from the box.
    RekeyFrom({SpaceNo->Text(), ""});
    core::FitLastColumn(*Table1);
  });
  // Outside the guarded step, so that a failed layout does not block later ones.
  laying_out_ = false;
}

// ---- OK, Cancel ---------------------------------------------------------------------------

void SpaceList::OkClicked() {
  core::ShowHourglass(*this);
  if (core::IsBlank(SpaceNo->Text())) {
    core::ShowDefaultPointer(*this);
    core::ShowMessage("No record selected", forms::vbOKOnly, "");
    return;
  }
  try {
    // Searches for the text in the box, not the highlighted row, so a number that is not on the
    // page can be opened too.
    if (!FindSpace(SpaceNo->Text())) {
      core::ShowMessage("No record found with specified space number", forms::vbOKOnly, "");
      SpaceNo->SetFocus();
    } else if (!app::isWindowOpen("Space")) {
      // Leaving the maximised state re-keys this list, which reads other spaces; the record just
      // found is kept through it for the detail window.
      NormaliseKeeping(kSpce);
      app::OpenDetailWindow("Space", "SpaceForm", core::MainConnection);
    }
  } catch (const core::RecordReadError&) {
    throw;  // told as a read that failed, not as a run-time error
  } catch (const std::exception& error) {
    core::ShowDefaultPointer(*this);
    core::ReportRunTimeError("SPC0", "OKCLICK", app::ErrorInfo(error));
  }
  core::ShowDefaultPointer(*this);
}

// Zero and an empty value say that nothing was picked; both are set before the window closes.
void SpaceList::CancelClicked() {
  core::PickMade = 0;
  core::PickedValue.clear();
  Unload();
}

}  // namespace brev::lookups
