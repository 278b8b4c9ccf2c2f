#include "lookups/old_series_list.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/child_forms.h"
#include "app/detail_opener.h"
#include "app/focus_hooks.h"
#include "app/program_state.h"
#include "core/configuration.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/form_helpers.h"
#include "core/grid_layouts.h"
#include "core/pick_values.h"
#include "core/record_layer.h"
#include "core/rights.h"
#include "core/session.h"
#include "core/session_databases.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "forms/keys.h"
#include "forms/screen.h"
#include "ipcstore/ipcstore.h"
#include "lookups/file_number_pages.h"
#include "lookups/old_series_pages.h"
#include "lookups/pick_list_window.h"
#include "lookups/record_files.h"

namespace brev::lookups {

namespace {

constexpr int kWidth = 8505, kHeight = 4350;
constexpr int16_t kGrid = 24;

std::string FileCaption(int entry) {
  return static_cast<size_t>(entry) < core::FileCaptions.size() ? core::FileCaptions[static_cast<size_t>(entry)] : "";
}

void WriteSessionValue(const char* name, const std::string& value) {
  ipc_write(name, value.data(), static_cast<short>(value.size()));
}

}  // namespace

FileOldSerList::FileOldSerList() : PickListForm("FileOldSerList") {
  SetTag("FileOldSerList");
  SetCaption("Select / Enter File Old Series No");
  SetMdiChild(true);
  SetMinButton(false);
  SetKeyPreview(true);
  Move(0, 0, kWidth, kHeight);
  Label1 = Add<forms::Label>("Label1");
  Label1->SetText("File Old Series Number");
  Label1->Move(120, 150, 2400, 255);
  file_no = Add<forms::TextBox>("file_no");
  file_no->SetMaxLength(30);
  file_no->Move(2600, 120, 3600, 315);
  Table1 = Add<forms::ListView>("Table1");
  Table1->SetFullRowSelect(true);
  Table1->Move(120, 560, 6700, 3000);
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
  Table1->Click.Connect([this] { Table1_Click(); });
  Table1->DblClick.Connect([this] { OK_Click(); });
  // The key preview sees the list view's keys first; one key moves the page once.
  OK->Click.Connect([this] { OK_Click(); });
  CANCEL->Click.Connect([this] { Unload(); });
  Nxt->Click.Connect([this] { Paging(true, RowsPerPage()); });
  Prv->Click.Connect([this] { Paging(false, RowsPerPage()); });
  down->Click.Connect([this] { Paging(true, 1); });
  up->Click.Connect([this] { Paging(false, 1); });
  Timer1->Elapsed.Connect([this] { Timer1_Timer(); });
}

// ---- Lifecycle -------------------------------------------------------------------

void FileOldSerList::Form_Load() {
  app::FocusHooks().HookForm(*this);
  redisplay_enabled_ = false;
  list_connection_ = core::MainConnection;
  core::db_io_set_connection(list_connection_);
  instance_ = app::NextFormInstance();
  app::CascadeChildForm(*this, instance_);
  Move(Left(), Top(), kWidth, kHeight);
  ResetPage();
  SetCaption("Select / Enter " + FileCaption(2));
  core::SizeControlToCaption(FileCaption(2), *Label1, *this);
  // The launcher's folder gives the box its old series number, when the user may see it.
  std::string number, part, box(30, ' ');
  if (core::ipcReadString("DFAULT-FILE-NO", number) && core::ipcReadString("DFAULT-PART-NO", part) &&
      FindVisibleFolder(core::PadToLength(number, 20), core::PadToLength(part, 4)))
    box = core::PadToLength(core::FieldText(core::FILE_old_series_no), 30);
  WriteBox(box);
  Timer1->SetEnabled(false);
  ResetPage();
  suppress_text_events_ = true;
  const int width = Table1->Width();
  Table1->ClearColumns();
  Table1->AddColumn(FileCaption(2), width * 20 / 85);
  Table1->AddColumn(FileCaption(3), width * 65 / 85);
  core::LoadGridLayout(*Table1, kGrid);
  redisplay_enabled_ = true;
  Table1_Fresh();
}

void FileOldSerList::Form_Activate() {
  core::SearchKind = 1;
  BindListDatabase(list_connection_, "FileOldSerList");
}

void FileOldSerList::Form_Unload(int& /*Cancel*/) {
  app::FocusHooks().UnHookForm(*this);
  core::SaveGridLayout(*Table1, kGrid);
}

void FileOldSerList::Form_MouseDown(int Button, int Shift, int /*X*/, int /*Y*/) {
  ShowFormNameOnCtrlRightClick(Button, Shift, "FNINTLIST");
}

void FileOldSerList::Form_Resize() {
  if (laying_out_ || !redisplay_enabled_ || WindowState() == forms::vbMinimized) return;
  if (FitMaximisedIntoMainSoon(*this)) return;
  laying_out_ = true;
  if (Width() < kWidth) SetWidth(kWidth);
  if (Height() < 2600) SetHeight(3000);
  // The window's own size: its client area follows only after this event.
  const int inner_width = forms::Screen::TwipsFromPixelsX(width());
  const int inner_height = forms::Screen::TwipsFromPixelsY(height());
  for (forms::CommandButton* b : {OK, CANCEL, Prv, up, down, Nxt}) b->SetLeft(inner_width - 100 - b->Width());
  Table1->Move(Table1->Left(), Table1->Top(), std::max(OK->Left() - 100 - Table1->Left(), 30),
               std::max(inner_height - 100 - Table1->Top(), 0));
  ResetPage();
  suppress_text_events_ = true;
  core::db_io_startClock();
  forward_page(file_no->Text(), 0, RowsPerPage());
  core::db_io_stopClock();
  if (page_.Empty()) {
    EnablePaging(false);
    backward_page(file_no->Text(), 0, 1);
  }
  core::FitLastColumn(*Table1);
  laying_out_ = false;
}

// ---- Fills -------------------------------------------------------------------------

int FileOldSerList::RowsPerPage() { return core::GFRowsPerPage(*Table1); }

// Whole rows of the list font, with some less room per row than a forward page takes.
int FileOldSerList::BackwardCapacity() {
  return static_cast<int>(std::floor(Table1->Height() / (Table1->FontSize() * 1.295 * 20))) - 1;
}

void FileOldSerList::ResetPage() { page_.Reset(kOldSeriesLastColumn); }

void FileOldSerList::ClearDefaultButtons() {
  for (forms::CommandButton* b : {OK, CANCEL, Prv, up, down, Nxt}) b->SetDefault(false);
}

void FileOldSerList::WriteBox(const std::string& text) {
  const bool kept = suppress_text_events_;
  suppress_text_events_ = true;
  file_no->SetText(text);
  suppress_text_events_ = kept;
}

int32_t FileOldSerList::RecordOfRow(int row) const { return std::atoi(page_.Cell(row, 0).c_str()); }

void FileOldSerList::Table1_Fresh() {
  if (redisplay_enabled_) ShowPageInList(*Table1, page_, "FileNo", 1, 2);
}

void FileOldSerList::EnablePaging(bool on) {
  for (forms::CommandButton* b : {Prv, up, down, Nxt}) b->SetEnabled(on);
}

void FileOldSerList::forward_page(const std::string& key, int32_t record, int count) {
  fill_in_progress_ = true;
  core::TraceMsg("forward_page Start");
  core::ShowHourglass(*this);
  const PageFill fill = FillOldSeriesForward(page_, key, record, count, RowsPerPage());
  Nxt->SetEnabled(fill.more_after);
  down->SetEnabled(fill.more_after);
  ClearDefaultButtons();
  if (Table1->ItemCount() == 0 && !page_.Empty() && !suppress_text_events_) WriteBox(page_.Cell(1, 1));
  suppress_text_events_ = false;
  Table1_Fresh();
  OK->SetDefault(true);
  if (page_.Empty()) {
    EnablePaging(false);
  } else {
    Prv->SetEnabled(fill.more_before);
    up->SetEnabled(fill.more_before);
  }
  fill_in_progress_ = false;
  core::TraceMsg("forward_page Exit");
  core::ShowDefaultPointer(*this);
  Table1_Fresh();
}

void FileOldSerList::backward_page(const std::string& key, int32_t record, int count) {
  core::TraceMsg("backward_page Start");
  fill_in_progress_ = true;
  core::ShowHourglass(*this);
  std::string buffer_old_series;
  const PageFill fill = FillOldSeriesBackward(page_, key, record, count, BackwardCapacity(), buffer_old_series);
  Prv->SetEnabled(fill.more_before);
  up->SetEnabled(fill.more_before);
  ClearDefaultButtons();
  Table1_Fresh();
  if (!page_.Empty()) WriteBox(page_.Cell(1, 1));
  OK->SetDefault(true);
  if (page_.Empty()) {
    EnablePaging(false);
  } else {
    Nxt->SetEnabled(fill.more_after);
    down->SetEnabled(fill.more_after);
  }
  // The record the fill ended on; a fill that ran into the folders without
  // an old series number leaves the box at the first row instead.
  if (!core::IsBlank(buffer_old_series)) WriteBox(buffer_old_series);
  fill_in_progress_ = false;
  Table1->SetFocus();
  core::TraceMsg("backward_page Exit");
  core::ShowDefaultPointer(*this);
  Table1_Fresh();
}

void FileOldSerList::Paging(bool forward, int count) {
  EnablePaging(false);
  if (page_.Empty()) return;
  const bool whole_page = count > 1;
  if (whole_page) core::db_io_startClock();
  const int row = forward ? page_.Rows() : 1;
  const std::string key = page_.Cell(row, 1);
  const int32_t record = RecordOfRow(row);
  if (forward) forward_page(key, record, count);
  else backward_page(key, record, count);
  if (whole_page) core::db_io_stopClock();
  if (!forward && !whole_page) EnablePaging(true);
}

// ---- Typing, keys, rows -----------------------------------------------------------------

void FileOldSerList::file_no_Change() {
  if (fill_in_progress_ || suppress_text_events_) return;
  Timer1->SetEnabled(false);
  Timer1->SetInterval(1);
  Timer1->SetEnabled(true);
}

void FileOldSerList::Timer1_Timer() {
  Timer1->SetEnabled(false);
  Rekey();
}

void FileOldSerList::Rekey() {
  suppress_text_events_ = true;
  ResetPage();
  EnablePaging(false);
  OK->SetDefault(false);
  const std::string key = file_no->Text();
  forward_page(key, 0, RowsPerPage());
  if (page_.Empty()) {
    EnablePaging(false);
    backward_page(key, 0, 1);
    Nxt->SetEnabled(false);
    down->SetEnabled(false);
    Prv->SetEnabled(!page_.Empty());
    up->SetEnabled(!page_.Empty());
  }
  suppress_text_events_ = false;
  OK->SetDefault(true);
}

void FileOldSerList::Table1_Click() {
  const int item = Table1->SelectedItem();
  if (item >= 1 && item <= page_.Rows()) WriteBox(page_.Cell(item, 1));
}

void FileOldSerList::Form_KeyDown(int& KeyCode, int /*Shift*/) {
  const int selected = Table1->SelectedItem();
  switch (KeyCode) {
    case forms::vbKeyPageUp:
      if (Prv->Enabled()) Paging(false, RowsPerPage());
      KeyCode = 0;
      break;
    case forms::vbKeyPageDown:
      if (Nxt->Enabled()) Paging(true, RowsPerPage());
      KeyCode = 0;
      break;
    case forms::vbKeyUp:
      if (selected == 1 && up->Enabled()) Paging(false, 1);
      else if (selected > 1) WriteBox(page_.Cell(selected - 1, 1));
      break;
    case forms::vbKeyDown:
      if (selected == page_.Rows() && down->Enabled()) Paging(true, 1);
      else if (selected >= 1 && selected < page_.Rows()) WriteBox(page_.Cell(selected + 1, 1));
      break;
    default:
      break;
  }
}

// ---- OK ---------------------------------------------------------------------------------

void FileOldSerList::OK_Click() {
  if (suppress_text_events_) return;
  // The pointer first: showing it lets pending events run, and those may
  // read FILE records through the buffer the folder is read into below.
  core::ShowHourglass(*this);
  SetEnabled(false);
  const int row = Table1->SelectedItem();
  if (core::IsBlank(file_no->Text()) || page_.Empty() || row < 1 || row > page_.Rows()) {
    core::ShowDefaultPointer(*this);
    core::ShowMessage("No record selected", forms::vbOKOnly, "");
    SetEnabled(true);
    core::PickMade = 0;
    return;
  }
  // The chosen row's own folder, read by its record number and tested again.
  if (!ReadVisibleFolderAt(RecordOfRow(row))) {
    SetEnabled(true);
    core::ShowDefaultPointer(*this);
    core::ShowMessage("Record not found", forms::vbOKOnly, "");
    return;
  }
  const std::string number = core::PadToLength(core::FieldText(core::FILE_no), 20);
  const std::string part = core::PadToLength(core::FieldText(core::FILE_part_no), 4);
  core::PickMade = 1;
  core::PickedValue = number + part;
  WriteSessionValue("DFAULT-FILE-NO", number);
  WriteSessionValue("DFAULT-PART-NO", part);
  try {
    app::OpenDetailWindow("File", "FIC0", list_connection_);
  } catch (const std::exception& error) {
    core::ReportRunTimeError("FOLDSLST", "OKCLICK", app::ErrorInfo(error));
  }
  SetEnabled(true);
  core::ShowDefaultPointer(*this);
}

}  // namespace brev::lookups
