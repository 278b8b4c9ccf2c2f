/*
 * Searches for storage spaces with room for a chosen box type in a chosen centre, and lists them
 * page by page. Choosing an entry in either combo box runs SelectionChanged, then FreeSpaceSelect,
 * which reads only when both are chosen, and FreeSpaceFill, which loads page_ and shows it. The
 * callers set page_mode_ before a fill, because the fill behaves differently for a new selection.
 * Paging back relies on Tops, a hidden list box used as a stack of the first space numbers of
 * pages already left.
 */
#include "lookups/free_space.h"

#include <algorithm>

#include "app/child_forms.h"
#include "app/detail_opener.h"
#include "app/focus_hooks.h"
#include "app/program_state.h"
#include "app/search_menu.h"
#include "core/configuration.h"
#include "core/form_helpers.h"
#include "core/grid_layouts.h"
#include "core/help_contexts.h"
#include "core/list_fillers.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "core/unreachable_records.h"
#include "forms/forms_collection.h"
#include "forms/ui_services.h"
#include "lookups/free_space_pages.h"
#include "lookups/pick_list_window.h"
#include "layouts/record_file.h"
#include "lookups/space_number_pages.h"
#include "reports/report_printer.h"

namespace brev::lookups {

namespace {

constexpr int kFreeSpaceLoadWidth = 8750, kFreeSpaceLoadHeight = 3795, kFreeSpaceMinWidth = 8750,
              kFreeSpaceMinHeight = 3500;
// The column layout is loaded and saved under this one number, so both uses must agree.
constexpr int16_t kGrid = 19;

}  // namespace

FreeSpce::FreeSpce() : forms::Form("FreeSpce") {
  SetHelpContextID(core::help::kNumberLists);
  SetTag("FreeSpce");
  SetCaption("Free Space Search");
  SetMdiChild(true);
  Move(0, 0, kFreeSpaceLoadWidth, kFreeSpaceLoadHeight);
  const auto label = [this](const char* name, int left, int top, int width) {
    auto* l = Add<forms::Label>(name);
    l->Move(left, top, width, 255);
    return l;
  };
  Label2 = label("Label2", 120, 60, 6900);
  Label14 = label("Label14", 120, 360, 1300);
  Label8 = label("Label8", 3600, 360, 1500);
  const auto combo = [this](const char* name, int left, int width) {
    auto* c = Add<forms::ComboBox>(name);
    c->Move(left, 620, width, 315);
    // Fixed pitch, so that the code and name columns of the entries line up.
    c->SetFontName("Andale Mono");
    c->SetFontSize(8.25);
    return c;
  };
  BoxType = combo("BoxType", 120, 3300);
  ReposCode = combo("ReposCode", 3600, 3500);
  Label1 = label("Label1", 120, 1040, 2000);
  Table1 = Add<forms::ListView>("Table1");
  Table1->SetFullRowSelect(true);
  Table1->Move(120, 1300, 7000, 2000);
  Tops = Add<forms::ListBox>("Tops");
  Tops->SetVisible(false);
  const auto button = [this](const char* name, const char* caption, int top) {
    auto* b = Add<forms::CommandButton>(name);
    b->SetText(caption);
    b->Move(7250, top, 1300, 375);
    return b;
  };
  OK = button("OK", "&OK", 120);
  Cancel = button("Cancel", "&Cancel", 560);
  Prv = button("Prv", "&PrvPage", 1200);
  Nxt = button("Nxt", "&NxtPage", 1640);
  CmdPrint = button("CmdPrint", "&Print", 2280);
  Cancel->SetDefault(true);
  Cancel->SetCancel(true);
  // Stay off until a fill has found spaces; Cancel is the default button meanwhile.
  for (forms::CommandButton* b : {OK, Prv, Nxt, CmdPrint}) b->SetEnabled(false);
  PrintDialog1 = Add<forms::CommonDialog>("PrintDialog1");

  for (forms::ComboBox* c : {BoxType, ReposCode}) {
    // After a choice the focus moves on from box type to centre, and from centre to the table.
    forms::Control& next_focus = c == BoxType ? static_cast<forms::Control&>(*ReposCode) : *Table1;
    // Choosing an entry raises Change and Click here: its Click stands for
    // both, and Change is left to typed text.
    c->Change.Connect([this, c, &next_focus] {
      if (c->ListIndex() < 0 || c->Text() != c->List(c->ListIndex())) SelectionChanged(next_focus);
    });
    c->Click.Connect([this, c, &next_focus] {
      SelectionChanged(next_focus);
      c->SetSelStart(0);  // the entry shown from its code
    });
  }
  Table1->DblClick.Connect([this] {
    // A double click counts as OK, but only while OK itself could be pressed.
    if (Table1->ItemCount() > 0 && OK->Enabled()) OK_Click();
  });
  Nxt->Click.Connect([this] { Nxt_Click(); });
  Prv->Click.Connect([this] { Prv_Click(); });
  OK->Click.Connect([this] { OK_Click(); });
  CmdPrint->Click.Connect([this] { CmdPrint_Click(); });
  Cancel->Click.Connect([this] { Cancel_Click(); });
}

// ---- Lifecycle -------------------------------------------------------------------

void FreeSpce::Form_Load() {
  // Paired with UnHookForm in Form_Unload, which also runs when the window gives up while loading.
  app::FocusHooks().HookForm(*this);
  Move(Left(), Top(), kFreeSpaceLoadWidth, kFreeSpaceLoadHeight);
  // Until this is set again, Form_Resize does nothing and Form_Unload saves no column layout.
  loaded_ = false;
  connection_ = app::NextFormConnection;
  // Set before the two lists are loaded below, so that they are read over this window's
  // connection.
  core::db_io_set_connection(connection_);
  instance_ = app::NextFormInstance();
  app::CascadeChildForm(*this, instance_);
  // Lists of box types and centres that could not be read would offer a
  // search among less than there is: the window says so and goes.
  if (!core::LoadBoxTypeList(*BoxType) || !core::LoadRepositoryList(*ReposCode)) {
    Unload();
    return;
  }
  // Gives both combos a blank first entry, so a choice can be taken back; FreeSpaceSelect treats
  // blank as nothing chosen and empties the table.
  BoxType->AddItem("", 0);
  ReposCode->AddItem("", 0);
  load_width_ = Width();
  load_height_ = Height();
  core::SizeControlToCaption(ConfiguredCaption(core::BoxCaptions, 4), *Label14, *this);
  core::SizeControlToCaption(ConfiguredCaption(core::SpaceCaptions, 1), *Label8, *this);
  core::SizeControlToCaption(ConfiguredCaption(core::SpaceCaptions, 12), *Label1, *this);
  // Built from two labels whose captions were set just above, so it has to follow them.
  Label2->SetText("Enter a " + core::Trim(Label8->Text()) + " and " + core::Trim(Label14->Text()) +
                  " to search for.");
  page_.Reset(kFreeSpaceLastColumn);
  const int width = Table1->Width();
  Table1->ClearColumns();
  Table1->InsertColumn(1, "SpaceNo", ConfiguredCaption(core::SpaceCaptions, 0), width * 20 / 85);
  Table1->InsertColumn(2, "Capacity", ConfiguredCaption(core::SpaceCaptions, 10), width * 200 / 85);
  Table1->InsertColumn(3, "SpaceLeft", ConfiguredCaption(core::SpaceCaptions, 12), width * 200 / 85);
  last_box_type_.clear();
  last_centre_.clear();
  // A resize before the first activation only lays the window out and reads no spaces.
  activated_ = false;
  core::LoadGridLayout(*Table1, kGrid);
  loaded_ = true;
}

void FreeSpce::Form_Activate() { activated_ = true; }

void FreeSpce::Form_Unload(int& /*Cancel*/) {
  app::FocusHooks().UnHookForm(*this);
  // A window that went as it opened has no layout of the user's to keep.
  if (loaded_) core::SaveGridLayout(*Table1, kGrid);
}

void FreeSpce::Form_Resize() {
  if (!loaded_) return;
  // Also serves as the guard against re-entry: the size changes below can raise Resize again, and
  // that call returns at once.
  loaded_ = false;
  if (!app::FitMaximisedIntoMainSoon(*this) && WindowState() == forms::vbNormal) {
    // Only widths between 2400 and the minimum are corrected: 5000 becomes 8750, while 2000 stays.
    // The height works the same way with 360 and 3500.
    if (Width() < kFreeSpaceMinWidth && Width() > 2400) SetWidth(kFreeSpaceMinWidth);
    if (Height() < kFreeSpaceMinHeight && Height() > 360) SetHeight(kFreeSpaceMinHeight);
  }
  loaded_ = true;
  // Below its size at load the window lays out as it was at load: its inner
  // size then is the size at load less the frame.
  const int inner_width = Width() < load_width_ ? load_width_ - (Width() - ScaleWidth()) : ScaleWidth();
  const int inner_height = Height() < load_height_ ? load_height_ - (Height() - ScaleHeight()) : ScaleHeight();
  for (forms::CommandButton* b : {OK, Cancel, Prv, Nxt, CmdPrint}) b->SetLeft(inner_width - 100 - b->Width());
  // The lower limits keep a negative width or height from reaching Move when the window is very
  // small.
  Table1->Move(Table1->Left(), Table1->Top(), std::max(OK->Left() - 100 - Table1->Left(), 30),
               std::max(inner_height - 100 - Table1->Top(), 0));
  if (activated_) {
    // Refills from the row now at the top, with as many rows as the new height holds. As this is
    // no new selection, first_space_key_ keeps its value.
    page_mode_ = kRebuild;
    FreeSpaceFill(page_.Empty() ? "" : page_.Cell(1, 1));
  }
  core::FitLastColumn(*Table1);
}

// ---- Selection and pages -----------------------------------------------------------------

int FreeSpce::RowsPerPage() { return core::GFRowsPerPage(*Table1); }

// Text typed without choosing an entry has no list index, so it gives an empty string and counts
// as nothing chosen.
std::string FreeSpce::SelectedEntry(const forms::ComboBox& combo) {
  const int index = combo.ListIndex();
  return index >= 0 && index < combo.ListCount() ? combo.List(index) : "";
}

void FreeSpce::ClearPageStack() {
  Tops->Clear();
  // This empty entry is the bottom of the stack: Prv_Click removes only entries above it.
  Tops->AddItem("");
}

void FreeSpce::SelectionChanged(forms::Control& next_focus) {
  // Must be set before the call, because the fill records the selection's first space only in this
  // mode.
  page_mode_ = kNewSelection;
  FreeSpaceSelect("");
  ClearPageStack();
  next_focus.SetFocus();
}

void FreeSpce::FreeSpaceSelect(std::string start) {
  core::ShowHourglass(*this);
  // A fill turns on what its result allows. Prv is left to Nxt_Click and Prv_Click, and Cancel
  // comes back at the end even after an error.
  for (forms::CommandButton* b : {OK, Cancel, CmdPrint, Prv, Nxt}) b->SetEnabled(false);
  try {
    const std::string box_type = SelectedEntry(*BoxType), centre = SelectedEntry(*ReposCode);
    if (!box_type.empty() && !centre.empty()) {
      // The same pair without a start key is already in the table, so nothing is read again.
      // Paging passes a key and therefore gets through.
      if (box_type != last_box_type_ || centre != last_centre_ || !start.empty()) {
        last_box_type_ = box_type;
        last_centre_ = centre;
        FreeSpaceFill(start);
      } else {
        OK->SetEnabled(Table1->ItemCount() > 0);
      }
    } else {
      // With either choice missing there is nothing to search for, and rows of the former
      // selection must not stay on view.
      page_.Reset(kFreeSpaceLastColumn);
      Table1->ClearItems();
      last_box_type_ = BoxType->Text();
      last_centre_ = ReposCode->Text();
    }
  } catch (const std::exception& error) {
    forms::MsgBox(app::ErrorInfo(error).description, forms::vbInformation, forms::AppTitle());
  }
  core::ShowDefaultPointer(*this);
  Cancel->SetEnabled(true);
}

// Returns the number of spaces taken. The start key comes by value because Nxt_Click passes in
// next_page_key_, which is cleared here before the key is used; a reference would then be empty.
int32_t FreeSpce::FreeSpaceFill(std::string start) {
  Nxt->SetEnabled(false);
  next_page_key_.clear();
  FreeSpacePage result;
  try {
    result = FillFreeSpacePage(page_, BoxTypeOfEntry(SelectedEntry(*BoxType)), CentreOfEntry(SelectedEntry(*ReposCode)),
                               start, page_mode_ == kNewSelection, RowsPerPage());
  } catch (const std::exception& error) {
    // The spaces read before a failure would look like all there are.
    page_.Reset(kFreeSpaceLastColumn);
    forms::MsgBox(app::ErrorInfo(error).description, forms::vbInformation, forms::AppTitle());
  }
  // Kept so that Prv_Click can tell when it is back on the first page; paging and resizing leave
  // it alone.
  if (page_mode_ == kNewSelection && result.taken > 0) first_space_key_ = result.first_space;
  next_page_key_ = result.next_page_key;
  // An empty key means that no further page follows, which is also the outcome after a failed
  // read.
  Nxt->SetEnabled(!next_page_key_.empty());
  Table1->Refresh();
  if (result.taken > 0) {
    OK->SetEnabled(true);
    CmdPrint->SetEnabled(true);
  }
  Table1_Fresh();
  return result.taken;
}

void FreeSpce::Table1_Fresh() { ShowPageInList(*Table1, page_, "BoxNo", 1, kFreeSpaceLastColumn); }

void FreeSpce::Nxt_Click() {
  // The present page's first space must go on the stack before the fill below replaces the page.
  Tops->AddItem(page_.Empty() ? "" : page_.Cell(1, 1));
  page_mode_ = kNextPage;
  FreeSpaceSelect(next_page_key_);
  // FreeSpaceSelect has switched Prv off, so it is switched on only after that call.
  Prv->SetEnabled(true);
  Table1_Fresh();
}

void FreeSpce::Prv_Click() {
  page_mode_ = kPreviousPage;
  // With pages starting at A01, A11 and A21, the stack on the third page is "", A01, A11. Prv
  // reads from A11 and removes it, leaving Prv enabled; the next Prv reads from A01, finds the
  // selection's first space, and leaves both the entry in place and the button off.
  const int top = Tops->ListCount() - 1;
  FreeSpaceSelect(top >= 0 ? Tops->List(top) : "");
  // Off the selection's first page the entry that led here leaves the stack.
  if (!page_.Empty() && !core::SameText(page_.Cell(1, 1), first_space_key_) && top > 0) {
    Prv->SetEnabled(true);
    Tops->RemoveItem(top);
  }
  Table1_Fresh();
}

// ---- OK, Print, Cancel ----------------------------------------------------------------------

void FreeSpce::OK_Click() {
  core::ShowHourglass(*this);
  try {
    const int row = Table1->SelectedItem();
    // The selection is checked against the page's rows before its cell is read.
    if (row <= 0 || row > page_.Rows()) {
      core::Beep();
      core::ShowMessage("Please select Space to display.", forms::vbOKOnly, "");
    } else if (!FindSpace(page_.Cell(row, 1))) {
      core::ShowMessage("No record found with specified space number", forms::vbOKOnly, "");
    } else if (!app::isWindowOpen("Space")) {
      // Reached only when the space was found and no Space window is open; with one already open,
      // OK changes nothing in it.
      app::OpenDetailWindow("Space", "SpaceForm", core::MainConnection);
    }
  } catch (const std::exception& error) {
    core::ShowDefaultPointer(*this);
    core::ReportRunTimeError("FREESPAC", "OK", app::ErrorInfo(error));
  }
  app::EnableMainMenus();
  core::ShowDefaultPointer(*this);
}

void FreeSpce::CmdPrint_Click() {
  reports::ReportOutput output;
  try {
    reports::ReportListKind = reports::kSpaceList;
    // The window and the main menus are off while printing runs, so no other action can start from
    // them until the end of this method.
    SetEnabled(false);
    app::DisableMainMenus();
    if (reports::InitPrintHeader() != 0 && reports::PrinterOpenFileDBox(*this, output)) {
      int32_t printed = 0;
      // Printing scans the whole selection, not just the page on view. If the header fails the
      // scan is skipped, but the footer and EndPrint still run with a count of 0.
      if (reports::PrintSpaceListHeader(output))
        printed = ScanFreeSpaces(BoxTypeOfEntry(SelectedEntry(*BoxType)), CentreOfEntry(SelectedEntry(*ReposCode)),
                                 [&] { return reports::PrintSpaceDetail(output); });
      reports::PrintSpaceListFooter(output, printed);
      // The count is told only when EndPrint returns something other than 0.
      if (reports::EndPrint(*this, output) != 0)
        core::ShowMessage(printed == 1 ? "1 space was printed" : std::to_string(printed) + " spaces were printed",
                          forms::vbOKOnly, "");
    }
  } catch (const std::exception& error) {
    core::SetScreenPointer(0);
    core::ReportRunTimeError("FREESPACE", "CMDPRINT", app::ErrorInfo(error));
  }
  // Whatever happened: the printing dialog goes, the window and menus come back.
  try {
    // Closing has its own try block whose errors are dropped, because a failure here must not keep
    // the window from being enabled again.
    if (output.IsOpen()) output.Close();
    if (reports::CancelDialogShown != 0)
      if (forms::Form* dialog = forms::Forms().FindByName("CanclDlg")) dialog->Unload();
  } catch (const std::exception&) {
  }
  // Both blocks above catch standard exceptions, so these two calls still run after a failed
  // print; without them the window would stay disabled.
  app::EnableMainMenus();
  SetEnabled(true);
}

void FreeSpce::Cancel_Click() {
  // The menus are enabled before the window goes, as they belong to the main window, which stays.
  app::EnableMainMenus();
  Unload();
}

}  // namespace brev::lookups
