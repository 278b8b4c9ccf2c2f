#include "lookups/box_number_list.h"

#include <algorithm>

#include "app/child_forms.h"
#include "app/detail_opener.h"
#include "app/focus_hooks.h"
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
#include "forms/keys.h"
#include "forms/ui_services.h"
#include "lookups/box_number_pages.h"
#include "lookups/record_files.h"

namespace brev::lookups {

namespace {

constexpr int kLoadWidth = 8505, kLoadHeight = 4305;
constexpr int kRekeyMilliseconds = 700;
constexpr int16_t kGrid = 6;
constexpr char kFormName[] = "BoxNumberList";

std::string BoxCaption(int entry) { return ConfiguredCaption(core::BoxCaptions, entry); }

}  // namespace

BoxNumberList::BoxNumberList() : PickListForm(kFormName) {
  SetTag(kFormName);
  SetCaption("Select / Enter Box Number");
  SetMdiChild(true);
  SetKeyPreview(true);
  Move(0, 0, kLoadWidth, kLoadHeight);
  Label1 = Add<forms::Label>("Label1");
  Label1->SetText("Box number");
  Label1->Move(120, 150, 2700, 255);
  boxno = Add<forms::TextBox>("boxno");
  boxno->SetMaxLength(20);
  boxno->Move(120, 420, 2700, 315);
  lsvTable = Add<forms::ListView>("lsvTable");
  lsvTable->SetFullRowSelect(true);
  lsvTable->Move(120, 840, 6600, 2900);
  const ButtonColumn buttons = AddButtonColumn("OK", "cancel", "Prv", "&PrvPage", "Nxt", "&NxtPage");
  OK = buttons.ok;
  cancel = buttons.cancel;
  Prv = buttons.previous;
  up = buttons.up;
  down = buttons.down;
  Nxt = buttons.next;
  Timer1 = Add<forms::Timer>("Timer1");
  Timer1->SetEnabled(false);

  boxno->Change.Connect([this] { boxno_Change(); });
  const auto form_name = [](int button, int shift, int, int) { ShowFormNameOnCtrlRightClick(button, shift, kFormName); };
  boxno->MouseDown.Connect(form_name);
  OK->MouseDown.Connect(form_name);
  lsvTable->Click.Connect([this] { BoxListSelectRow(); });
  lsvTable->DblClick.Connect([this] {
    BoxListSelectRow();
    OK_Click();
  });
  // The window previews every key of the list view; the list view's own key
  // event is left alone, so that one key moves the page once.
  OK->Click.Connect([this] { OK_Click(); });
  cancel->Click.Connect([this] { cancel_Click(); });
  const auto move = [this](void (BoxNumberList::*step)()) {
    return [this, step] {
      (this->*step)();
      Table1_Fresh();
    };
  };
  down->Click.Connect(move(&BoxNumberList::BoxListScrollDown));
  up->Click.Connect(move(&BoxNumberList::BoxListScrollUp));
  Nxt->Click.Connect(move(&BoxNumberList::BoxListNextPage));
  Prv->Click.Connect(move(&BoxNumberList::BoxListPrevPage));
  Timer1->Elapsed.Connect([this] { Timer1_Timer(); });
}

// ---- Lifecycle -------------------------------------------------------------------

void BoxNumberList::Form_Load() {
  app::FocusHooks().HookForm(*this);
  loaded_ = false;
  list_connection_ = core::MainConnection;
  core::db_io_set_connection(list_connection_);
  instance_ = app::NextFormInstance();
  app::CascadeChildForm(*this, instance_);
  Move(Left(), Top(), kLoadWidth, kLoadHeight);
  page_.Reset(kBoxNumberLastColumn);
  const int width = lsvTable->Width();
  lsvTable->ClearColumns();
  lsvTable->InsertColumn(1, "BoxNo", BoxCaption(0), width * 15 / 85);
  lsvTable->InsertColumn(2, "Descr", BoxCaption(2) + " & " + BoxCaption(16), width * 72 / 85);
  core::LoadGridLayout(*lsvTable, kGrid);
  core::SizeControlToCaption(BoxCaption(0), *Label1, *this);
  SetCaption("Select / Enter " + BoxCaption(0));
  program_change_ = true;
  Timer1->SetEnabled(false);
  std::string value;
  boxno->SetText(core::ipcReadString("DFAULT-BOX-NO", value) ? value : "");
  loaded_ = true;
}

void BoxNumberList::Form_Activate() {
  core::db_io_set_connection(list_connection_);
  if (!boxno->Enabled()) boxno->SetEnabled(true);
}

void BoxNumberList::Form_Unload(int& /*Cancel*/) {
  app::FocusHooks().UnHookForm(*this);
  core::SaveGridLayout(*lsvTable, kGrid);
}

void BoxNumberList::Form_MouseDown(int Button, int Shift, int /*X*/, int /*Y*/) {
  ShowFormNameOnCtrlRightClick(Button, Shift, kFormName);
}

// ---- Fills -------------------------------------------------------------------------

int BoxNumberList::RowsPerPage() { return core::GFRowsPerPage(*lsvTable); }

void BoxNumberList::ClearDefaultButtons() {
  for (forms::CommandButton* b : {Prv, Nxt, down, up, cancel}) b->SetDefault(false);
}

void BoxNumberList::CopyRowToBox(int row) {
  if (row < 1 || row > page_.Rows()) return;
  const bool kept = program_change_;
  program_change_ = true;
  boxno->SetText(page_.Cell(row, 1));
  program_change_ = kept;
}

void BoxNumberList::BoxListEnablePaging(bool on) {
  for (forms::CommandButton* b : {Nxt, Prv, up, down}) b->SetEnabled(on);
}

void BoxNumberList::BoxListFillForward(const std::string& start, int count) {
  if (busy_) return;
  busy_ = true;
  core::ShowHourglass(*this);
  BoxListEnablePaging(false);
  const PageFill fill = FillBoxesForward(page_, start, count, RowsPerPage(), program_change_);
  ClearDefaultButtons();
  OK->SetDefault(true);
  lsvTable->Refresh();
  // A move from a page already shown puts its first row into the box.
  if (lsvTable->ItemCount() > 0 && !page_.Empty() && !program_change_) {
    program_change_ = true;
    boxno->SetText(page_.Cell(1, 1));
  }
  Nxt->SetEnabled(fill.more_after);
  down->SetEnabled(fill.more_after);
  Prv->SetEnabled(fill.more_before);
  up->SetEnabled(fill.more_before);
  program_change_ = false;
  core::ShowDefaultPointer(*this);
  busy_ = false;
}

void BoxNumberList::BoxListFillBackward(const std::string& start, int count) {
  if (busy_) return;
  busy_ = true;
  core::ShowHourglass(*this);
  BoxListEnablePaging(false);
  const int rows = RowsPerPage();
  const int rows_before = page_.Rows();
  const PageFill fill = FillBoxesBackward(page_, start, count, rows);
  const int dropped = rows_before + fill.added - page_.Rows();
  ClearDefaultButtons();
  OK->SetDefault(true);
  lsvTable->Refresh();
  const int selected = lsvTable->SelectedItem();
  if (lsvTable->ItemCount() > 0 && !page_.Empty() && selected > 1)
    lsvTable->SetSelectedItem(selected + dropped > rows ? 1 : selected + dropped);
  if (lsvTable->ItemCount() > 0 && !page_.Empty() && lsvTable->SelectedItem() == 1) {
    program_change_ = true;
    boxno->SetText(page_.Cell(1, 1));
  }
  Prv->SetEnabled(fill.more_before);
  up->SetEnabled(fill.more_before);
  Nxt->SetEnabled(fill.more_after);
  down->SetEnabled(fill.more_after);
  program_change_ = false;
  core::ShowDefaultPointer(*this);
  busy_ = false;
}

void BoxNumberList::Table1_Fresh() { ShowPageInList(*lsvTable, page_, "BoxNo", 1, kBoxNumberLastColumn); }

// ---- Moves and keys ----------------------------------------------------------------

void BoxNumberList::BoxListScrollDown() {
  if (!page_.Empty()) BoxListFillForward(page_.Cell(page_.Rows(), 1), 1);
}
void BoxNumberList::BoxListScrollUp() {
  if (!page_.Empty()) BoxListFillBackward(page_.Cell(1, 1), 1);
}
void BoxNumberList::BoxListNextPage() {
  if (!page_.Empty()) BoxListFillForward(page_.Cell(page_.Rows(), 1), RowsPerPage());
}
void BoxNumberList::BoxListPrevPage() {
  if (!page_.Empty()) BoxListFillBackward(page_.Cell(1, 1), RowsPerPage());
}

void BoxNumberList::Form_KeyDown(int& KeyCode, int /*Shift*/) { BoxListKeyDown(KeyCode); }

// The key is left to the list view, whose own arrow handling still moves
// its selection.
void BoxNumberList::BoxListKeyDown(int KeyCode) {
  switch (KeyCode) {
    case forms::vbKeyPageUp:
      if (Prv->Enabled()) {
        BoxListPrevPage();
        Table1_Fresh();
      }
      break;
    case forms::vbKeyPageDown:
      if (Nxt->Enabled()) {
        BoxListNextPage();
        Table1_Fresh();
      }
      break;
    case forms::vbKeyUp: {
      if (lsvTable->ItemCount() == 0) break;
      const int selected = lsvTable->SelectedItem();
      if (up->Enabled() && selected == 1) {
        BoxListScrollUp();
        Table1_Fresh();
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
        BoxListScrollDown();
        Table1_Fresh();
        lsvTable->SetSelectedItem(page_.Rows());
      } else if (selected >= 1 && selected < page_.Rows()) {
        CopyRowToBox(selected + 1);
      }
      break;
    }
    default:
      break;
  }
}

void BoxNumberList::BoxListSelectRow() {
  if (lsvTable->ItemCount() > 0 && lsvTable->SelectedItem() > 0) CopyRowToBox(lsvTable->SelectedItem());
}

// ---- Typing and re-keying -----------------------------------------------------------

void BoxNumberList::boxno_Change() {
  if (program_change_) return;
  program_change_ = true;  // a scanned barcode rewrites the box
  const bool scanned = core::ValidateBoxBarcode(*boxno);
  program_change_ = false;
  if (scanned) {
    OK_Click();
    return;
  }
  Timer1->SetEnabled(false);
  Timer1->SetInterval(kRekeyMilliseconds);
  Timer1->SetEnabled(true);
}

void BoxNumberList::Timer1_Timer() {
  BoxListRekey();
  Table1_Fresh();
}

void BoxNumberList::RekeyFrom(const std::string& start) {
  page_.Reset(kBoxNumberLastColumn);
  program_change_ = true;
  BoxListEnablePaging(false);
  BoxListFillForward(start, RowsPerPage());
  if (page_.Empty()) {
    BoxListEnablePaging(false);
    BoxListFillBackward(start, 1);
  }
}

void BoxNumberList::BoxListRekey() {
  Timer1->SetEnabled(false);
  RekeyFrom(boxno->Text());
}

// ---- Layout --------------------------------------------------------------------------

void BoxNumberList::Form_Resize() {
  if (laying_out_ || FitMaximisedIntoMainSoon(*this)) return;
  laying_out_ = true;
  BoxListLayout();
  if (loaded_) Table1_Fresh();
  laying_out_ = false;
}

void BoxNumberList::BoxListLayout() {
  if (!loaded_ || WindowState() == forms::vbMinimized) return;
  const bool maximised = WindowState() == forms::vbMaximized;
  const int min_height = Nxt->Top() + Nxt->Height() + 500;
  const int min_width = Label1->Width() + Label1->Left() + cancel->Width() + 3020;
  int list_height = std::max(Height() - lsvTable->Top() - 500, 0);
  int list_width = Width() - lsvTable->Left() - 1600;
  if (list_width <= 0) list_width = 30;
  if (Height() <= min_height) {
    list_height = min_height - lsvTable->Top() - 500;
    if (!maximised) SetHeight(min_height);
  }
  if (Width() <= min_width) {
    list_width = min_width - 2 * lsvTable->Left() - cancel->Width() - 450;
    if (!maximised) SetWidth(min_width);
  }
  lsvTable->Move(lsvTable->Left(), lsvTable->Top(), list_width, list_height);
  if (!(maximised && Width() <= min_width))
    for (forms::CommandButton* b : {OK, cancel, Prv, up, down, Nxt}) b->SetLeft(Width() - 300 - b->Width());
  RekeyFrom(boxno->Text());
  core::FitLastColumn(*lsvTable);
}

// ---- OK, Cancel ---------------------------------------------------------------------------

void BoxNumberList::OK_Click() {
  core::ShowHourglass(*this);
  if (core::IsBlank(boxno->Text())) {
    core::ShowDefaultPointer(*this);
    core::ShowMessage("No box was selected", forms::vbOKOnly, "");
    return;
  }
  try {
    if (FindVisibleBox(boxno->Text())) {
      app::NextFormConnection = core::MainConnection;
      if (!app::isWindowOpen("Box")) {
        // The re-layout of a maximised list re-keys the page through the BOX
        // buffer: keep the box read.
        core::SaveRecordBuffer(kBox);
        if (WindowState() == forms::vbMaximized) {
          loaded_ = false;
          FitMaximisedIntoMain(*this);
          loaded_ = true;
          Form_Resize();
        }
        core::RestoreRecordBuffer(kBox);
        app::OpenDetailWindow("Box", "BOXVIEW", core::MainConnection);
      }
    } else {
      core::ShowDefaultPointer(*this);
      core::ShowMessage("Box record was not found.", forms::vbOKOnly, "");
    }
  } catch (const std::exception& error) {
    core::ShowDefaultPointer(*this);
    core::ReportRunTimeError("BXK0", "OK", app::ErrorInfo(error));
  }
  core::ShowDefaultPointer(*this);
}

void BoxNumberList::cancel_Click() {
  loaded_ = false;
  Unload();
}

}  // namespace brev::lookups
