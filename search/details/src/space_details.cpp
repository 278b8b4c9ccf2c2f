/*
 * Shows one storage space and the boxes in it, starting from the SPCE record that is in the buffer
 * when the window loads. DisplaySpaceRecord fills the text boxes and then calls ListBoxesOfSpace,
 * which gathers the rows in rows_ and table_; Form_Load copies them to the grid afterwards. The
 * Details button reads the chosen box again by its number before opening the box window. Loading
 * and Details both select MainConnection first, because the current connection is shared with
 * other windows.
 */
#include "details/space_details.h"

#include <cstdlib>
#include <exception>

#include "app/child_forms.h"
#include "app/detail_opener.h"
#include "app/failed_reads.h"
#include "app/focus_hooks.h"
#include "app/launcher_link.h"
#include "app/program_state.h"
#include "core/configuration.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/field_at.h"
#include "core/form_helpers.h"
#include "core/grid_layouts.h"
#include "core/locations.h"
#include "core/record_layer.h"
#include "core/rights.h"
#include "core/session.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "core/unreachable_records.h"
#include "forms/ui_services.h"

namespace brev::details {

using core::FieldAt;

namespace {
constexpr int16_t kSpaceGrid = 18;

// Takes its text by value, because the replacement is made in place and the caller's text must
// stay as it is.
std::string Printable(std::string text) {
  core::ReplaceNonPrintable(text, " ");
  return text;
}

// A figure of the space as a number; what is no number reads 0.
int32_t Figure(const std::string& text) { return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10)); }
}  // namespace

// The dash appears only between two texts: "Maps" and "Coast" give "Maps - Coast", while "Maps"
// with an empty content gives "Maps".
std::string BoxRowText(const std::string& description, const std::string& content) {
  if (description.empty()) return content;
  if (content.empty()) return description;
  return description + " - " + content;
}

SpaceDetails::SpaceDetails() : DetailForm("SpaceForm") {
  DesignFixedChild("Space Details", forms::vbFixedDialog, false, 9000, 6300);

  struct Row {
    forms::Label** label;
    const char* label_name;
    forms::TextBox** box;
    const char* box_name;
    int left, top;
  };
  // Each row holds the addresses of the member pointers, so the loop below both creates the
  // controls and sets the members. A box starts 1560 to the right of its label, so a label at 120
  // has its box at 1680. The captions stay empty until Form_Load.
  const Row rows[] = {{&LabelSpaceNo, "LabelSpaceNo", &space_no, "space_no", 120, 120},
                      {&LabelRepos, "LabelRepos", &ReposCode, "ReposCode", 4500, 120},
                      {&LabelRcSpace, "LabelRcSpace", &rc_space_no, "rc_space_no", 120, 450},
                      {&LabelBarcode, "LabelBarcode", &barcode_no, "barcode_no", 4500, 450},
                      {&LabelFloor, "LabelFloor", &floor, "floor", 120, 780},
                      {&LabelRoom, "LabelRoom", &room, "room", 4500, 780},
                      {&LabelRow, "LabelRow", &row, "row", 120, 1110},
                      {&LabelBay, "LabelBay", &bay, "bay", 4500, 1110},
                      {&LabelShelf, "LabelShelf", &shelf, "shelf", 120, 1440},
                      {&LabelSlot, "LabelSlot", &slot, "slot", 4500, 1440},
                      {&LabelBoxType, "LabelBoxType", &BoxType, "BoxType", 120, 1770},
                      {&LabelCapacity, "LabelCapacity", &capacity, "capacity", 4500, 1770},
                      {&LabelPresent, "LabelPresent", &bx_present, "bx_present", 120, 2100},
                      {&LabelSpaceLeft, "LabelSpaceLeft", &space_left, "space_left", 4500, 2100}};
  for (const Row& r : rows) {
    *r.label = AddLabel(*this, r.label_name, "", r.left, r.top + 30, 1500);
    *r.box = AddBox(*this, r.box_name, r.left + 1560, r.top, 2600);
  }
  Table1 = Add<forms::ListView>("Table1");
  Table1->Move(120, 2520, 8700, 2700);
  Table1->SetFullRowSelect(true);
  Details = Add<forms::CommandButton>("Details");
  Details->SetCaption("&Details");
  // Stays disabled until ListBoxesOfSpace has found at least one box to open.
  Details->SetEnabled(false);
  Details->Move(5520, 5400, 1500, 375);
  Cancel = Add<forms::CommandButton>("Cancel");
  Cancel->SetCaption("&Cancel");
  Cancel->SetCancel(true);
  Cancel->Move(7200, 5400, 1500, 375);

  Details->Click.Connect([this] { details_Click(); });
  // A double click on an empty grid is ignored, so the request to select a box does not appear
  // then.
  Table1->DblClick.Connect([this] {
    if (Table1->ItemCount() > 0) details_Click();
  });
  Cancel->Click.Connect([this] { Unload(); });
  capacity->LostFocus.Connect([this] { capacity_LostFocus(); });
}

void SpaceDetails::Form_Load() {
  app::FocusHooks().HookForm(*this);
  try {
    core::db_io_set_connection(core::MainConnection);
    InstanceNo = app::NextFormInstance();
    app::CascadeChildForm(*this, InstanceNo);
    // Emptied before DisplaySpaceRecord runs, which adds its rows to whatever the table holds.
    core::GFTableInit(0, 2, table_);
    rows_.clear();
    struct Caption {
      forms::Label* label;
      int index;
    };
    // The number is the caption's place in SpaceCaptions. The box type's label is not among them,
    // as its wording comes from the box captions.
    const Caption captions[] = {{LabelSpaceNo, 0}, {LabelRcSpace, 2}, {LabelBarcode, 3},   {LabelSlot, 9},
                                {LabelFloor, 4},   {LabelRoom, 5},    {LabelRow, 6},       {LabelBay, 7},
                                {LabelShelf, 8},   {LabelCapacity, 10}, {LabelSpaceLeft, 12}, {LabelPresent, 11},
                                {LabelRepos, 1}};
    for (const Caption& c : captions)
      core::SizeControlToCaption(core::SpaceCaptions.at(static_cast<size_t>(c.index)), *c.label, *this);
    core::SizeControlToCaption(core::BoxCaptions.at(4), *LabelBoxType, *this);
    const int width = Table1->Width();
    Table1->ClearColumns();
    Table1->InsertColumn(1, "BoxNo", core::BoxCaptions.at(0), width * 20 / 85);
    // At a width of 8700 this column gets 8700 * 200 / 85 = 20470, far wider than the grid, which
    // leaves room for long descriptions.
    Table1->InsertColumn(2, "Descr", core::BoxCaptions.at(2) + " & " + core::BoxCaptions.at(16), width * 200 / 85);
    core::SetFormReadOnly(*this, -1);
    // Comes after the form is made read-only, so that rows can still be picked.
    Table1->SetEnabled(true);
    core::LoadGridLayout(*Table1, kSpaceGrid);
    DisplaySpaceRecord();
    // The grid is filled only after the whole scan, so a failed read leaves no partial list on
    // show.
    Table1_Fresh(*Table1);
  } catch (const core::RecordReadError& error) {
    // A window that could not read what it shows is not left showing part of it.
    app::TellFailedRead(error);
    Unload();
    return;
  } catch (const std::exception& error) {
    core::ReportRunTimeError("SPACE", "FORMLOAD", app::ErrorInfo(error));
  }
}

void SpaceDetails::DisplaySpaceRecord() {
  const std::string number = core::FieldText(core::SPCE_no);
  space_no->SetText(number);
  // With several spaces selected the number field holds this text instead of a number, and there
  // is no single space to pass to the launcher.
  if (core::Trim(number) != "MULTIPLE SELECTION") app::HandSpaceToLauncher(number);
  SetCaption(core::SpaceCaptions.at(0) + " " + number);
  struct Shown {
    forms::TextBox* box;
    core::FieldDescriptor field;
  };
  const Shown texts[] = {{rc_space_no, core::SPCE_rc_space_no},
                         {barcode_no, core::SPCE_barcode},
                         {slot, core::SPCE_slot},
                         {floor, core::SPCE_floor},
                         {room, core::SPCE_room},
                         {row, core::SPCE_row},
                         {bay, core::SPCE_bay},
                         {shelf, core::SPCE_shelf}};
  for (const Shown& s : texts) s.box->SetText(core::FieldText(s.field));
  // The counts are read as their stored text and parsed here, not through their number rows.
  const auto as_text = [](const core::FieldDescriptor& row) { return FieldAt(kSpce, row.offset, row.length); };
  const Shown figures[] = {{capacity, as_text(core::SPCE_capacity)},
                           {space_left, as_text(core::SPCE_space_left)},
                           {bx_present, as_text(core::SPCE_boxes_present)}};
  // Figure takes the leading digits and skips blanks before them, so "0012" is shown as 12 and a
  // blank count as 0.
  for (const Shown& s : figures) s.box->SetText(std::to_string(Figure(core::FieldText(s.field))));
  BoxType->SetText(core::FieldText(core::SPCE_box_type));
  ReposCode->SetText(core::FieldText(core::SPCE_rc_code));
  // Must follow the filling of space_no, because the search takes its key from that box.
  ListBoxesOfSpace();
}

void SpaceDetails::ListBoxesOfSpace() {
  const std::string space = core::TrimRight(space_no->Text());
  core::BoxContentTexts contents;
  try {
    core::SetField(core::BOX_space_no, space_no->Text());
    // The scan starts at the space's number in the order of key 1, so the boxes of one space come
    // one after another and the first record of another space ends the loop.
    core::db_io_start(kBox, 1, 0, 1025);
    for (core::db_io_next(kBox, 1); core::RecordFound(kBox); core::db_io_next(kBox, 1)) {
      if (!core::SameText(core::TrimRight(core::FieldText(core::BOX_space_no)), space)) break;
      // Restricted boxes are skipped, so the grid may hold fewer rows than the count of boxes
      // present.
      if (core::IsBoxRestricted()) continue;
      int32_t internal_no = 0;
      core::GetField(core::BOX_internal_no, internal_no);
      const std::string box = core::TrimRight(core::FieldText(core::BOX_no));
      const std::string description = core::Trim(Printable(core::FieldText(core::BOX_description)));
      const std::string content = contents.Of(internal_no, 200);
      // The empty first entry is column 0, so the box number is in column 1 and the joined text in
      // column 2, where Table1_Fresh and details_Click read them.
      core::GFTableAddItem(-1, {"", box, BoxRowText(description, Printable(content))}, rows_, table_);
    }
  } catch (const core::RecordReadError&) {
    // The scan is ended on this path too before the exception goes on to Form_Load, which closes
    // the window.
    core::db_io_endstart(kBox);
    throw;  // the window does not list part of the space's boxes
  } catch (const std::exception& error) {
    // Any other failure is told here, and the rows gathered so far are still listed.
    core::ShowMessage(app::ErrorInfo(error).description, forms::vbInformation, forms::AppTitle());
  }
  core::db_io_endstart(kBox);
  contents.TellFailure();
  Details->SetEnabled(table_.Rows > 0);
}

void SpaceDetails::Table1_Fresh(forms::ListView& list) {
  list.ClearItems();
  // The grid keeps the table's order, since details_Click uses the selected item's index as the
  // row number.
  for (int16_t r = 1; r <= table_.Rows; ++r) {
    std::vector<std::string> row;
    core::GFTableGetRow(r, row, rows_, table_);
    const int item = list.AddItem(row.at(1), "BoxNo" + std::to_string(r));
    list.SetSubItem(item, 1, core::Trim(row.at(2)));
  }
}

void SpaceDetails::Form_Unload(int& /*Cancel*/) {
  app::FocusHooks().UnHookForm(*this);
  core::SaveGridLayout(*Table1, kSpaceGrid);
}

void SpaceDetails::details_Click() {
  core::ShowHourglass(*this);
  try {
    const int selected = Table1->SelectedItem();
    if (selected == 0) {
      core::Beep();
      core::ShowMessage("Please select User Box to display.", forms::vbOKOnly, "");
    } else {
      // Another window may have left its own database selected.
      core::db_io_set_connection(core::MainConnection);
      std::vector<std::string> row;
      core::GFTableGetRow(static_cast<int16_t>(selected), row, rows_, table_);
      // The box number from the grid is the whole key. On success the BOX buffer holds the record
      // when the box window opens.
      core::SetField(core::BOX_no, row.at(1));
      core::db_io_read(kBox, 0, 0);
      if (!core::RecordFound(kBox))
        core::ShowMessage("Box record was not found: Erc=" + std::to_string(core::db_io_erc), forms::vbOKOnly, "");
      else
        app::OpenDetailWindow("Box", "BOXVIEW", core::MainConnection);
    }
  } catch (const core::RecordReadError& error) {
    // The pointer is restored before the message, so the hourglass is not left showing while the
    // user reads it.
    core::ShowDefaultPointer(*this);
    app::TellFailedRead(error);
  } catch (const std::exception& error) {
    core::ReportRunTimeError("SPACE", "DETAILS", app::ErrorInfo(error));
  }
  core::ShowDefaultPointer(*this);
}

void SpaceDetails::capacity_LostFocus() {
  // With a capacity of 10 and 12 boxes present the result is -2: the message appears, 0 is shown
  // and the focus returns to the capacity.
  const int32_t left = Figure(capacity->Text()) - Figure(bx_present->Text());
  space_left->SetText(std::to_string(left));
  if (left >= 0) return;
  core::ShowMessage("Capacity is less than number of boxes present", forms::vbOKOnly, "");
  space_left->SetText("0");
  // The figures cannot change: the focus goes back once, or it is trapped.
  if (capacity_returned_) return;
  // Set before the focus moves. The next time the box is left the message appears again, but the
  // focus is free to go on.
  capacity_returned_ = true;
  capacity->SetFocus();
}

}  // namespace brev::details
