#include "lookups/space_number_list.h"

#include <algorithm>

#include "app/child_forms.h"
#include "app/detail_opener.h"
#include "app/focus_hooks.h"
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
#include "forms/keys.h"
#include "forms/ui_services.h"
#include "lookups/record_files.h"
#include "lookups/space_number_pages.h"

namespace brev::lookups {

namespace {

constexpr int kLoadWidth = 8505, kLoadHeight = 4350, kMinWidth = 7000, kMinHeight = 2800;
constexpr int kRekeyMilliseconds = 700;
constexpr int16_t kGrid = 17;

}  // namespace

SpaceList::SpaceList() : PickListForm("SpaceList") {
  SetTag("SpaceList");
  SetCaption("Select / Enter Space Number");
  SetMdiChild(true);
  Move(0, 0, kLoadWidth, kLoadHeight);
  Label1 = Add<forms::Label>("Label1");
  Label1->SetText("Space Number");
  Label1->Move(120, 150, 2700, 255);
  SpaceNo = Add<forms::TextBox>("SpaceNo");
  SpaceNo->Move(120, 420, 2700, 315);
  Table1 = Add<forms::ListView>("Table1");
  Table1->SetFullRowSelect(true);
  Table1->Move(120, 840, 6600, 2900);
  const ButtonColumn buttons = AddButtonColumn("OK", "CANCEL", "Prv", "&PrvPage", "Nxt", "&NxtPage");
  OK = buttons.ok;
  CANCEL = buttons.cancel;
  Prv = buttons.previous;
  up = buttons.up;
  down = buttons.down;
  Nxt = buttons.next;
  Timer1 = Add<forms::Timer>("Timer1");
  Timer1->SetEnabled(false);

  SpaceNo->Change.Connect([this] { SpaceNo_Change(); });
  Table1->Click.Connect([this] { Table1_Click(); });
  Table1->DblClick.Connect([this] { OK_Click(); });
  OK->Click.Connect([this] { OK_Click(); });
  CANCEL->Click.Connect([this] { CANCEL_Click(); });
  const auto last = [this] { return page_.Cell(page_.Rows(), 1); };
  const auto first = [this] { return page_.Cell(1, 1); };
  down->Click.Connect([this, last] { Guarded([&] { SpaceListFillForward(last(), 1); }); });
  up->Click.Connect([this, first] { Guarded([&] { SpaceListFillBackward(first(), 1); }); });
  Nxt->Click.Connect([this, last] { Guarded([&] { SpaceListFillForward(last(), RowsPerPage()); }); });
  Prv->Click.Connect([this, first] { Guarded([&] { SpaceListFillBackward(first(), RowsPerPage()); }); });
  Timer1->Elapsed.Connect([this] { Timer1_Timer(); });
}

template <class Step>
void SpaceList::Guarded(Step step) {
  try {
    step();
  } catch (const std::exception& error) {
    program_change_ = false;
    core::ShowDefaultPointer(*this);
    forms::MsgBox(app::ErrorInfo(error).description, forms::vbInformation, forms::AppTitle());
  }
}

// ---- Lifecycle -------------------------------------------------------------------

void SpaceList::Form_Load() {
  Guarded([&] {
    app::FocusHooks().HookForm(*this);
    loaded_ = false;
    list_connection_ = core::MainConnection;
    core::db_io_set_connection(list_connection_);
    instance_ = app::NextFormInstance();
    app::CascadeChildForm(*this, instance_);
    if (WindowState() == forms::vbNormal) Move(Left(), Top(), kLoadWidth, kLoadHeight);
    page_.Reset(kSpaceNumberLastColumn);
    const std::string number_caption = ConfiguredCaption(core::SpaceCaptions, 0);
    SetCaption("Select / Enter " + number_caption);
    core::SizeControlToCaption(number_caption, *Label1, *this);
    program_change_ = true;
    Timer1->SetEnabled(false);
    const int width = Table1->Width();
    Table1->ClearColumns();
    Table1->InsertColumn(1, "SpaceNo", number_caption, width * 20 / 85);
    Table1->InsertColumn(2, "BoxType", ConfiguredCaption(core::BoxCaptions, 4), width * 10 / 85);
    Table1->InsertColumn(3, "RecCenter", ConfiguredCaption(core::SpaceCaptions, 1), width * 20 / 85);
    Table1->InsertColumn(4, "Capacity", ConfiguredCaption(core::SpaceCaptions, 10), width * 10 / 85);
    Table1->InsertColumn(5, "SpaceLeft", ConfiguredCaption(core::SpaceCaptions, 12), width * 10 / 85);
    core::LoadGridLayout(*Table1, kGrid);
    std::string value;
    SpaceNo->SetText(core::ipcReadString("DFAULT-SPACENO", value) ? value : "");
    loaded_ = true;
    Table1_Fresh();
  });
}

void SpaceList::Form_Activate() { core::db_io_set_connection(list_connection_); }

void SpaceList::Form_Unload(int& /*Cancel*/) {
  app::FocusHooks().UnHookForm(*this);
  core::SaveGridLayout(*Table1, kGrid);
}

void SpaceList::Form_MouseDown(int Button, int Shift, int /*X*/, int /*Y*/) {
  ShowFormNameOnCtrlRightClick(Button, Shift, "SPC0");
}

// ---- Fills -------------------------------------------------------------------------

int SpaceList::RowsPerPage() { return core::GFRowsPerPage(*Table1); }

void SpaceList::ClearDefaultButtons() {
  for (forms::CommandButton* b : {OK, CANCEL, Prv, up, down, Nxt}) b->SetDefault(false);
}

void SpaceList::SpaceListEnablePaging(bool on) {
  for (forms::CommandButton* b : {Nxt, Prv, up, down}) b->SetEnabled(on);
}

void SpaceList::CopyRowToBox(int row) {
  if (page_.Empty()) return;
  row = std::clamp(row, 1, page_.Rows());
  const bool kept = program_change_;
  program_change_ = true;
  SpaceNo->SetText(page_.Cell(row, 1));
  program_change_ = kept;
}

void SpaceList::SpaceListFillForward(const std::string& start, int count) {
  core::ShowHourglass(*this);
  SpaceListEnablePaging(false);
  const PageFill fill = FillSpacesForward(page_, start, count, RowsPerPage(), program_change_);
  ClearDefaultButtons();
  Table1->Refresh();
  if (page_.Empty()) {
    CANCEL->SetDefault(true);
  } else {
    // The row at the place of the former last item, or the bottom row.
    if (!program_change_) CopyRowToBox(std::max(Table1->ItemCount(), 1));
    OK->SetDefault(true);
  }
  Nxt->SetEnabled(fill.more_after);
  down->SetEnabled(fill.more_after);
  Prv->SetEnabled(fill.more_before);
  up->SetEnabled(fill.more_before);
  program_change_ = false;
  core::ShowDefaultPointer(*this);
  Table1_Fresh();
}

void SpaceList::SpaceListFillBackward(const std::string& start, int count) {
  core::ShowHourglass(*this);
  SpaceListEnablePaging(false);
  const PageFill fill = FillSpacesBackward(page_, start, count, RowsPerPage());
  ClearDefaultButtons();
  Table1->Refresh();
  if (Table1->ItemCount() == 0 || page_.Empty()) {
    CANCEL->SetDefault(true);
  } else {
    // The row at the place of the former selection, or row 1.
    const int selected = Table1->SelectedItem();
    CopyRowToBox(selected > page_.Rows() ? 1 : std::max(selected, 1));
    OK->SetDefault(true);
  }
  Prv->SetEnabled(fill.more_before);
  up->SetEnabled(fill.more_before);
  Nxt->SetEnabled(fill.more_after);
  down->SetEnabled(fill.more_after);
  program_change_ = false;
  core::ShowDefaultPointer(*this);
  Table1_Fresh();
}

void SpaceList::Table1_Fresh() { ShowPageInList(*Table1, page_, "SpaceNo", 1, kSpaceNumberLastColumn); }

void SpaceList::RekeyFrom(const std::string& start) {
  page_.Reset(kSpaceNumberLastColumn);
  program_change_ = true;
  SpaceListFillForward(start, RowsPerPage());
  if (page_.Empty()) {
    SpaceListEnablePaging(false);
    SpaceListFillBackward(start, 1);
  }
}

// ---- Typing, keys, clicks -----------------------------------------------------------------

void SpaceList::SpaceNo_Change() {
  if (program_change_) return;
  program_change_ = true;  // a scanned barcode rewrites the box
  const bool scanned = core::ValidateSpaceBarcode(*SpaceNo);
  program_change_ = false;
  if (scanned) {
    OK_Click();
    return;
  }
  if (rekey_pending_) return;
  rekey_pending_ = true;
  Timer1->SetEnabled(false);
  Timer1->SetInterval(kRekeyMilliseconds);
  Timer1->SetEnabled(true);
}

void SpaceList::Timer1_Timer() {
  Timer1->SetEnabled(false);
  rekey_pending_ = false;
  Guarded([&] { RekeyFrom(core::TrimRight(SpaceNo->Text())); });
}

void SpaceList::Table1_Click() {
  if (Table1->ItemCount() > 0) CopyRowToBox(Table1->SelectedItem());
}

// Runs only while the window itself has the focus: the window does not
// preview its controls' keys.
void SpaceList::Form_KeyDown(int& KeyCode, int /*Shift*/) {
  Guarded([&] {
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
  if (!loaded_ || laying_out_ || WindowState() == forms::vbMinimized) return;
  if (FitMaximisedIntoMainSoon(*this)) return;
  laying_out_ = true;
  Guarded([&] {
    loaded_ = false;
    if (Height() < kMinHeight) SetHeight(kMinHeight);
    if (Width() < kMinWidth) SetWidth(kMinWidth);
    loaded_ = true;
    for (forms::CommandButton* b : {OK, CANCEL, Prv, up, down, Nxt}) b->SetLeft(Width() - 300 - b->Width());
    const int width = OK->Left() - 300 - Table1->Left(), height = Height() - 500 - Table1->Top();
    Table1->Move(Table1->Left(), Table1->Top(), width > 0 ? width : Table1->Width(),
                 height > 0 ? height : Table1->Height());
    RekeyFrom(SpaceNo->Text());
    core::FitLastColumn(*Table1);
  });
  laying_out_ = false;
}

// ---- OK, Cancel ---------------------------------------------------------------------------

void SpaceList::OK_Click() {
  core::ShowHourglass(*this);
  if (core::IsBlank(SpaceNo->Text())) {
    core::ShowDefaultPointer(*this);
    core::ShowMessage("No record selected", forms::vbOKOnly, "");
    return;
  }
  try {
    if (!FindSpace(SpaceNo->Text())) {
      core::ShowMessage("No record found with specified space number", forms::vbOKOnly, "");
      SpaceNo->SetFocus();
    } else if (!app::isWindowOpen("Space")) {
      // The re-layout of a maximised list re-keys the page through the SPCE
      // buffer: keep the space read.
      core::SaveRecordBuffer(kSpce);
      if (WindowState() == forms::vbMaximized) {
        loaded_ = false;
        FitMaximisedIntoMain(*this);
        loaded_ = true;
        Form_Resize();
      }
      core::RestoreRecordBuffer(kSpce);
      app::OpenDetailWindow("Space", "SpaceForm", core::MainConnection);
    }
  } catch (const std::exception& error) {
    core::ShowDefaultPointer(*this);
    core::ReportRunTimeError("SPC0", "OKCLICK", app::ErrorInfo(error));
  }
  core::ShowDefaultPointer(*this);
}

void SpaceList::CANCEL_Click() {
  core::PickMade = 0;
  core::PickedValue.clear();
  Unload();
}

}  // namespace brev::lookups
