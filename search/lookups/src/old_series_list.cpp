/*
 * Lets the user pick a folder by its old series number, on top of the paging that KeyedPickList
 * provides. Typing starts a short timer, whose end re-keys the list from the box; rows chosen in
 * the list are copied back into the box. Each page row carries its record number in column 0,
 * which is not shown, and the old series number in column 1. OK reads the chosen folder again by
 * that record number, leaves its file and part number in the pick and session values, and opens
 * the detail window.
 */
#include "lookups/old_series_list.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/child_forms.h"
#include "app/detail_opener.h"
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
#include "layouts/record_file.h"

namespace brev::lookups {

namespace {

constexpr int kOldSeriesWidth = 8505, kOldSeriesHeight = 4350;

// The list re-keys at the next turn of the event loop after a change.
const KeyedPickListSpec kOldSeriesSpec{.form_name = "FileOldSerList",
                                       .shown_name = "FNINTLIST",
                                       .list_name = "Table1",
                                       .list_place = {120, 560, 6700, 3000},
                                       .last_column = kOldSeriesLastColumn,
                                       .item_key = "FileNo",
                                       .last_shown_column = 2,
                                       .grid = 24,
                                       .rekey_milliseconds = 1};

// The length is passed on its own, so padding blanks are written too. It must fit a short; the
// values written here are padded to 20 and 4 characters.
void WriteSessionValue(const char* name, const std::string& value) {
  ipc_write(name, value.data(), static_cast<short>(value.size()));
}

}  // namespace

FileOldSerList::FileOldSerList() : KeyedPickList(kOldSeriesSpec) {
  SetCaption("Select / Enter File Old Series No");
  SetMinButton(false);
  // Lets Form_KeyDown see keys while the box or the list has the focus, so the paging keys work
  // from either.
  SetKeyPreview(true);
  Move(0, 0, kOldSeriesWidth, kOldSeriesHeight);
  Label1 = Add<forms::Label>("Label1");
  Label1->SetText("File Old Series Number");
  Label1->Move(120, 150, 2400, 255);
  file_no = Add<forms::TextBox>("file_no");
  file_no->SetMaxLength(30);
  file_no->Move(2600, 120, 3600, 315);
  AddPickList({Table1, OK, CANCEL, Prv, up, down, Nxt, Timer1});

  file_no->Change.Connect([this] { file_no_Change(); });
}

// ---- Lifecycle -------------------------------------------------------------------

void FileOldSerList::Form_Load() {
  // Off until the columns exist, so that the moves below do not make Form_Resize fill a list that
  // is half built.
  ready_ = false;
  OpenList(core::MainConnection);
  app::CascadeChildForm(*this, instance_);
  Move(Left(), Top(), kOldSeriesWidth, kOldSeriesHeight);
  ResetPage();
  SetCaption("Select / Enter " + FileCaption(2));
  core::SizeControlToCaption(FileCaption(2), *Label1, *this);
  // The launcher's folder gives the box its old series number, when the user
  // may see it; the box holds the number alone, without blanks that would
  // show selected as the box takes the focus.
  std::string number, part, box;
  if (core::ipcReadString("DFAULT-FILE-NO", number) && core::ipcReadString("DFAULT-PART-NO", part) &&
      FindVisibleFolder(core::PadToLength(number, 20), core::PadToLength(part, 4)))
    box = core::TrimRight(core::FieldText(core::FILE_old_series_no));
  WriteBox(*file_no, box);
  Timer1->SetEnabled(false);
  ResetPage();
  program_change_ = true;
  const int width = Table1->Width();
  Table1->ClearColumns();
  // The two columns share the width as 20 and 65 parts of 85: a list 6700 wide gives 1576 and
  // 5123. The saved layout is loaded afterwards, since it needs the columns to be there.
  Table1->AddColumn(FileCaption(2), width * 20 / 85);
  Table1->AddColumn(FileCaption(3), width * 65 / 85);
  core::LoadGridLayout(*Table1, spec_.grid);
  ready_ = true;
  ShowPage();
}

void FileOldSerList::Form_Activate() {
  core::SearchKind = 1;
  BindListDatabase(list_connection_, "FileOldSerList");
}

void FileOldSerList::Form_Resize() {
  // laying_out_ stops the size changes made below from starting this layout again.
  if (laying_out_ || !ready_ || WindowState() == forms::vbMinimized) return;
  if (app::FitMaximisedIntoMainSoon(*this)) return;
  laying_out_ = true;
  if (Width() < kOldSeriesWidth) SetWidth(kOldSeriesWidth);
  if (Height() < 2600) SetHeight(3000);
  FitToWindowSize();
  // A new height changes how many rows fit, so the page is read afresh from the box.
  // program_change_ keeps the forward fill from replacing the typed text with the first row.
  ResetPage();
  program_change_ = true;
  core::db_io_startClock();
  const bool read = Fill(Direction::Forward, {file_no->Text(), "0"}, RowsPerPage());
  core::db_io_stopClock();
  // Nothing from the key on: ask for the one row before it. A failed read skips this, as Fill has
  // already told the user and emptied the page.
  if (read && page_.Empty()) {
    EnablePaging(false);
    Fill(Direction::Backward, {file_no->Text(), "0"}, 1);
  }
  core::FitLastColumn(*Table1);
  laying_out_ = false;
}

// ---- Fills -------------------------------------------------------------------------

// Whole rows of the list font, with some less room per row than a forward page takes.
int FileOldSerList::BackwardCapacity() {
  // The font size in points times 20 gives twips, and 1.295 allows for line spacing. A list 3000
  // high with font size 8 has 3000 / 207.2, so 14 whole rows, less one: 13.
  return static_cast<int>(std::floor(Table1->Height() / (Table1->FontSize() * 1.295 * 20))) - 1;
}

int32_t FileOldSerList::RecordOfRow(int row) const { return std::atoi(page_.Cell(row, 0).c_str()); }

// The key is the old series number with the record number as text, which places the start among
// folders that share a number; "0" comes from a typed key. A backward fill goes by
// BackwardCapacity instead of rows, and backward_end_ is emptied first so that AfterFill does not
// see the end of an earlier fill.
PageFill FileOldSerList::Fetch(Direction direction, const PageKey& start, int count, int rows) {
  const int32_t record = std::atoi(start.second.c_str());
  if (direction == Direction::Forward) {
    core::TraceMsg("forward_page Start");
    return FillOldSeriesForward(page_, start.key, record, count, rows);
  }
  core::TraceMsg("backward_page Start");
  backward_end_.clear();
  return FillOldSeriesBackward(page_, start.key, record, count, BackwardCapacity(), backward_end_);
}

void FileOldSerList::AfterFill(Direction direction, const PageFill& /*fill*/, const ListBefore& before) {
  if (page_.Empty()) EnablePaging(false);
  if (direction == Direction::Forward) {
    // The first row reaches the box when an empty list gets rows outside a re-key; during a re-key
    // the user's text stays.
    if (before.items == 0 && !page_.Empty() && !program_change_) WriteBox(*file_no, page_.Cell(1, 1));
  } else {
    if (!page_.Empty()) WriteBox(*file_no, page_.Cell(1, 1));
    // The record the fill ended on; a fill that ran into the folders without
    // an old series number leaves the box at the first row instead.
    if (!core::IsBlank(backward_end_)) WriteBox(*file_no, backward_end_);
    Table1->SetFocus();
  }
  OK->SetDefault(true);
  core::TraceMsg(direction == Direction::Forward ? "forward_page Exit" : "backward_page Exit");
  // Comes last because OkTakesRow looks at the box, which the lines above may just have filled.
  ShowPage();
}

void FileOldSerList::Paging(bool forward, int count) {
  EnablePaging(false);
  if (page_.Empty()) return;
  const bool whole_page = count > 1;
  if (whole_page) core::db_io_startClock();
  FillFromEdge(forward, count);
  if (whole_page) core::db_io_stopClock();
  if (!forward && !whole_page) EnablePaging(true);
}

// ---- Typing, keys, rows -----------------------------------------------------------------

void FileOldSerList::file_no_Change() {
  // Text set by a fill or by WriteBox must not start a re-key, or the list would chase its own
  // changes.
  if (Filling() || program_change_) return;
  RestartRekeyTimer();
}

void FileOldSerList::RekeyTimerElapsed() {
  Timer1->SetEnabled(false);
  Rekey();
}

void FileOldSerList::Rekey() {
  OK->SetDefault(false);
  if (RekeyFrom({file_no->Text(), "0"})) {
    // Only the row before the key: nothing lies after it.
    Nxt->SetEnabled(false);
    down->SetEnabled(false);
    Prv->SetEnabled(!page_.Empty());
    up->SetEnabled(!page_.Empty());
  }
  // Fill clears the flag itself, except when it returns at once because another fill is running.
  program_change_ = false;
  OK->SetDefault(true);
}

// OK takes the highlighted row itself, once the box holds a number.
bool FileOldSerList::OkTakesRow(int /*row*/) const { return !core::IsBlank(file_no->Text()); }

void FileOldSerList::RowClicked() {
  const int item = Table1->SelectedItem();
  if (item >= 1 && item <= page_.Rows()) WriteBox(*file_no, page_.Cell(item, 1));
}

// Page keys are zeroed so that the list view does not page as well. Arrow keys are passed on for
// the list view to move its highlight, so the box is given the row it will move to: Down on row 3
// writes row 4. At the first or last row an arrow reads one more record instead, if its button is
// enabled.
void FileOldSerList::Form_KeyDown(int& KeyCode, int /*Shift*/) {
  if (FirstRowOnArrowKey(KeyCode)) return;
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
      else if (selected > 1) WriteBox(*file_no, page_.Cell(selected - 1, 1));
      break;
    case forms::vbKeyDown:
      if (selected == page_.Rows() && down->Enabled()) Paging(true, 1);
      else if (selected >= 1 && selected < page_.Rows()) WriteBox(*file_no, page_.Cell(selected + 1, 1));
      break;
    default:
      break;
  }
}

// ---- OK ---------------------------------------------------------------------------------

void FileOldSerList::OkClicked() {
  if (program_change_) return;
  // The pointer first: showing it lets pending events run, and those may
  // read FILE records through the buffer the folder is read into below.
  core::ShowHourglass(*this);
  // Keeps a second OK from starting while this one works; the exits below enable the window again.
  SetEnabled(false);
  const int row = Table1->SelectedItem();
  // The row is checked against page_ as well as the list, since RecordOfRow reads its record
  // number from there.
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
  // Fixed widths let the joined value be split by position: the file number fills characters 1 to
  // 20 and the part 21 to 24.
  const std::string number = core::PadToLength(core::FieldText(core::FILE_no), 20);
  const std::string part = core::PadToLength(core::FieldText(core::FILE_part_no), 4);
  core::PickMade = 1;
  core::PickedValue = number + part;
  // Written before the detail window opens, so the choice is in place when it loads. Form_Load
  // above starts from the same two values.
  WriteSessionValue("DFAULT-FILE-NO", number);
  WriteSessionValue("DFAULT-PART-NO", part);
  // A failure to open is reported here, so that the window is still enabled and the pointer
  // restored below.
  try {
    app::OpenDetailWindow("File", "FIC0", list_connection_);
  } catch (const std::exception& error) {
    core::ReportRunTimeError("FOLDSLST", "OKCLICK", app::ErrorInfo(error));
  }
  SetEnabled(true);
  core::ShowDefaultPointer(*this);
}

}  // namespace brev::lookups
