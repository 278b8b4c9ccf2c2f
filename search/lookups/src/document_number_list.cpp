/*
 * Finds a document by its registration number, with a text box and a paged list that follow each
 * other. Typing restarts a timer, and when it elapses the page is fetched again from the typed
 * text; moving through the rows writes their numbers back into the box. The flag program_change_
 * keeps the program's own writes from counting as typing. OK reads the document, publishes its
 * number in the shared pick variables, and then closes a pick-only window or opens the detail
 * window and hands the number to the launcher.
 */
#include "lookups/document_number_list.h"

#include <algorithm>

#include "app/child_forms.h"
#include "app/detail_opener.h"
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
#include "core/unreachable_records.h"
#include "forms/keys.h"
#include "forms/screen.h"
#include "forms/ui_services.h"
#include "lookups/document_number_pages.h"
#include "lookups/pick_list_window.h"
#include "layouts/record_file.h"

namespace brev::lookups {

namespace {

// The load width is also the smallest width DocListLayout allows, while the height may shrink from
// 4350 to 3000.
constexpr int kDocListLoadWidth = 8505, kDocListLoadHeight = 4350, kDocListMinHeight = 3000;

// last_shown_column has to keep step with the six columns Form_Load adds, and grid is the number
// under which the column layout is loaded.
const KeyedPickListSpec kDocListSpec{.form_name = "DocNumberList",
                                     .shown_name = "DocNumberList",
                                     .list_name = "lsvTable",
                                     .list_place = {120, 560, 6700, 3000},
                                     .last_column = kDocumentNumberLastColumn,
                                     .item_key = "RegNo",
                                     .last_shown_column = 6,
                                     .grid = 2,
                                     .ok = "ok",
                                     .cancel = "cancel",
                                     .previous = "prv",
                                     .previous_caption = "&PrevPage",
                                     .next_caption = "&NextPage"};

// Gives the configured caption, or the fallback where it is blank or the table is too short: with
// 10 captions, entry 17 gives the fallback. A negative entry becomes a huge size_t and so fails
// the same range test.
std::string DocumentCaption(int entry, const char* fallback) {
  const auto& captions = core::DocumentCaptions;
  const size_t at = static_cast<size_t>(entry);
  return at < captions.size() && !core::IsBlank(captions[at]) ? captions[at] : fallback;
}

}  // namespace

DocNumberList::DocNumberList() : DocNumberList(false) {}

// A pick-only window is no MDI child and closes itself once OK has published the number; the other
// kind stays open after OK.
DocNumberList::DocNumberList(bool pick_only) : KeyedPickList(kDocListSpec), PickOnly(pick_only) {
  SetCaption("Search document by registration number");
  SetMdiChild(!pick_only);
  SetKeyPreview(true);
  forms::Form::Move(0, 0, 8505, 3855);
  Label1 = Add<forms::Label>("Label1");
  Label1->Move(120, 150, 1300, 255);
  regno = Add<forms::TextBox>("regno");
  regno->Move(1500, 120, 1800, 315);
  AddPickList({lsvTable, ok, cancel, prv, up, down, Nxt, Timer1});
  Timer1->SetInterval(spec_.rekey_milliseconds);

  regno->Change.Connect([this] { regno_Change(); });
  regno->LostFocus.Connect([this] { DocListCompleteNumber(); });
}

// ---- Lifecycle -------------------------------------------------------------------

void DocNumberList::Form_Load() {
  // No modal opener acts on a pick made before this showing.
  core::PickMade = 0;
  core::DialogOkFlag = 0;
  // While this is false DocListLayout returns at once, so a resize raised during loading cannot
  // re-key a list that has no columns yet.
  ready_ = false;
  OpenList(app::NextFormConnection);
  app::CascadeChildForm(*this, instance_);
  forms::Form::Move(Left(), Top(), kDocListLoadWidth, kDocListLoadHeight);
  ResetPage();
  SetCaption("Search document by " + DocumentCaption(1, "Reg No"));
  core::SizeControlToCaption(DocumentCaption(1, "Reg No"), *Label1, *this);
  // Stays set until something calls WriteNumber: meanwhile a change of the box stops the timer
  // instead of starting it, and a forward fill leaves the box alone.
  program_change_ = true;
  WriteBox(*regno, "");
  Timer1->SetEnabled(false);
  EnablePaging(false);
  std::string value;
  // A configured default becomes the start of the first page, because DocListLayout keys the list
  // from the box.
  if (core::ipcReadString("DFAULT-REGNO", value)) WriteBox(*regno, value);
  const int width = lsvTable->Width();
  lsvTable->ClearColumns();
  // The shares multiply before they divide: a width of 6700 gives 6700 * 10 / 86 = 779, where 10 /
  // 86 alone would be 0 in integers.
  lsvTable->AddColumn(DocumentCaption(1, "Reg No"), width * 10 / 86);
  // A date shows whole, where the share is too narrow for it in the list's font.
  lsvTable->AddColumn(DocumentCaption(17, "Dated"), std::max(width * 9 / 86, lsvTable->CellWidthFor("00/00/0000")));
  lsvTable->AddColumn("I", width * 4 / 86);
  lsvTable->AddColumn(DocumentCaption(5, "Author"), width * 29 / 86);
  lsvTable->AddColumn(DocumentCaption(7, "Abstract  "), width * 29 / 86);
  lsvTable->AddColumn("On File", width * 6 / 86);
  core::LoadGridLayout(*lsvTable, spec_.grid);
  ready_ = true;
}

void DocNumberList::Form_Activate() {
  // FileNumberList sets the same shared variable to 1, so it is set again each time this window
  // becomes active.
  core::SearchKind = 2;
  BindListDatabase(list_connection_, "Ldk0");
  core::FitLastColumn(*lsvTable);
}

void DocNumberList::Form_Resize() {
  // Setting the width or height in DocListLayout can raise another Resize; laying_out_ turns that
  // one away.
  if (laying_out_ || app::FitMaximisedIntoMainSoon(*this)) return;
  laying_out_ = true;
  DocListLayout();
  // The re-key in DocListLayout changes page_, and the list shows the new rows only once ShowPage
  // has run.
  ShowPage();
  core::FitLastColumn(*lsvTable);
  // With OK disabled the Enter key goes to cancel instead.
  ok->SetDefault(ok->Enabled());
  if (ok->Enabled()) cancel->SetCancel(true);
  else cancel->SetDefault(true);
  laying_out_ = false;
}

// ---- Fills -------------------------------------------------------------------------

void DocNumberList::WriteNumber(const std::string& number) {
  WriteBox(*regno, number);
  // From here on a change of the box counts as typing, and a forward fill may write its first row
  // into the box.
  program_change_ = false;
}

// Documents are keyed by the number alone, so the second half of the key is not used and callers
// leave it empty.
PageFill DocNumberList::Fetch(Direction direction, const PageKey& start, int count, int rows) {
  if (direction == Direction::Forward) return FillDocumentsForward(page_, start.key, count, rows, program_change_);
  return FillDocumentsBackward(page_, start.key, count, rows);
}

void DocNumberList::AfterFill(Direction direction, const PageFill& /*fill*/, const ListBefore& before) {
  // The first page a window shows leaves the box as it was given.
  const bool first_page = direction == Direction::Forward && before.items == 0;
  if (first_page || page_.Empty()) {
    cancel->SetDefault(true);
    return;
  }
  // The page has at least one row here, so row 1 can be read. A backward fill writes it whatever
  // program_change_ says.
  if (direction == Direction::Backward || !program_change_) WriteNumber(page_.Cell(1, 1));
  ok->SetDefault(true);
}

void DocNumberList::DocListLayout() {
  if (!ready_ || WindowState() == forms::vbMinimized) return;
  if (WindowState() != forms::vbMaximized) {
    if (Width() < kDocListLoadWidth) SetWidth(kDocListLoadWidth);
    if (Height() < kDocListMinHeight) SetHeight(kDocListMinHeight);
  }
  // The new height may hold another number of rows, so the page is fetched again from the number
  // in the box.
  FitToWindowSize();
  RekeyFrom({regno->Text(), ""});
}

// ---- Typing, keys ------------------------------------------------------------------------

void DocNumberList::regno_Change() {
  // Stopping the timer also drops a re-key still pending from earlier typing, which would
  // otherwise replace the page just shown.
  if (program_change_) {
    Timer1->SetEnabled(false);
    return;
  }
  if (TookScan([this] { return core::ValidateDocumentBarcode(*regno); })) return;
  // Each further keystroke starts the wait again, so the records are read once after a pause and
  // not for every character.
  RestartRekeyTimer();
}

void DocNumberList::RekeyTimerElapsed() {
  // Stopped first, so that one pause in typing gives one re-key.
  Timer1->SetEnabled(false);
  RekeyFrom({core::TrimRight(regno->Text()), ""});
  ShowPage();
}

bool DocNumberList::OkTakesRow(int row) const {
  // A typed number that merely lies near the row does not count as that row, and a blank box
  // matches no row, not even one with a blank number.
  return !core::IsBlank(regno->Text()) && core::SameText(regno->Text(), page_.Cell(row, 1));
}

void DocNumberList::RowClicked() {
  const int item = lsvTable->SelectedItem();
  if (item >= 1 && item <= page_.Rows()) WriteNumber(page_.Cell(item, 1));
}

// Inside the page an arrow key only writes the number of the row the list is about to reach, and
// KeyCode is left for the list to do the move: with row 3 selected, Up writes row 2. At an edge
// the page itself moves by one row, and a KeyCode of 0 keeps the list from moving as well.
void DocNumberList::Form_KeyDown(int& KeyCode, int /*Shift*/) {
  if (FirstRowOnArrowKey(KeyCode)) return;
  const int selected = lsvTable->SelectedItem();
  switch (KeyCode) {
    case forms::vbKeyPageUp:
    case forms::vbKeyPageDown: {
      const bool next = KeyCode == forms::vbKeyPageDown;
      // With no page on that side nothing is fetched, but the key is still used up.
      if ((next ? Nxt : prv)->Enabled()) MoveFromEdge(next, RowsPerPage());
      ShowPage();
      KeyCode = 0;
      break;
    }
    case forms::vbKeyUp:
      if (lsvTable->ItemCount() == 0) break;
      if (selected == 1 && up->Enabled()) {
        // No WriteNumber is needed here, as AfterFill writes the first row into the box after a
        // backward fill.
        MoveFromEdge(false, 1);
        if (lsvTable->SelectedItem() == 1) {
          ShowPage();
          lsvTable->SetSelectedItem(1);
          KeyCode = 0;
        }
      } else if (selected >= 2) {
        WriteNumber(page_.Cell(selected - 1, 1));
      }
      break;
    case forms::vbKeyDown:
      if (lsvTable->ItemCount() == 0) break;
      if (selected == page_.Rows() && down->Enabled()) {
        // The bottom row, the one moved in, stays highlighted: the box takes
        // it (the move itself wrote the page's first row).
        MoveFromEdge(true, 1);
        WriteNumber(page_.Cell(page_.Rows(), 1));
        ShowPage();
        KeyCode = 0;
      } else if (selected >= 1 && selected < page_.Rows()) {
        WriteNumber(page_.Cell(selected + 1, 1));
      }
      break;
    default:
      break;
  }
}

// Works on a copy, and replaces the box only if the completed number differs and belongs to a
// visible document; otherwise the typed text stays. SetText raises the box's Change event, so the
// list can follow the completed number.
void DocNumberList::DocListCompleteNumber() {
  std::string number = regno->Text();
  core::GenerateRegistrationNo(number);
  // Never completed to a blank number: documents without one are not listed.
  number = ValueAlone(number);
  if (!core::IsBlank(number) && number != regno->Text() && core::DocumentIsVisible(number)) regno->SetText(number);
}

// ---- OK, hand-back, Cancel ----------------------------------------------------------------

void DocNumberList::OkFails(const std::string& message) {
  // The pointer is put back before the message, which waits for the user; afterwards the focus
  // returns to the box for another try.
  core::ShowDefaultPointer(*this);
  core::ShowMessage(message, forms::vbOKOnly, "");
  regno->SetFocus();
  ok->SetDefault(true);
}

void DocNumberList::OkClicked() {
  if (core::IsBlank(regno->Text())) {
    OkFails("Enter registration number or select from list, then choose O.K.");
    return;
  }
  // Run here as well as on leaving the box, so that OK does not depend on the box having lost the
  // focus.
  DocListCompleteNumber();
  core::ShowHourglass(*this);
  // The box takes a scanned barcode and its end mark, so it holds more than
  // a number does: a longer text is no document's (never cut to one).
  const bool fits = core::TrimRight(regno->Text()).size() <= static_cast<size_t>(core::DOCS_registration.length);
  // The length test comes first, so a text that is too long never reaches the search.
  if (!fits || !FindVisibleDocument(regno->Text())) {
    OkFails("No record found with specified registration number");
    return;
  }
  // The box, the hand-back and the detail window take the document read.
  const std::string number = core::FieldText(core::DOCS_registration);
  // DocListHandBack reads the box, so the number found must be in it before the hand-back.
  WriteNumber(number);
  // Published before the window unloads, so that the opener of a pick-only window finds the pick
  // when it gets control back.
  core::PickMade = 1;
  core::DialogOkFlag = 1;
  core::PickedValue = number;
  if (PickOnly) {
    core::ShowDefaultPointer(*this);
    Unload();
    return;
  }
  // With a Document window already open the pick stays published, but nothing is opened and the
  // launcher is not told.
  if (app::isWindowOpen("Document")) {
    core::ShowDefaultPointer(*this);
    return;
  }
  try {
    NormaliseKeeping(kDocs);
    const std::string on_file = core::TrimRight(core::FieldText(core::DOCS_on_file));
    // "Y" and a blank flag both count as attached, while any other value, such as "N", skips the
    // folder read and opens "DocFrm".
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
    // A blank flag whose folder was not found still has attached set, so it opens with "ADV0" and
    // the cleared folder buffer.
    app::OpenDetailWindow("Document", attached ? "ADV0" : "DocFrm", list_connection_);
    DocListHandBack();
  } catch (const core::RecordReadError&) {
    throw;  // told as a read that failed, not as a run-time error
  } catch (const std::exception& error) {
    core::ReportRunTimeError("LDK0", "OK", app::ErrorInfo(error));
  }
  core::ShowDefaultPointer(*this);
}

void DocNumberList::DocListHandBack() { app::HandDocumentToLauncher(core::PadToLength(regno->Text(), 10)); }

void DocNumberList::CancelClicked() {
  // Keeps a resize during closing from laying out and filling the list again.
  ready_ = false;
  Unload();
}

}  // namespace brev::lookups
