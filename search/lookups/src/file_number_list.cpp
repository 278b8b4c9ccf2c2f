/*
 * Finds a file folder by number and part, using two text boxes and a paged list. Typing restarts a
 * timer whose elapse fetches the page from both boxes, and moving through the list copies the row
 * back into them. While a number is being completed, navigation_lock_ holds off page moves; while
 * a timed fill runs, timer_fill_busy_ postpones OK. OK looks the folder up, publishes number and
 * part as one fixed-width value, hands them to the launcher and opens the detail window.
 */
#include "lookups/file_number_list.h"

#include <algorithm>
#include <cstdlib>

#include "app/child_forms.h"
#include "app/detail_opener.h"
#include "app/launcher_link.h"
#include "app/program_state.h"
#include "app/search_menu.h"
#include "app/small_forms.h"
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
#include "layouts/record_file.h"

namespace brev::lookups {

namespace {

constexpr int kDesignWidth = 8505, kDesignHeight = 4350;

// The last shown column, 3, matches the three columns FileListInit adds.
const KeyedPickListSpec kFolderListSpec{.form_name = "FileNumberList",
                                        .shown_name = "FNUMLIST",
                                        .list_name = "lsvTable",
                                        .list_place = {120, 840, 6600, 3000},
                                        .last_column = kFileNumberLastColumn,
                                        .item_key = "File",
                                        .last_shown_column = 3,
                                        .grid = 0};

// A stored part as the part box shows it: its number without leading zeros.
std::string PartAsNumber(const std::string& part) {
  // A blank part has to stay blank, since atoi would make it 0 and blank means the latest part.
  // "0012" gives "12", and "0000" gives "0".
  const std::string trimmed = core::Trim(part);
  if (trimmed.empty()) return "";
  return std::to_string(std::atoi(trimmed.c_str()));
}

}  // namespace

FileNumberList::FileNumberList() : KeyedPickList(kFolderListSpec) {
  SetCaption("Select / Enter File Folder Number");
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
  AddPickList({lsvTable, OK, CANCEL, Prv, up, down, Nxt, Timer1});

  file_no->Change.Connect([this] { file_no_Change(); });
  file_no->LostFocus.Connect([this] { FNOLST_file_no_LostFocus(); });
  // Typing a part re-keys the list too, but leaves the number as it is; a write by the program
  // does not start the timer.
  file_part_no->Change.Connect([this] {
    if (!program_change_) RestartRekeyTimer();
  });
}

// ---- Lifecycle -------------------------------------------------------------------

void FileNumberList::Form_Load() {
  FileListInit();
  app::CascadeChildForm(*this, instance_);
}

void FileNumberList::FileListInit() {
  navigation_lock_ = false;
  // Holds FileListLayout back while the window is moved and the columns are built; it is set again
  // as the last step.
  ready_ = false;
  OpenList(core::MainConnection);
  Move(Left(), Top(), kDesignWidth, kDesignHeight);
  ResetPage();
  SetCaption("Select / Enter " + FileCaption(0));
  core::SizeControlToCaption(FileCaption(0), *Label1, *this);
  core::SizeControlToCaption(FileCaption(1), *Label2, *this);
  // While this is set, the default values written below do not count as typing, and a forward fill
  // leaves the boxes as they are.
  program_change_ = true;
  // Lets a backward fill copy its first row into the boxes; only the timed re-key turns this off
  // for a while.
  fill_boxes_after_backward_ = true;
  Timer1->SetEnabled(false);
  std::string value;
  if (core::ipcReadString("DFAULT-FILE-NO", value)) WriteBox(*file_no, value);
  // A blank default is skipped, so the part box then keeps what it has. A default of "0003" is
  // shown as 3.
  if (core::ipcReadString("DFAULT-PART-NO", value) && !core::IsBlank(value))
    WriteBox(*file_part_no, PartAsNumber(core::PadToLength(value, 4)));
  const int width = lsvTable->Width();
  lsvTable->ClearColumns();
  lsvTable->AddColumn(FileCaption(0), width * 18 / 85);
  lsvTable->AddColumn(FileCaption(1), width * 7 / 85);
  // The shares 18, 7 and 60 make up all 85 parts, and 80 units are kept back: a width of 6600
  // gives 1397, 543 and 4658 - 80 = 4578.
  lsvTable->AddColumn(FileCaption(3), width * 60 / 85 - 80);
  core::LoadGridLayout(*lsvTable, spec_.grid);
  ready_ = true;
}

void FileNumberList::Form_Activate() {
  core::SearchKind = 1;
  BindListDatabase(list_connection_, "Fnumlst1");
}

// ---- Fills -------------------------------------------------------------------------

void FileNumberList::CopyRowToBoxes(int row) {
  // Must come before the clamp, whose result is undefined when the upper limit, 0 rows, lies below
  // the lower limit of 1. With 9 rows, row 0 becomes 1 and row 12 becomes 9.
  if (page_.Empty()) return;
  row = std::clamp(row, 1, page_.Rows());
  WriteBox(*file_no, page_.Cell(row, 1));
  WriteBox(*file_part_no, page_.Cell(row, 2));
}

bool FileNumberList::OkTakesRow(int row) const {
  if (!core::SameText(file_no->Text(), page_.Cell(row, 1))) return false;
  const std::string part = core::Trim(file_part_no->Text());
  // The typed part goes through PartKey, so that it is compared in the form the page holds.
  if (!part.empty()) return PartKey(part) == page_.Cell(row, 2);
  // A blank part is the number's latest part: the number's last row, where
  // the page shows what follows it.
  if (row < page_.Rows()) return !core::SameText(page_.Cell(row + 1, 1), page_.Cell(row, 1));
  // On the page's last row the following number cannot be seen. The row is surely the latest part
  // only if no further page exists.
  return !Nxt->Enabled();
}

PageFill FileNumberList::Fetch(Direction direction, const PageKey& start, int count, int rows) {
  if (direction == Direction::Forward)
    return FillFileNumbersForward(page_, start.key, start.second, count, rows, program_change_);
  return FillFileNumbersBackward(page_, start.key, start.second, count, rows);
}

void FileNumberList::AfterFill(Direction direction, const PageFill& /*fill*/, const ListBefore& before) {
  if (page_.Empty()) {
    CANCEL->SetDefault(true);
    return;
  }
  if (direction == Direction::Forward) {
    // The row position selected before the fill is kept, so the boxes take whatever record now
    // stands there.
    if (!program_change_) CopyRowToBoxes(before.selected);
  } else if (fill_boxes_after_backward_) {
    CopyRowToBoxes(1);
  }
  OK->SetDefault(true);
}

// ---- Paging and keys -----------------------------------------------------------------

void FileNumberList::Paging(bool forward, int count) {
  // A page move asked for while a number is being completed is dropped, not queued.
  if (!navigation_lock_) MoveFromEdge(forward, count);
}

void FileNumberList::Form_KeyDown(int& KeyCode, int Shift) {
  if ((Shift & (forms::vbCtrlMask | forms::vbAltMask)) != 0) return;
  if (FirstRowOnArrowKey(KeyCode)) return;
  const int items = lsvTable->ItemCount();
  // This is the selection before the key takes effect. Inside the page p is moved to the row the
  // list is about to reach, and the key is left to the list: from row 4, Down copies row 5 into
  // the boxes.
  int p = lsvTable->SelectedItem();
  switch (KeyCode) {
    case forms::vbKeyPageDown:
    case forms::vbKeyPageUp: {
      const bool next = KeyCode == forms::vbKeyPageDown;
      forms::CommandButton* button = next ? Nxt : Prv;
      if (button->Enabled()) {
        if (navigation_lock_) break;
        FillFromEdge(next, RowsPerPage());
      }
      // Keeps the same position on the new page; CopyRowToBoxes moves it to the last row if that
      // page is shorter.
      CopyRowToBoxes(p);
      ShowPage();
      KeyCode = 0;
      break;
    }
    case forms::vbKeyUp:
      if (p == 1 && up->Enabled()) {
        if (navigation_lock_) break;
        // Here p stays 1, so the copy below takes the row that has just come in at the top.
        FillFromEdge(false, 1);
      } else if (p > 1) {
        --p;
      }
      CopyRowToBoxes(p);
      // On the first row the key is used up even when no earlier record came in. From row 2 the
      // selection is not yet 1, so the list makes the step itself.
      if (items > 0 && lsvTable->SelectedItem() == 1) {
        KeyCode = 0;
        ShowPage();
        lsvTable->SetSelectedItem(1);
      }
      break;
    case forms::vbKeyDown:
      if (p == page_.Rows() && down->Enabled()) {
        if (navigation_lock_) break;
        FillFromEdge(true, 1);
      } else if (p < page_.Rows()) {
        ++p;
      }
      CopyRowToBoxes(p);
      // items was counted before the fill, so this asks whether the selection stood on the old
      // last row; the new selection uses the row count after the fill.
      if (items > 0 && lsvTable->SelectedItem() == items) {
        KeyCode = 0;
        ShowPage();
        lsvTable->SetSelectedItem(page_.Rows());
      }
      break;
    default:
      break;
  }
}

// ---- Typing and re-keying -----------------------------------------------------------

void FileNumberList::file_no_Change() {
  if (program_change_) return;
  Guarded([this] {
    if (TookScan([this] { return core::ValidateFileBarcode(*file_no, *file_part_no); })) return;
    // The part belonged to the previous number, so it is cleared, and a blank part then stands for
    // the latest one.
    WriteBox(*file_part_no, "");
    RestartRekeyTimer();
    timer_fill_busy_ = false;
  });
}

void FileNumberList::RekeyTimerElapsed() {
  // Set before the fill, which lets events through: an OK clicked meanwhile is noted in
  // ok_after_rekey_ instead of running inside the fill.
  timer_fill_busy_ = true;
  Timer1->SetEnabled(false);
  // A re-key that finds nothing after the key leaves the boxes as typed.
  fill_boxes_after_backward_ = false;
  RekeyFrom({core::TrimRight(file_no->Text()), file_part_no->Text()});
  fill_boxes_after_backward_ = true;
  timer_fill_busy_ = false;
  ShowPage();
  if (ok_after_rekey_) {
    // Cleared before the call so that the noted click runs once. The busy flag is already false,
    // or OkClicked would only postpone itself again.
    ok_after_rekey_ = false;
    OkClicked();
  }
}

void FileNumberList::FNOLST_file_no_LostFocus() {
  if (navigation_lock_) return;
  // Keeps this method from re-entering itself and stops page moves until the number has been
  // looked up.
  navigation_lock_ = true;
  core::TraceMsg("FNOLST_file_no_LostFocus Start");
  std::string number = file_no->Text();
  core::GenerateFileNo(number);
  // The typed text is replaced only when the generated number differs and its folder exists.
  if (!core::SameText(number, file_no->Text()) && core::FileExists(number)) file_no->SetText(ValueAlone(number));
  navigation_lock_ = false;
  core::TraceMsg("FNOLST_file_no_LostFocus Exit");
}

// ---- Layout --------------------------------------------------------------------------

void FileNumberList::Form_Resize() {
  if (laying_out_) return;
  const auto* main = dynamic_cast<app::SearchMenu*>(owner_);
  // The fit into the main window is tried only when that window is the owner; otherwise the layout
  // below runs directly.
  if (main != nullptr && main == app::MainWindow() && app::FitMaximisedIntoMainSoon(*this)) return;
  laying_out_ = true;
  FileListLayout();
  ShowPage();
  laying_out_ = false;
}

void FileNumberList::FileListLayout() {
  if (!ready_ || WindowState() == forms::vbMinimized) return;
  // Leaves room for the hint label, the CANCEL button and 500 units of margin. The second figure
  // passed on reduces to the label's right edge less the list's left: with the constructor's
  // positions, 3960 + 2100 - 120 = 5940.
  const int min_width = Label3->Left() + Label3->Width() + CANCEL->Width() + 500;
  LayOutInMargins(min_width, min_width - lsvTable->Left() - 500 - CANCEL->Width());
  // Re-key from the boxes, so that the page begins again at their key.
  RekeyFrom({file_no->Text(), file_part_no->Text()});
  core::FitLastColumn(*lsvTable);
}

// ---- OK, hand-back, Cancel ----------------------------------------------------------------

void FileNumberList::OkClicked() {
  // A click taken while a re-key fills the page (its hourglass lets events
  // through) runs once that re-key has ended: the re-key is below this call,
  // and waiting for it here would never end.
  if (timer_fill_busy_) {
    ok_after_rekey_ = true;
    return;
  }
  core::ShowHourglass(*this);
  // Completion may change the boxes, so both are read only after it.
  FNOLST_file_no_LostFocus();
  const std::string number = file_no->Text();
  // Only two blank boxes are turned away here; a part without a number still goes on to the
  // search.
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
    // Withdraws any earlier pick, so that a failed search cannot pass for a successful one.
    core::PickMade = 0;
    core::ShowMessage("Record not found", forms::vbOKOnly, "");
    return;
  }
  // For a blank part box, part now holds what the latest-part search chose. It must be in the box
  // before the next steps, as the published value and the hand-back both read the box.
  if (core::IsBlank(file_part_no->Text())) WriteBox(*file_part_no, PartAsNumber(part));
  core::PickMade = 1;
  // The number fills the first 20 characters and the part key follows, so a reader can split the
  // value at a fixed place.
  core::PickedValue = core::PadToLength(core::TrimRight(number), 20) + PartKey(core::Trim(file_part_no->Text()));
  // Done before the detail window is opened, so the launcher has the folder even if opening it
  // fails.
  FileListHandBack();
  try {
    NormaliseKeeping(kFile);
    app::OpenDetailWindow("File", "FIC0", list_connection_);
    app::KeepSelectedFolder(core::PickedValue);
  } catch (const std::exception& error) {
    core::ReportRunTimeError("FNUMLST", "OK", app::ErrorInfo(error));
  }
  core::ShowDefaultPointer(*this);
}

void FileNumberList::FileListHandBack() {
  // The part goes out as the box shows it, not in the PartKey form used for PickedValue.
  app::HandFileToLauncher(core::PadToLength(file_no->Text(), 20), core::PadToLength(file_part_no->Text(), 4));
}

void FileNumberList::CancelClicked() {
  // Clears both pick variables, so that an earlier choice does not survive a cancel.
  core::PickMade = 0;
  core::PickedValue.clear();
  ready_ = false;
  Unload();
}

}  // namespace brev::lookups
