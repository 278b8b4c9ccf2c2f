#include "lookups/file_number_list.h"

#include <algorithm>
#include <cstdlib>

#include "app/child_forms.h"
#include "app/detail_opener.h"
#include "app/focus_hooks.h"
#include "app/launcher_link.h"
#include "app/program_state.h"
#include "app/search_menu.h"
#include "core/barcodes.h"
#include "core/configuration.h"
#include "core/dictionary_fields.h"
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
#include "forms/ui_services.h"
#include "lookups/file_number_pages.h"
#include "lookups/pick_list_window.h"
#include "lookups/record_files.h"

namespace brev::lookups {

namespace {

constexpr int kDesignWidth = 8505, kDesignHeight = 4350;
constexpr int kRekeyMilliseconds = 700;
constexpr int16_t kGrid = 0;

std::string FileCaption(int entry) {
  return static_cast<size_t>(entry) < core::FileCaptions.size() ? core::FileCaptions[static_cast<size_t>(entry)] : "";
}

// A stored part as the part box shows it: its number without leading zeros.
std::string PartAsNumber(const std::string& part) {
  const std::string trimmed = core::Trim(part);
  if (trimmed.empty()) return "";
  return std::to_string(std::atoi(trimmed.c_str()));
}

}  // namespace

FileNumberList::FileNumberList() : PickListForm("FileNumberList") {
  SetTag("FileNumberList");
  SetCaption("Select / Enter File Folder Number");
  SetMdiChild(true);
  SetKeyPreview(true);
  Move(0, 0, kDesignWidth, kDesignHeight);
  Label1 = Add<forms::Label>("Label1");
  Label1->SetText("File Number");
  Label1->Move(120, 120, 2700, 255);
  Label2 = Add<forms::Label>("Label2");
  Label2->SetText("Part No");
  Label2->Move(3000, 120, 900, 255);
  Label3 = Add<forms::Label>("Label3");
  Label3->SetText("(blank for latest part)");
  Label3->Move(3960, 450, 2100, 255);
  file_no = Add<forms::TextBox>("file_no");
  file_no->Move(120, 400, 2700, 315);
  file_part_no = Add<forms::TextBox>("file_part_no");
  file_part_no->Move(3000, 400, 855, 315);
  lsvTable = Add<forms::ListView>("lsvTable");
  lsvTable->SetFullRowSelect(true);
  lsvTable->Move(120, 840, 6600, 3000);
  const ButtonColumn buttons = AddButtonColumn("OK", "CANCEL", "Prv", "&PrvPage", "Nxt", "&NxtPage");
  OK = buttons.ok;
  CANCEL = buttons.cancel;
  Prv = buttons.previous;
  up = buttons.up;
  down = buttons.down;
  Nxt = buttons.next;
  Timer1 = Add<forms::Timer>("Timer1");
  Timer1->SetEnabled(false);

  file_no->Change.Connect([this] { file_no_Change(); });
  file_no->LostFocus.Connect([this] { FNOLST_file_no_LostFocus(); });
  file_part_no->Change.Connect([this] { FileListPartChanged(); });
  lsvTable->Click.Connect([this] { FileListSelectRow(); });
  lsvTable->DblClick.Connect([this] { OK_Click(); });
  // The window's key preview sees every key of the list view first; the list
  // view's own key event is left alone so that one key moves the page once.
  OK->Click.Connect([this] { OK_Click(); });
  CANCEL->Click.Connect([this] { CANCEL_Click(); });
  Prv->Click.Connect([this] { RunPaging(&FileNumberList::FileListPrevPage); });
  up->Click.Connect([this] { RunPaging(&FileNumberList::FileListScrollUp); });
  down->Click.Connect([this] { RunPaging(&FileNumberList::FileListScrollDown); });
  Nxt->Click.Connect([this] { RunPaging(&FileNumberList::FileListNextPage); });
  Timer1->Elapsed.Connect([this] { Timer1_Timer(); });
}

// ---- Lifecycle -------------------------------------------------------------------

void FileNumberList::Form_Load() {
  app::FocusHooks().HookForm(*this);
  FileListInit();
  app::CascadeChildForm(*this, instance_);
}

void FileNumberList::FileListInit() {
  navigation_lock_ = false;
  redisplay_enabled_ = false;
  list_connection_ = core::MainConnection;
  core::db_io_set_connection(list_connection_);
  forward_busy_ = backward_busy_ = false;
  instance_ = app::NextFormInstance();
  Move(Left(), Top(), kDesignWidth, kDesignHeight);
  page_.Reset(kFileNumberLastColumn);
  SetCaption("Select / Enter " + FileCaption(0));
  core::SizeControlToCaption(FileCaption(0), *Label1, *this);
  core::SizeControlToCaption(FileCaption(1), *Label2, *this);
  suppress_text_events_ = true;
  fill_boxes_after_backward_ = true;
  Timer1->SetEnabled(false);
  std::string value;
  if (core::ipcReadString("DFAULT-FILE-NO", value)) file_no->SetText(core::PadToLength(value, 20));
  if (core::ipcReadString("DFAULT-PART-NO", value) && !core::IsBlank(value))
    file_part_no->SetText(PartAsNumber(core::PadToLength(value, 4)));
  const int width = lsvTable->Width();
  lsvTable->ClearColumns();
  lsvTable->AddColumn(FileCaption(0), width * 18 / 85);
  lsvTable->AddColumn(FileCaption(1), width * 7 / 85);
  lsvTable->AddColumn(FileCaption(3), width * 60 / 85 - 80);
  core::LoadGridLayout(*lsvTable, kGrid);
  redisplay_enabled_ = true;
}

void FileNumberList::Form_Activate() {
  core::SearchKind = 1;
  BindListDatabase(list_connection_, "Fnumlst1");
}

void FileNumberList::Form_Unload(int& /*Cancel*/) {
  app::FocusHooks().UnHookForm(*this);
  core::SaveGridLayout(*lsvTable, kGrid);
}

void FileNumberList::Form_MouseDown(int Button, int Shift, int /*X*/, int /*Y*/) {
  ShowFormNameOnCtrlRightClick(Button, Shift, "FNUMLIST");
}

// ---- Fills -------------------------------------------------------------------------

int FileNumberList::RowsPerPage() { return core::GFRowsPerPage(*lsvTable); }

void FileNumberList::ClearDefaultButtons() {
  for (forms::CommandButton* b : {OK, CANCEL, Prv, up, down, Nxt}) b->SetDefault(false);
}

void FileNumberList::CopyRowToBoxes(int row) {
  if (page_.Empty()) return;
  row = std::clamp(row, 1, page_.Rows());
  const bool kept = suppress_text_events_;
  suppress_text_events_ = true;
  file_no->SetText(page_.Cell(row, 1));
  file_part_no->SetText(page_.Cell(row, 2));
  suppress_text_events_ = kept;
}

void FileNumberList::FileListFillForward(const std::string& number, const std::string& part, int count) {
  if (forward_busy_) return;
  forward_busy_ = true;
  core::ShowHourglass(*this);
  FileListEnablePaging(false);
  const int rows = RowsPerPage();
  const int selected = lsvTable->SelectedItem();
  const PageFill fill = FillFileNumbersForward(page_, number, part, count, rows, suppress_text_events_);
  ClearDefaultButtons();
  if (page_.Empty()) {
    CANCEL->SetDefault(true);
  } else {
    if (!suppress_text_events_) CopyRowToBoxes(selected);
    OK->SetDefault(true);
  }
  Nxt->SetEnabled(fill.more_after);
  down->SetEnabled(fill.more_after);
  Prv->SetEnabled(fill.more_before);
  up->SetEnabled(fill.more_before);
  suppress_text_events_ = false;
  core::ShowDefaultPointer(*this);
  forward_busy_ = false;
}

void FileNumberList::FileListFillBackward(const std::string& number, const std::string& part, int count) {
  if (backward_busy_) return;
  backward_busy_ = true;
  core::ShowHourglass(*this);
  FileListEnablePaging(false);
  const PageFill fill = FillFileNumbersBackward(page_, number, part, count, RowsPerPage());
  ClearDefaultButtons();
  if (page_.Empty()) {
    CANCEL->SetDefault(true);
  } else {
    if (fill_boxes_after_backward_) CopyRowToBoxes(1);
    OK->SetDefault(true);
  }
  Prv->SetEnabled(fill.more_before);
  up->SetEnabled(fill.more_before);
  Nxt->SetEnabled(fill.more_after);
  down->SetEnabled(fill.more_after);
  suppress_text_events_ = false;
  core::ShowDefaultPointer(*this);
  backward_busy_ = false;
}

void FileNumberList::FileListShowPage() {
  if (redisplay_enabled_) ShowPageInList(*lsvTable, page_, "File", 1, 3);
}

void FileNumberList::FileListEnablePaging(bool on) {
  for (forms::CommandButton* b : {Prv, up, down, Nxt}) b->SetEnabled(on);
}

// ---- Paging ------------------------------------------------------------------------

void FileNumberList::RunPaging(void (FileNumberList::*move)()) {
  if (navigation_lock_) return;
  (this->*move)();
  FileListShowPage();
}

void FileNumberList::FileListNextPage() {
  if (page_.Empty()) return;
  FileListFillForward(page_.Cell(page_.Rows(), 1), page_.Cell(page_.Rows(), 2), RowsPerPage());
}
void FileNumberList::FileListPrevPage() {
  if (page_.Empty()) return;
  FileListFillBackward(page_.Cell(1, 1), page_.Cell(1, 2), RowsPerPage());
}
void FileNumberList::FileListScrollDown() {
  if (page_.Empty()) return;
  FileListFillForward(page_.Cell(page_.Rows(), 1), page_.Cell(page_.Rows(), 2), 1);
}
void FileNumberList::FileListScrollUp() {
  if (page_.Empty()) return;
  FileListFillBackward(page_.Cell(1, 1), page_.Cell(1, 2), 1);
}

void FileNumberList::Form_KeyDown(int& KeyCode, int Shift) { FileListKeyDown(KeyCode, Shift); }

void FileNumberList::FileListKeyDown(int& KeyCode, int Shift) {
  if ((Shift & (forms::vbCtrlMask | forms::vbAltMask)) != 0) return;
  const int items = lsvTable->ItemCount();
  int p = lsvTable->SelectedItem();
  switch (KeyCode) {
    case forms::vbKeyPageDown:
    case forms::vbKeyPageUp: {
      const bool next = KeyCode == forms::vbKeyPageDown;
      forms::CommandButton* button = next ? Nxt : Prv;
      if (button->Enabled()) {
        if (navigation_lock_) break;
        if (next) FileListNextPage();
        else FileListPrevPage();
      }
      CopyRowToBoxes(p);
      FileListShowPage();
      KeyCode = 0;
      break;
    }
    case forms::vbKeyUp:
      if (p == 1 && up->Enabled()) {
        if (navigation_lock_) break;
        FileListScrollUp();
      } else if (p > 1) {
        --p;
      }
      CopyRowToBoxes(p);
      if (items > 0 && lsvTable->SelectedItem() == 1) {
        KeyCode = 0;
        FileListShowPage();
        lsvTable->SetSelectedItem(1);
      }
      break;
    case forms::vbKeyDown:
      if (p == page_.Rows() && down->Enabled()) {
        if (navigation_lock_) break;
        FileListScrollDown();
      } else if (p < page_.Rows()) {
        ++p;
      }
      CopyRowToBoxes(p);
      if (items > 0 && lsvTable->SelectedItem() == items) {
        KeyCode = 0;
        FileListShowPage();
        lsvTable->SetSelectedItem(page_.Rows());
      }
      break;
    default:
      break;
  }
}

void FileNumberList::FileListSelectRow() { CopyRowToBoxes(lsvTable->SelectedItem()); }

// ---- Typing and re-keying -----------------------------------------------------------

void FileNumberList::RestartTimer() {
  Timer1->SetEnabled(false);
  Timer1->SetInterval(kRekeyMilliseconds);
  Timer1->SetEnabled(true);
}

void FileNumberList::file_no_Change() {
  if (suppress_text_events_) return;
  try {
    suppress_text_events_ = true;  // a scanned barcode writes both boxes
    const bool scanned = core::ValidateFileBarcode(*file_no, *file_part_no);
    suppress_text_events_ = false;
    if (scanned) {
      OK_Click();
      return;
    }
    suppress_text_events_ = true;
    file_part_no->SetText("");
    suppress_text_events_ = false;
    RestartTimer();
    timer_fill_busy_ = false;
  } catch (const std::exception& error) {
    suppress_text_events_ = false;
    forms::MsgBox(app::ErrorInfo(error).description, forms::vbInformation, forms::AppTitle());
  }
}

void FileNumberList::FileListPartChanged() {
  if (!suppress_text_events_) RestartTimer();
}

void FileNumberList::Timer1_Timer() {
  timer_fill_busy_ = true;
  FileListRekey();
  timer_fill_busy_ = false;
  FileListShowPage();
}

void FileNumberList::FileListRekey() {
  Timer1->SetEnabled(false);
  suppress_text_events_ = true;
  const std::string number = core::TrimRight(file_no->Text()), part = file_part_no->Text();
  page_.Reset(kFileNumberLastColumn);
  FileListFillForward(number, part, RowsPerPage());
  if (page_.Empty()) {
    fill_boxes_after_backward_ = false;
    FileListFillBackward(number, part, 1);
    fill_boxes_after_backward_ = true;
  }
}

void FileNumberList::FNOLST_file_no_LostFocus() {
  if (navigation_lock_) return;
  navigation_lock_ = true;
  core::TraceMsg("FNOLST_file_no_LostFocus Start");
  std::string number = file_no->Text();
  core::GenerateFileNo(number);
  if (!core::SameText(number, file_no->Text()) && core::FileExists(number)) file_no->SetText(number);
  navigation_lock_ = false;
  core::TraceMsg("FNOLST_file_no_LostFocus Exit");
}

// ---- Layout --------------------------------------------------------------------------

void FileNumberList::Form_Resize() {
  if (laying_out_) return;
  const auto* main = dynamic_cast<app::SearchMenu*>(owner_);
  if (main != nullptr && main == app::MainWindow() && FitMaximisedIntoMainSoon(*this)) return;
  laying_out_ = true;
  FileListLayout();
  FileListShowPage();
  laying_out_ = false;
}

void FileNumberList::FileListLayout() {
  if (!redisplay_enabled_ || WindowState() == forms::vbMinimized) return;
  const bool maximised = WindowState() == forms::vbMaximized;
  const int min_height = Nxt->Top() + Nxt->Height() + 500;
  const int min_width = Label3->Left() + Label3->Width() + CANCEL->Width() + 500;
  int list_height = std::max(Height() - lsvTable->Top() - 500, 0);
  int list_width = Width() - lsvTable->Left() - 1600;
  if (list_width <= 0) list_width = 30;
  if (Height() <= min_height) {
    list_height = min_height - lsvTable->Top() - 500;
    if (!maximised) SetHeight(min_height);
  }
  if (Width() <= min_width) {
    list_width = min_width - lsvTable->Left() - 500 - CANCEL->Width();
    if (!maximised) SetWidth(min_width);
  }
  lsvTable->Move(lsvTable->Left(), lsvTable->Top(), list_width, list_height);
  if (!(maximised && Width() <= min_width))
    for (forms::CommandButton* b : {OK, CANCEL, Prv, up, down, Nxt}) b->SetLeft(Width() - b->Width() - 300);
  // Re-key from the boxes, so that the page begins again at their key.
  page_.Reset(kFileNumberLastColumn);
  suppress_text_events_ = true;
  const std::string number = file_no->Text(), part = file_part_no->Text();
  FileListFillForward(number, part, RowsPerPage());
  if (page_.Empty()) {
    FileListEnablePaging(false);
    FileListFillBackward(number, part, 1);
  }
  core::FitLastColumn(*lsvTable);
}

// ---- OK, hand-back, Cancel ----------------------------------------------------------------

void FileNumberList::OK_Click() {
  while (timer_fill_busy_) forms::DoEvents();
  core::ShowHourglass(*this);
  FNOLST_file_no_LostFocus();
  const std::string number = file_no->Text();
  if (core::IsBlank(number) && core::IsBlank(file_part_no->Text())) {
    core::ShowDefaultPointer(*this);
    core::ShowMessage("No record selected", forms::vbOKOnly, "");
    return;
  }
  std::string part = file_part_no->Text();
  // The boxes take a scanned barcode and its end mark, so they hold more
  // than a key does: a longer number is no folder's (never cut to one).
  const bool fits = core::TrimRight(number).size() <= static_cast<size_t>(core::FILE_no.length);
  const bool found =
      fits && (core::IsBlank(part) ? FindLatestVisiblePart(number, part) : FindVisibleFolder(number, part));
  if (!found) {
    core::ShowDefaultPointer(*this);
    core::PickMade = 0;
    core::ShowMessage("Record not found", forms::vbOKOnly, "");
    return;
  }
  if (core::IsBlank(file_part_no->Text())) {
    suppress_text_events_ = true;
    file_part_no->SetText(PartAsNumber(part));
    suppress_text_events_ = false;
  }
  core::PickMade = 1;
  core::PickedValue = core::PadToLength(core::TrimRight(number), 20) + PartKey(core::Trim(file_part_no->Text()));
  FileListHandBack();
  try {
    if (WindowState() == forms::vbMaximized) {
      // The re-layout re-keys the page through the FILE buffer: keep the folder found.
      core::SaveRecordBuffer(kFile);
      redisplay_enabled_ = false;
      FitMaximisedIntoMain(*this);
      redisplay_enabled_ = true;
      Form_Resize();
      core::RestoreRecordBuffer(kFile);
    }
    app::OpenDetailWindow("File", "FIC0", list_connection_);
  } catch (const std::exception& error) {
    core::ReportRunTimeError("FNUMLST", "OK", app::ErrorInfo(error));
  }
  core::ShowDefaultPointer(*this);
}

void FileNumberList::FileListHandBack() {
  app::HandFileToLauncher(core::PadToLength(file_no->Text(), 20), core::PadToLength(file_part_no->Text(), 4));
}

void FileNumberList::CANCEL_Click() {
  core::PickMade = 0;
  core::PickedValue.clear();
  redisplay_enabled_ = false;
  Unload();
}

}  // namespace brev::lookups
