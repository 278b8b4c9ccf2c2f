/*
 * Shows box numbers in a paged pick list with an entry box above it, and opens the chosen box in
 * its detail window. Typing restarts a timer, and when that elapses the page is filled again from
 * the typed text; paging and arrow keys move the page and copy a row's number back into the box.
 * While program_change_ is set, a change to the box is not taken for typing. OK looks up the text
 * in the box, not the highlighted row.
 */
#include "lookups/box_number_list.h"

#include <algorithm>

#include "app/child_forms.h"
#include "app/detail_opener.h"
#include "app/program_state.h"
#include "core/barcodes.h"
#include "core/configuration.h"
#include "core/form_helpers.h"
#include "core/grid_layouts.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/session_databases.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "core/unreachable_records.h"
#include "forms/keys.h"
#include "forms/ui_services.h"
#include "lookups/box_number_pages.h"
#include "lookups/pick_list_window.h"
#include "layouts/record_file.h"

namespace brev::lookups {

namespace {

constexpr int kBoxListLoadWidth = 8505, kBoxListLoadHeight = 4305;
constexpr char kBoxListFormName[] = "BoxNumberList";

const KeyedPickListSpec kBoxListSpec{.form_name = kBoxListFormName,
                                     .shown_name = kBoxListFormName,
                                     .list_name = "lsvTable",
                                     .list_place = {120, 840, 6600, 2900},
                                     .last_column = kBoxNumberLastColumn,
                                     .item_key = "BoxNo",
                                     .last_shown_column = kBoxNumberLastColumn,
                                     .grid = 6,
                                     .cancel = "cancel"};

std::string BoxCaption(int entry) { return ConfiguredCaption(core::BoxCaptions, entry); }

}  // namespace

BoxNumberList::BoxNumberList() : KeyedPickList(kBoxListSpec) {
  SetCaption("Select / Enter Box Number");
  SetKeyPreview(true);
  Move(0, 0, kBoxListLoadWidth, kBoxListLoadHeight);
  Label1 = Add<forms::Label>("Label1");
  Label1->SetText("Box number");
  Label1->Move(120, 150, 2700, 255);
  boxno = Add<forms::TextBox>("boxno");
  boxno->SetMaxLength(20);
  boxno->Move(120, 420, 2700, 315);
  AddPickList({lsvTable, OK, cancel, Prv, up, down, Nxt, Timer1});

  boxno->Change.Connect([this] { boxno_Change(); });
  const auto form_name = [](int button, int shift, int, int) {
    ShowFormNameOnCtrlRightClick(button, shift, kBoxListFormName);
  };
  boxno->MouseDown.Connect(form_name);
  OK->MouseDown.Connect(form_name);
}

// ---- Lifecycle -------------------------------------------------------------------

void BoxNumberList::Form_Load() {
  // Stays false until the columns and the first box text are in place. A resize before then makes
  // BoxListLayout return at once, without rekeying a half-built list.
  ready_ = false;
  OpenList(core::MainConnection);
  app::CascadeChildForm(*this, instance_);
  Move(Left(), Top(), kBoxListLoadWidth, kBoxListLoadHeight);
  ResetPage();
  const int width = lsvTable->Width();
  lsvTable->ClearColumns();
  // The multiplication comes first because the division is in whole numbers: a width of 6600 gives
  // 6600 * 15 / 85 = 1164, where 15 / 85 alone would be 0.
  lsvTable->InsertColumn(1, "BoxNo", BoxCaption(0), width * 15 / 85);
  lsvTable->InsertColumn(2, "Descr", BoxCaption(2) + " & " + BoxCaption(16), width * 72 / 85);
  core::LoadGridLayout(*lsvTable, spec_.grid);
  core::SizeControlToCaption(BoxCaption(0), *Label1, *this);
  SetCaption("Select / Enter " + BoxCaption(0));
  // With this set, boxno_Change ignores a change to the box, and a forward fill does not put its
  // first row there, so the default number written below is not overwritten.
  program_change_ = true;
  Timer1->SetEnabled(false);
  std::string value;
  WriteBox(*boxno, core::ipcReadString("DFAULT-BOX-NO", value) ? value : "");
  ready_ = true;
}

void BoxNumberList::Form_Activate() {
  // Another window may have set a different connection while this one was inactive, so the list's
  // own is put back on each activation.
  core::db_io_set_connection(list_connection_);
  if (!boxno->Enabled()) boxno->SetEnabled(true);
}

// ---- Fills -------------------------------------------------------------------------

void BoxNumberList::CopyRowToBox(int row) {
  // Page rows count from 1, and column 1 holds the box number. A row outside the page leaves the
  // box unchanged.
  if (row >= 1 && row <= page_.Rows()) WriteBox(*boxno, page_.Cell(row, 1));
}

PageFill BoxNumberList::Fetch(Direction direction, const PageKey& start, int count, int rows) {
  // Content that cannot be read is told once for the fill, after it; a fill
  // whose boxes cannot be read is told as the list's failure instead.
  core::BoxContentTexts contents;
  const PageFill fill = direction == Direction::Forward
                            ? FillBoxesForward(page_, start.key, count, rows, program_change_, contents)
                            : FillBoxesBackward(page_, start.key, count, rows, contents);
  contents.TellFailure();
  return fill;
}

void BoxNumberList::AfterFill(Direction direction, const PageFill& fill, const ListBefore& before) {
  OK->SetDefault(true);
  lsvTable->Refresh();
  if (lsvTable->ItemCount() == 0 || page_.Empty()) return;
  if (direction == Direction::Forward) {
    // A move from a page already shown puts its first row into the box.
    if (!program_change_) WriteBox(*boxno, page_.Cell(1, 1));
    return;
  }
  // The selection follows its row as far as the rows dropped off the end.
  const int dropped = before.rows + fill.added - page_.Rows();
  const int selected = lsvTable->SelectedItem();
  // With 20 rows before, 5 added and 20 kept, dropped is 5, so a selection on row 3 moves to row
  // 8. With room for 20 rows, row 17 would become 22 and falls back to row 1.
  if (selected > 1) lsvTable->SetSelectedItem(selected + dropped > RowsPerPage() ? 1 : selected + dropped);
  // A selection on row 1, whether it stayed there or fell back to it, now stands on a different
  // record, so the box takes the new number.
  if (lsvTable->SelectedItem() == 1) WriteBox(*boxno, page_.Cell(1, 1));
}

// ---- Keys and rows -----------------------------------------------------------------

// The key is left to the list view, whose own arrow handling still moves
// its selection.
void BoxNumberList::Form_KeyDown(int& KeyCode, int /*Shift*/) {
  if (FirstRowOnArrowKey(KeyCode)) return;
  switch (KeyCode) {
    case forms::vbKeyPageUp:
      if (Prv->Enabled()) MoveFromEdge(false, RowsPerPage());
      break;
    case forms::vbKeyPageDown:
      if (Nxt->Enabled()) MoveFromEdge(true, RowsPerPage());
      break;
    case forms::vbKeyUp: {
      if (lsvTable->ItemCount() == 0) break;
      const int selected = lsvTable->SelectedItem();
      // At the top row the page moves back by one and the row moved in is selected. Elsewhere the
      // list view moves the highlight after this handler, so the box takes the row it is about to
      // reach: from row 4, Up copies row 3.
      if (up->Enabled() && selected == 1) {
        MoveFromEdge(false, 1);
        lsvTable->SetSelectedItem(1);
      } else if (selected >= 2) {
        CopyRowToBox(selected - 1);
      }
      break;
    }
    case forms::vbKeyDown: {
      if (lsvTable->ItemCount() == 0) break;
      const int selected = lsvTable->SelectedItem();
      if (down->Enabled() && selected == page_.Rows()) {
        // The bottom row, the one moved in, stays highlighted and goes into
        // the box (the move itself wrote the page's first row).
        MoveFromEdge(true, 1);
        lsvTable->SetSelectedItem(page_.Rows());
        CopyRowToBox(page_.Rows());
      } else if (selected >= 1 && selected < page_.Rows()) {
        CopyRowToBox(selected + 1);
      }
      break;
    }
    default:
      break;
  }
}

bool BoxNumberList::OkTakesRow(int row) const {
  // The row counts only when the box holds its number. A blank box matches no row, not even one
  // whose number is blank.
  return !core::IsBlank(boxno->Text()) && core::SameText(boxno->Text(), page_.Cell(row, 1));
}

void BoxNumberList::RowClicked() {
  if (lsvTable->ItemCount() > 0 && lsvTable->SelectedItem() > 0) CopyRowToBox(lsvTable->SelectedItem());
}

void BoxNumberList::RowDoubleClicked() {
  // The box must hold the clicked row's number before OkClicked runs, since that looks up the box
  // text.
  RowClicked();
  OkClicked();
}

// ---- Typing and re-keying -----------------------------------------------------------

void BoxNumberList::boxno_Change() {
  // program_change_ is tested first, so a write made while it is set never reaches the barcode
  // check. When TookScan reports a scan, the timer is not restarted.
  if (program_change_ || TookScan([this] { return core::ValidateBoxBarcode(*boxno); })) return;
  RestartRekeyTimer();
}

void BoxNumberList::RekeyTimerElapsed() {
  // Turned off first, so that one pause in typing refills the list once.
  Timer1->SetEnabled(false);
  RekeyFrom({boxno->Text(), ""});
  ShowPage();
}

// ---- Layout --------------------------------------------------------------------------

void BoxNumberList::Form_Resize() {
  // laying_out_ keeps out a resize raised by the layout itself, which would otherwise start a
  // second layout inside the first.
  if (laying_out_ || app::FitMaximisedIntoMainSoon(*this)) return;
  laying_out_ = true;
  BoxListLayout();
  ShowPage();
  laying_out_ = false;
}

void BoxNumberList::BoxListLayout() {
  if (!ready_ || WindowState() == forms::vbMinimized) return;
  const int min_width = Label1->Width() + Label1->Left() + cancel->Width() + 3020;
  // The width of cancel drops out of the second value. With Label1 at 120 and 2700 wide, min_width
  // is 5840 plus that width; with the list's left edge at 120, the second value is 5840 - 240 -
  // 450 = 5150.
  LayOutInMargins(min_width, min_width - 2 * lsvTable->Left() - cancel->Width() - 450);
  // A new height can change how many rows fit, so the page is filled again from the box text.
  RekeyFrom({boxno->Text(), ""});
  core::FitLastColumn(*lsvTable);
}

// ---- OK, Cancel ---------------------------------------------------------------------------

void BoxNumberList::OkClicked() {
  core::ShowHourglass(*this);
  if (core::IsBlank(boxno->Text())) {
    // The pointer is put back before the message, which would otherwise wait for its answer under
    // the hourglass.
    core::ShowDefaultPointer(*this);
    core::ShowMessage("No box was selected", forms::vbOKOnly, "");
    return;
  }
  try {
    if (FindVisibleBox(boxno->Text())) {
      app::NextFormConnection = core::MainConnection;
      // A Box window that is already open is not opened a second time.
      if (!app::isWindowOpen("Box")) {
        NormaliseKeeping(kBox);
        app::OpenDetailWindow("Box", "BOXVIEW", core::MainConnection);
      }
    } else {
      core::ShowDefaultPointer(*this);
      core::ShowMessage("Box record was not found.", forms::vbOKOnly, "");
    }
  } catch (const core::RecordReadError&) {
    throw;  // told as a read that failed, not as a run-time error
  } catch (const std::exception& error) {
    core::ShowDefaultPointer(*this);
    core::ReportRunTimeError("BXK0", "OK", app::ErrorInfo(error));
  }
  core::ShowDefaultPointer(*this);
}

void BoxNumberList::CancelClicked() {
  // Cleared before the unload, so that a resize raised while the window closes does not rekey the
  // list.
  ready_ = false;
  Unload();
}

}  // namespace brev::lookups
