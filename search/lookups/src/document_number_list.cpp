#include "lookups/document_number_list.h"

#include <algorithm>

#include "app/child_forms.h"
#include "app/detail_opener.h"
#include "app/focus_hooks.h"
#include "app/launcher_link.h"
#include "app/program_state.h"
#include "core/barcodes.h"
#include "core/configuration.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/form_helpers.h"
#include "core/grid_layouts.h"
#include "core/number_entry.h"
#include "core/pick_values.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/session_databases.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "forms/keys.h"
#include "forms/screen.h"
#include "forms/ui_services.h"
#include "lookups/document_number_pages.h"
#include "lookups/pick_list_window.h"
#include "lookups/record_files.h"

namespace brev::lookups {

namespace {

constexpr int kLoadWidth = 8505, kLoadHeight = 4350, kMinHeight = 3000;
constexpr int kRekeyMilliseconds = 700;
constexpr int16_t kGrid = 2;

std::string DocumentCaption(int entry, const char* fallback) {
  const auto& captions = core::DocumentCaptions;
  const size_t at = static_cast<size_t>(entry);
  return at < captions.size() && !core::IsBlank(captions[at]) ? captions[at] : fallback;
}

}  // namespace

DocNumberList::DocNumberList() : DocNumberList(false) {}

DocNumberList::DocNumberList(bool pick_only) : PickListForm("DocNumberList"), PickOnly(pick_only) {
  SetTag("DocNumberList");
  SetCaption("Search document by registration number");
  SetMdiChild(!pick_only);
  SetKeyPreview(true);
  forms::Form::Move(0, 0, 8505, 3855);
  Label1 = Add<forms::Label>("Label1");
  Label1->Move(120, 150, 1300, 255);
  regno = Add<forms::TextBox>("regno");
  regno->Move(1500, 120, 1800, 315);
  lsvTable = Add<forms::ListView>("lsvTable");
  lsvTable->SetFullRowSelect(true);
  lsvTable->Move(120, 560, 6700, 3000);
  const ButtonColumn buttons = AddButtonColumn("ok", "cancel", "prv", "&PrevPage", "Nxt", "&NextPage");
  ok = buttons.ok;
  cancel = buttons.cancel;
  prv = buttons.previous;
  up = buttons.up;
  down = buttons.down;
  Nxt = buttons.next;
  Timer1 = Add<forms::Timer>("Timer1");
  Timer1->SetEnabled(false);
  Timer1->SetInterval(kRekeyMilliseconds);

  regno->Change.Connect([this] { regno_Change(); });
  regno->LostFocus.Connect([this] { DocListCompleteNumber(); });
  lsvTable->Click.Connect([this] { lsvTable_Click(); });
  lsvTable->DblClick.Connect([this] { ok_Click(); });
  // The key preview sees the list view's keys first; one key moves the page once.
  ok->Click.Connect([this] { ok_Click(); });
  cancel->Click.Connect([this] { cancel_Click(); });
  Nxt->Click.Connect([this] { MovePage(true, RowsPerPage()); });
  prv->Click.Connect([this] { MovePage(false, RowsPerPage()); });
  down->Click.Connect([this] { MovePage(true, 1); });
  up->Click.Connect([this] { MovePage(false, 1); });
  Timer1->Elapsed.Connect([this] { Timer1_Timer(); });
}

// ---- Lifecycle -------------------------------------------------------------------

void DocNumberList::Form_Load() {
  app::FocusHooks().HookForm(*this);
  // No modal opener acts on a pick made before this showing.
  core::PickMade = 0;
  core::DialogOkFlag = 0;
  list_connection_ = app::NextFormConnection;
  core::db_io_set_connection(list_connection_);
  redisplay_enabled_ = false;
  instance_ = app::NextFormInstance();
  app::CascadeChildForm(*this, instance_);
  forms::Form::Move(Left(), Top(), kLoadWidth, kLoadHeight);
  page_.Reset(kDocumentNumberLastColumn);
  SetCaption("Search document by " + DocumentCaption(1, "Reg No"));
  core::SizeControlToCaption(DocumentCaption(1, "Reg No"), *Label1, *this);
  suppress_text_events_ = true;
  regno->SetText(" ");
  Timer1->SetEnabled(false);
  DocListEnablePaging(false);
  std::string value;
  if (core::ipcReadString("DFAULT-REGNO", value)) regno->SetText(core::PadToLength(value, 10));
  const int width = lsvTable->Width();
  lsvTable->ClearColumns();
  lsvTable->AddColumn(DocumentCaption(1, "Reg No"), width * 10 / 86);
  lsvTable->AddColumn(DocumentCaption(17, "Dated"), width * 9 / 86);
  lsvTable->AddColumn("I", width * 4 / 86);
  lsvTable->AddColumn(DocumentCaption(5, "Author"), width * 29 / 86);
  lsvTable->AddColumn(DocumentCaption(7, "Abstract  "), width * 29 / 86);
  lsvTable->AddColumn("On File", width * 6 / 86);
  core::LoadGridLayout(*lsvTable, kGrid);
  redisplay_enabled_ = true;
}

void DocNumberList::Form_Activate() {
  core::SearchKind = 2;
  BindListDatabase(list_connection_, "Ldk0");
  core::FitLastColumn(*lsvTable);
}

void DocNumberList::Form_Unload(int& /*Cancel*/) {
  app::FocusHooks().UnHookForm(*this);
  core::SaveGridLayout(*lsvTable, kGrid);
}

void DocNumberList::Form_MouseDown(int Button, int Shift, int /*X*/, int /*Y*/) {
  ShowFormNameOnCtrlRightClick(Button, Shift, "DocNumberList");
}

void DocNumberList::Form_Resize() {
  if (laying_out_ || FitMaximisedIntoMainSoon(*this)) return;
  laying_out_ = true;
  DocListLayout();
  DocListShowPage();
  core::FitLastColumn(*lsvTable);
  ok->SetDefault(ok->Enabled());
  if (ok->Enabled()) cancel->SetCancel(true);
  else cancel->SetDefault(true);
  laying_out_ = false;
}

// ---- Fills -------------------------------------------------------------------------

int DocNumberList::RowsPerPage() { return core::GFRowsPerPage(*lsvTable); }

void DocNumberList::ClearDefaultButtons() {
  for (forms::CommandButton* b : {ok, cancel, prv, up, down, Nxt}) b->SetDefault(false);
}

void DocNumberList::WriteBox(const std::string& number) {
  suppress_text_events_ = true;
  regno->SetText(number);
}

void DocNumberList::DocListFillForward(const std::string& start, int count) {
  if (fill_busy_) return;
  fill_busy_ = true;
  core::ShowHourglass(*this);
  DocListEnablePaging(false);
  const int rows = RowsPerPage();
  const bool list_was_empty = lsvTable->ItemCount() == 0;
  const PageFill fill = FillDocumentsForward(page_, start, count, rows, suppress_text_events_);
  ClearDefaultButtons();
  if (list_was_empty || page_.Empty()) {
    cancel->SetDefault(true);
  } else {
    if (!suppress_text_events_) WriteBox(page_.Cell(1, 1));
    ok->SetDefault(true);
  }
  Nxt->SetEnabled(fill.more_after);
  down->SetEnabled(fill.more_after);
  prv->SetEnabled(fill.more_before);
  up->SetEnabled(fill.more_before);
  suppress_text_events_ = false;
  core::ShowDefaultPointer(*this);
  fill_busy_ = false;
}

void DocNumberList::DocListFillBackward(const std::string& start, int count) {
  if (fill_busy_) return;
  fill_busy_ = true;
  core::ShowHourglass(*this);
  DocListEnablePaging(false);
  const PageFill fill = FillDocumentsBackward(page_, start, count, RowsPerPage());
  ClearDefaultButtons();
  if (page_.Empty()) {
    cancel->SetDefault(true);
  } else {
    WriteBox(page_.Cell(1, 1));
    ok->SetDefault(true);
  }
  prv->SetEnabled(fill.more_before);
  up->SetEnabled(fill.more_before);
  Nxt->SetEnabled(fill.more_after);
  down->SetEnabled(fill.more_after);
  suppress_text_events_ = false;
  core::ShowDefaultPointer(*this);
  fill_busy_ = false;
}

void DocNumberList::DocListShowPage() {
  if (redisplay_enabled_) ShowPageInList(*lsvTable, page_, "RegNo", 1, 6);
}

void DocNumberList::DocListEnablePaging(bool on) {
  for (forms::CommandButton* b : {Nxt, up, down, prv}) b->SetEnabled(on);
}

void DocNumberList::MovePage(bool forward, int count) {
  if (page_.Empty()) return;
  if (forward) DocListFillForward(page_.Cell(page_.Rows(), 1), count);
  else DocListFillBackward(page_.Cell(1, 1), count);
  DocListShowPage();
}

void DocNumberList::DocListLayout() {
  if (!redisplay_enabled_ || WindowState() == forms::vbMinimized) return;
  if (WindowState() != forms::vbMaximized) {
    if (Width() < kLoadWidth) SetWidth(kLoadWidth);
    if (Height() < kMinHeight) SetHeight(kMinHeight);
  }
  // The window's own size: its client area follows only after this event.
  const int inner_width = forms::Screen::TwipsFromPixelsX(width());
  const int inner_height = forms::Screen::TwipsFromPixelsY(height());
  for (forms::CommandButton* b : {ok, cancel, prv, up, down, Nxt}) b->SetLeft(inner_width - 100 - b->Width());
  lsvTable->Move(lsvTable->Left(), lsvTable->Top(), std::max(ok->Left() - 100 - lsvTable->Left(), 30),
                 std::max(inner_height - 100 - lsvTable->Top(), 0));
  page_.Reset(kDocumentNumberLastColumn);
  suppress_text_events_ = true;
  const std::string start = regno->Text();
  DocListFillForward(start, RowsPerPage());
  if (page_.Empty()) {
    DocListEnablePaging(false);
    DocListFillBackward(start, 1);
  }
}

// ---- Typing, keys ------------------------------------------------------------------------

void DocNumberList::regno_Change() {
  if (suppress_text_events_) {
    Timer1->SetEnabled(false);
    return;
  }
  suppress_text_events_ = true;  // a scanned barcode rewrites the box
  const bool scanned = core::ValidateDocumentBarcode(*regno);
  suppress_text_events_ = false;
  if (scanned) {
    ok_Click();
    return;
  }
  Timer1->SetEnabled(false);
  Timer1->SetInterval(kRekeyMilliseconds);
  Timer1->SetEnabled(true);
}

void DocNumberList::Timer1_Timer() {
  Timer1->SetEnabled(false);
  DocListRekey();
  DocListShowPage();
}

void DocNumberList::DocListRekey() {
  Timer1->SetEnabled(false);
  suppress_text_events_ = true;
  page_.Reset(kDocumentNumberLastColumn);
  const std::string start = core::TrimRight(regno->Text());
  DocListFillForward(start, RowsPerPage());
  if (page_.Empty()) {
    DocListEnablePaging(false);
    DocListFillBackward(start, 1);
  }
}

void DocNumberList::lsvTable_Click() {
  const int item = lsvTable->SelectedItem();
  if (item < 1 || item > page_.Rows()) return;
  WriteBox(page_.Cell(item, 1));
  suppress_text_events_ = false;
}

void DocNumberList::Form_KeyDown(int& KeyCode, int Shift) { DocListKeyDown(KeyCode, Shift); }

void DocNumberList::DocListKeyDown(int& KeyCode, int /*Shift*/) {
  const int selected = lsvTable->SelectedItem();
  const auto box_from_row = [&](int row) {
    WriteBox(page_.Cell(row, 1));
    suppress_text_events_ = false;
  };
  switch (KeyCode) {
    case forms::vbKeyPageUp:
    case forms::vbKeyPageDown: {
      const bool next = KeyCode == forms::vbKeyPageDown;
      if ((next ? Nxt : prv)->Enabled()) MovePage(next, RowsPerPage());
      DocListShowPage();
      KeyCode = 0;
      break;
    }
    case forms::vbKeyUp:
      if (lsvTable->ItemCount() == 0) break;
      if (selected == 1 && up->Enabled()) {
        MovePage(false, 1);
        if (lsvTable->SelectedItem() == 1) {
          DocListShowPage();
          lsvTable->SetSelectedItem(1);
          KeyCode = 0;
        }
      } else if (selected >= 2) {
        box_from_row(selected - 1);
      }
      break;
    case forms::vbKeyDown:
      if (lsvTable->ItemCount() == 0) break;
      if (selected == page_.Rows() && down->Enabled()) {
        MovePage(true, 1);
        if (lsvTable->SelectedItem() == page_.Rows()) {
          DocListShowPage();
          lsvTable->SetSelectedItem(page_.Rows());
          KeyCode = 0;
        }
      } else if (selected >= 1 && selected < page_.Rows()) {
        box_from_row(selected + 1);
      }
      break;
    default:
      break;
  }
}

void DocNumberList::DocListCompleteNumber() {
  std::string number = regno->Text();
  core::GenerateRegistrationNo(number);
  // Never completed to a blank number: documents without one are not listed.
  if (!core::IsBlank(number) && number != regno->Text() && core::DocumentIsVisible(number)) regno->SetText(number);
}

// ---- OK, hand-back, Cancel ----------------------------------------------------------------

void DocNumberList::OkFails(const std::string& message) {
  core::ShowDefaultPointer(*this);
  core::ShowMessage(message, forms::vbOKOnly, "");
  regno->SetFocus();
  ok->SetDefault(true);
}

void DocNumberList::ok_Click() {
  if (core::IsBlank(regno->Text())) {
    OkFails("Enter registration number or select from list, then choose O.K.");
    return;
  }
  DocListCompleteNumber();
  core::ShowHourglass(*this);
  // The box takes a scanned barcode and its end mark, so it holds more than
  // a number does: a longer text is no document's (never cut to one).
  const bool fits = core::TrimRight(regno->Text()).size() <= static_cast<size_t>(core::DOCS_registration.length);
  if (!fits || !FindVisibleDocument(regno->Text())) {
    OkFails("No record found with specified registration number");
    return;
  }
  // The box, the hand-back and the detail window take the document read.
  const std::string number = core::FieldText(core::DOCS_registration);
  WriteBox(number);
  suppress_text_events_ = false;
  core::PickMade = 1;
  core::DialogOkFlag = 1;
  core::PickedValue = number;
  if (PickOnly) {
    core::ShowDefaultPointer(*this);
    Unload();
    return;
  }
  if (app::isWindowOpen("Document")) {
    core::ShowDefaultPointer(*this);
    return;
  }
  try {
    if (WindowState() == forms::vbMaximized) {
      // The re-layout re-keys the page through the DOCS buffer: keep the document read.
      core::SaveRecordBuffer(kDocs);
      FitMaximisedIntoMain(*this);
      redisplay_enabled_ = true;
      Form_Resize();
      core::RestoreRecordBuffer(kDocs);
    }
    const std::string on_file = core::TrimRight(core::FieldText(core::DOCS_on_file));
    const bool attached = on_file == "Y" || on_file.empty();
    // Read after the re-layout, whose access tests read folders too.
    if (attached && !ReadParentFolder()) {
      if (on_file == "Y") {
        core::ShowDefaultPointer(*this);
        core::ShowMessage("Error #" + std::to_string(core::db_io_erc) + " while looking up parent file 'FILE'.",
                          forms::vbOKOnly, "");
        return;
      }
      core::ClearRecordBuffer(kFile);  // a blank flag without its folder opens without a parent
    }
    app::OpenDetailWindow("Document", attached ? "ADV0" : "DocFrm", list_connection_);
    DocListHandBack();
  } catch (const std::exception& error) {
    core::ReportRunTimeError("LDK0", "OK", app::ErrorInfo(error));
  }
  core::ShowDefaultPointer(*this);
}

void DocNumberList::DocListHandBack() { app::HandDocumentToLauncher(core::PadToLength(regno->Text(), 10)); }

void DocNumberList::cancel_Click() {
  redisplay_enabled_ = false;
  Unload();
}

}  // namespace brev::lookups
