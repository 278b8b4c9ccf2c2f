// The internal viewer. Invariants: the file type decides the mode for the
// window's whole life; page files live in this viewer's private folder and
// go with it; a multi-page picture reaches its working file only through
// SavePagesToFile, which replaces the file whole or not at all.
#include "attachments/internal_viewer.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>

#include "app/focus_hooks.h"
#include "app/program_state.h"
#include "attachments/component_entry.h"
#include "attachments/component_files.h"
#include "attachments/current_attachment.h"
#include "attachments/viewer_files.h"
#include "codepage/codepage.h"
#include "core/help_contexts.h"
#include "core/network_paths.h"
#include "core/pick_values.h"
#include "core/session.h"
#include "core/session_windows.h"
#include "core/texts.h"
#include "files/files.h"
#include "files/held_folder.h"
#include "forms/event_dispatch.h"
#include "forms/forms_collection.h"
#include "forms/run_time_error.h"
#include "forms/screen.h"
#include "forms/ui_services.h"
#include "paths/paths.h"
#include "paths/private_folder.h"
#include "reports/save_file_dialog.h"
#include "scanner/scanner.h"

namespace brev::attachments {

namespace {

constexpr int kViewerButtonWidth = 1065, kViewerButtonHeight = 330;
// Number put in the print message when a picture is loaded but the job, the area or the drawing
// failed; with no picture loaded the image control's own code is shown instead.
constexpr int kImagePrintFailed = 4;
const QColor kRotateFill(255, 0, 0);

std::string Posix(const std::string& windows_path) { return paths::ToPosix(windows_path); }

}  // namespace

// Looks the extension up as given. The keys are lower case and have no dot, so the caller lowers
// the text first: "pdf" gives 38, "PDF" or ".pdf" gives -1. A result of -1 sends DetectFileType on
// to look into the file itself.
int16_t ViewTypeOfExtension(const std::string& extension) {
  static const std::map<std::string, int16_t> kTable = {
      {"txt", 1},  {"ini", 1},  {"bat", 1},  {"hex", 2},  {"ico", 4},  {"doc", 5},     {"ami", 7},
      {"dbf", 8},  {"db", 9},   {"wk1", 10}, {"wk2", 10}, {"wk3", 10}, {"xls", 11},    {"zip", 13},
      {"lzh", 14}, {"wb1", 15}, {"wb2", 15}, {"wb3", 15}, {"wmf", 17}, {"qaw", 18},    {"qw", 19},
      {"wps", 20}, {"wdb", 21}, {"wri", 27}, {"ttf", 28}, {"wpd", 9999}, {"wav", 9999}, {"pif", 30},
      {"avi", 32}, {"grp", 31}, {"ppt", 37}, {"pdf", 38},
  };
  const auto found = kTable.find(extension);
  return found == kTable.end() ? -1 : found->second;
}

// Decides only whether Find String stays visible. Types 6, 23 and 25 are not in the extension
// table, so the list covers more than ViewTypeOfExtension can return.
bool IsSearchableType(int16_t type) {
  switch (type) {
    case 1: case 5: case 6: case 7: case 10: case 11: case 15: case 20: case 23: case 25: case 27:
      return true;
    default:
      return false;
  }
}

// Turns the percentage of a zoom option into the image control's zoom, so that pictures scanned at
// different resolutions come out at a like size. On a screen 1920 pixels wide, 1920 / 9.5 rounds
// to 202; at 100% and 200 dots per inch that is 100 * 202 / 200 = 101, then 101 * 0.88 = 88.88.
// Without a usable resolution the percentage is returned as it is, which also avoids a division by
// zero.
double ViewZoomFor(int percent, double x_res, double y_res, int screen_pixels) {
  if (x_res <= 0 || y_res <= 0) return percent;
  // Rounding to the nearest whole number, halves to the even one.
  const double per_column = std::nearbyint(screen_pixels / 9.5);
  return std::nearbyint(percent * per_column / x_res) * 0.88;
}

// Fits the picture into the page with its proportions kept and centres it, enlarging as well as
// shrinking. A 1000 x 500 picture at 100 dpi measures 14400 x 7200; on a 7200 x 7200 page the
// scale is the smaller of 0.5 and 1, so it fills the width and runs from 1800 to 5400 down the
// page. An empty picture or page gives an empty rectangle, which cmdPrint_Click takes as a failed
// print.
QRect PrintAreaFor(QSize picture_pixels, double dpi, QSize page) {
  if (dpi <= 0) dpi = 300;
  const double w = picture_pixels.width() * 1440.0 / dpi, h = picture_pixels.height() * 1440.0 / dpi;
  if (w <= 0 || h <= 0 || page.isEmpty()) return {};
  const double cx = std::nearbyint(page.width() / 2.0), cy = page.height() / 2.0;
  const double s = std::min(page.width() / w, page.height() / h);
  const int left = static_cast<int>(std::lround(cx - s * w / 2)), top = static_cast<int>(std::lround(cy - s * h / 2));
  const int right = static_cast<int>(std::lround(cx + s * w / 2)), bottom = static_cast<int>(std::lround(cy + s * h / 2));
  // A QRect made from two points includes both corners, so one is taken off to keep the width at
  // right - left and the height at bottom - top.
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

InternalViewer::InternalViewer() : Form("frmViewer") {
  SetHelpContextID(core::help::kInternalViewer);
  SetCaption("Internal Viewer");
  Move(0, 0, 10665, 5700);
  // The container decides both the parent and the size: a button inside a frame is 480 square, one
  // on the form takes the standard width and height.
  auto button = [this](const char* name, const char* caption, int left, int top, forms::Container* in = nullptr) {
    forms::CommandButton* made = in ? Add<forms::CommandButton>(name, In(*in)) : Add<forms::CommandButton>(name);
    made->SetCaption(caption);
    made->Move(left, top, in ? 480 : kViewerButtonWidth, in ? 480 : kViewerButtonHeight);
    return made;
  };
  cmdClose = button("cmdClose", "Close", 120, 40);
  cmdClose->SetCancel(true);
  cmdPlay = button("cmdPlay", "Play", 1305, 40);
  cmdPrint = button("cmdPrint", "Print", 2490, 40);
  cmdSaveAs = button("cmdSaveAs", "Save As...", 3675, 40);
  // Append shares its place with Save As, and Insert with Find String. ArrangeButtons spreads the
  // visible ones into a row on the first activation, so these left positions are only provisional.
  cmdAppend = button("cmdAppend", "Append", 3675, 40);
  cmdFindString = button("cmdFindString", "Find String", 4860, 40);
  cmdInsert = button("cmdInsert", "Insert", 4860, 40);
  cmdInvert = button("cmdInvert", "Invert", 3675, 465);
  cmdHelp = button("cmdHelp", "&Help", 4860, 465);

  MagFrame = Add<forms::Frame>("MagFrame");
  MagFrame->Move(120, 330, 3465, 500);
  MagFrame->SetCaption("");
  const std::pair<forms::OptionButton**, const char*> options[] = {
      {&opt50, "50%"}, {&opt75, "75%"}, {&opt100, "100%"}, {&opt150, "150%"}, {&opt200, "200%"}};
  int left = 40;
  // The control's name is its caption without the percent sign, "50%" giving "opt50". Five options
  // of 685 after the first 40 end at 3465, exactly the width of MagFrame, so another option needs
  // a wider frame.
  for (const auto& [option, caption] : options) {
    *option = Add<forms::OptionButton>(std::string("opt") + std::string(caption, std::strlen(caption) - 1),
                                       In(*MagFrame));
    (*option)->SetCaption(caption);
    (*option)->SetFontSize(7.5);
    (*option)->Move(left, 150, 685, 300);
    left += 685;
  }
  // Set before the Click handlers are connected further down, so this cannot call SetZoom while
  // the form is still being built; Form_Load applies the 100% itself.
  opt100->SetValue(true);

  fraOrientation = Add<forms::Frame>("fraOrientation");
  fraOrientation->Move(6000, 0, 2025, 765);
  fraOrientation->SetCaption("Orientation");
  cmdRotateLeft = button("cmdRotateLeft", "L", 60, 210, fraOrientation);
  cmdRotateRight = button("cmdRotateRight", "R", 540, 210, fraOrientation);
  cmdRotateUp = button("cmdRotateUp", "U", 1020, 210, fraOrientation);
  cmdRotateDown = button("cmdRotateDown", "D", 1500, 210, fraOrientation);
  fraNavigation = Add<forms::Frame>("fraNavigation");
  fraNavigation->Move(8120, 0, 2025, 765);
  fraNavigation->SetCaption("Page 1 of 1");
  cmdFirst = button("cmdFirst", "First", 60, 210, fraNavigation);
  cmdPrev = button("cmdPrev", "Prev", 540, 210, fraNavigation);
  cmdNext = button("cmdNext", "Next", 1020, 210, fraNavigation);
  cmdLast = button("cmdLast", "Last", 1500, 210, fraNavigation);

  Mhview1 = Add<doccontrol::DocumentControl>("Mhview1");
  // The document control and the image control start at the same corner. Form_Load makes one of
  // them visible according to the file type, and cmdPrint_Click later tells from their visibility
  // which one to print.
  Mhview1->Move(120, 840, 10050, 4755);
  ImageMan1 = Add<imaging::ImageControl>("ImageMan1");
  ImageMan1->Move(120, 840, 7875, 4755);
  FileDialog1 = Add<forms::CommonDialog>("FileDialog1");
  PrintDialog1 = Add<forms::CommonDialog>("PrintDialog1");
  txtViewError = Add<forms::TextBox>("txtViewError");
  txtViewError->Move(930, 3000, 4215, 615);
  txtViewError->SetFontBold(true);
  txtViewError->SetBackColor(0x0080C0FF);
  txtViewError->SetVisible(false);
  lblFS1 = Add<forms::Label>("lblFS1");
  lblFS1->SetCaption("File Size");
  lblFS1->SetVisible(false);
  lblFS2 = Add<forms::Label>("lblFS2");
  lblFS2->SetVisible(false);

  cmdClose->Click.Connect([this] { cmdClose_Click(); });
  cmdPlay->Click.Connect([this] { Mhview1->DoAction(doccontrol::kActionPlay); });
  cmdPrint->Click.Connect([this] { cmdPrint_Click(); });
  cmdSaveAs->Click.Connect([this] { cmdSaveAs_Click(); });
  cmdAppend->Click.Connect([this] { cmdAppend_Click(); });
  cmdInsert->Click.Connect([this] { cmdInsert_Click(); });
  cmdFindString->Click.Connect([this] { cmdFindString_Click(); });
  cmdInvert->Click.Connect([this] { cmdInvert_Click(); });
  cmdHelp->Click.Connect([this] { cmdHelp_Click(); });
  // The four buttons name absolute orientations, not steps: pressing R twice turns the page once.
  // RotateTo works out the turn from the orientation last set.
  cmdRotateUp->Click.Connect([this] { RotateTo(0); });
  cmdRotateRight->Click.Connect([this] { RotateTo(90); });
  cmdRotateDown->Click.Connect([this] { RotateTo(180); });
  cmdRotateLeft->Click.Connect([this] { RotateTo(270); });
  // The percentage is copied into p because C++17 does not let a lambda capture a structured
  // binding by name, and the copy must outlive the loop.
  for (const auto& [option, percent] : ZoomOptions()) option->Click.Connect([this, p = percent] { SetZoom(p); });
  cmdFirst->Click.Connect([this] { cmdFirst_Click(); });
  cmdPrev->Click.Connect([this] { cmdPrev_Click(); });
  cmdNext->Click.Connect([this] { cmdNext_Click(); });
  cmdLast->Click.Connect([this] { cmdLast_Click(); });
  Mhview1->SearchTextChanged.Connect([this] { Mhview1_SearchTextChanged(); });
  Mhview1->SearchResult.Connect([this](bool found) { Mhview1_SearchResult(found); });
  Mhview1->LoadResult.Connect([this](int code) { Mhview1_LoadResult(code); });
}

// Prepares the window in a fixed order: private folder, margins, the file to show, its type, the
// control that shows it, then caption, zoom and page navigation. The type must be settled before
// the control is chosen, and the margins must be measured before anything is moved.
void InternalViewer::Form_Load() {
  app::FocusHooks().HookForm(*this);
  // The viewer's own folder for page and scan files, in the user's private
  // temporary folder: never inside the program folder, which every user of
  // the installation shares.
  private_folder_ = paths::MakeFreshPrivateFolder(paths::UserTempFolder(), "ImageMan.");
  scan_file_ = private_folder_.empty() ? "" : private_folder_ + "/" + core::Trim(core::UserId) + "_multi.tif";
  view_error_ = false;

  // The margins around the document control are taken from the constructor's layout and kept by
  // Form_Resize for both controls. With the sizes set there they are 840 at the top, 5700 - 4755 -
  // 840 = 105 at the bottom, 120 at the left and 10665 - 10050 - 120 = 495 at the right.
  margin_top_ = Mhview1->Top();
  margin_bottom_ = Height() - Mhview1->Height() - margin_top_;
  margin_left_ = Mhview1->Left();
  margin_right_ = Width() - Mhview1->Width() - margin_left_;

  // A reference, not a copy: the type detected below is written into CurrentComponent, where
  // ArrangeButtons, SaveCurrentPage and Form_Unload read it again.
  ComponentEntry& component = CurrentComponent;
  // With the relational back end a stored component is fetched into a copy that fetched_ holds
  // until Form_Unload. Otherwise a local copy goes before the stored file. A failed fetch is only
  // traced, and loading continues.
  if (!component.stored_name.empty() && core::RelationalBackEnd) {
    fetched_ = FetchStoredFile(component.stored_name);
    if (fetched_.Fetched())
      shown_file_ = fetched_.Path();
    else
      core::TraceMsg(fetched_.Failure());
  } else if (!component.local_copy.empty()) {
    shown_file_ = component.local_copy;
  } else {
    // The record layer stays on the database: the image folder holds none.
    shown_file_ = StoredFilePath(component.stored_name);
  }

  // Detection runs only while the type is still unknown. If it finds nothing either, the type
  // stays kTypeNotViewable and neither branch below loads a file.
  if (component.file_type == kTypeNotViewable) component.file_type = DetectFileType(shown_file_);
  const int16_t type = component.file_type;
  if (type == kTypePicture || type == kTypeMultiPage) {
    Mhview1->SetVisible(false);
    ImageMan1->SetVisible(true);
    // A single picture is loaded from the component's file, a multi-page one from its first page
    // file. The working file of a multi-page picture is not read here; it is written by
    // SavePagesToFile.
    ImageMan1->SetFileName(Posix(type == kTypePicture ? shown_file_ : (PageFiles.empty() ? "" : PageFiles[0])));
    ImageMan1->Refresh();
  } else if (type >= 0 && type != kTypeNotViewable) {
    MagFrame->SetVisible(false);
    // Documents have no zoom frame, so the viewing area moves up into its place: 840 - 500 + 100 =
    // 440. Form_Resize applies the new margin, and as the bottom margin is unchanged the control
    // gains the 400 in height.
    margin_top_ = Mhview1->Top() - MagFrame->Height() + 100;
    ImageMan1->SetVisible(false);
    Mhview1->SetVisible(true);
    Mhview1->SetFileName(Posix(shown_file_));
    Mhview1->Refresh();
  }

  std::string path = shown_file_;
  if (type != kTypeMultiPage) {
    path = core::GetMappedDrive(component.original_name);
    if (path.empty()) path = component.original_name;
  }
  SetCaption("Internal Viewer - " + path);
  SetZoom(100);
  orientation_ = 0;
  SetMousePointer(forms::vbDefault);
  first_activation_ = true;

  // Other types have no pages to step through, so loading ends here and the page counters below
  // are left alone.
  if (type != kTypeMultiPage) {
    for (forms::CommandButton* hidden : {cmdNext, cmdPrev, cmdFirst, cmdLast}) hidden->SetVisible(false);
    return;
  }
  scan_mode_.clear();
  cmdNext->SetEnabled(false);
  cmdPrev->SetEnabled(false);
  for (forms::CommandButton* on : {cmdAppend, cmdInsert, cmdFirst, cmdLast}) on->SetEnabled(true);
  // Pages are counted from 1 while PageFiles is indexed from 0, so page n is PageFiles[n - 1]
  // throughout. The page count starts from PageCounter and is afterwards raised together with the
  // list by the two scan methods.
  current_page_ = 1;
  page_count_ = PageCounter;
  if (PageFiles.size() > 1) cmdNext->SetEnabled(true);
  fraNavigation->SetCaption("Page 1 of " + std::to_string(page_count_));
}

void InternalViewer::Form_Activate() {
  // The buttons are arranged once, on the first activation, because their visibility depends on
  // the file type that Form_Load settles.
  if (first_activation_) {
    first_activation_ = false;
    ArrangeButtons();
  }
  SetLeft(1200);
}

void InternalViewer::Form_Unload(int&) {
  app::FocusHooks().UnHookForm(*this);
  core::DialogOkFlag = 1;
  if (fetched_.Fetched()) {
    // The document control must let go of the fetched file before the holder is replaced, since
    // replacing it removes the copy.
    Mhview1->ReleaseFile();
    fetched_ = FetchedFile();  // the copy goes
  }
  if (CurrentComponent.file_type == kTypeMultiPage && !PageFiles.empty()) files::Kill(PageFiles[0]);
  // The folder is removed through its held parent by name, together with all the page files in it.
  // Whatever must be kept has to be written out before Unload, as cmdClose_Click does.
  if (!private_folder_.empty()) {
    std::string name;
    files::HeldFolder::OfFile(private_folder_, name).RemoveTree(name);
  }
}

// Finds the type in three steps, cheapest first: the extension table, a trial load in the image
// control, then the document control's detection. Both controls are emptied beforehand so that
// neither still holds an earlier file. A listed extension wins without the file being opened.
int16_t InternalViewer::DetectFileType(const std::string& path) {
  ImageMan1->SetFileName("");
  ImageMan1->Refresh();
  Mhview1->SetFileName("");
  Mhview1->Refresh();
  forms::DoEvents();
  std::string extension;
  GetExtension(path, extension);
  const int16_t listed = ViewTypeOfExtension(codepage::ToLower1252(extension));
  if (listed >= 0) return listed;
  ImageMan1->SetFileName(Posix(path));
  // No error code means that the image control could load the file, so it is taken as a picture.
  // On failure the name is cleared again before the document control is asked.
  if (ImageMan1->ErrCode() == 0) return kTypePicture;
  ImageMan1->SetFileName("");
  // The document control's detection, asked of the file without showing it.
  Mhview1->SetViewType(0);
  const int detected = doccontrol::DetectDocumentType(Posix(path));
  // A detected 0 or 2 counts as not viewable. Type 2 is thus given only by the extension "hex",
  // never by detection.
  return detected == 2 || detected == 0 ? kTypeNotViewable : static_cast<int16_t>(detected);
}

// Sets the visibility of the buttons by file type, then closes the gaps in the row. The order of
// the tests matters, as later ones overrule earlier ones.
void InternalViewer::ArrangeButtons() {
  const int16_t t = CurrentComponent.file_type;
  cmdPlay->SetVisible(t == 16);
  if (t == 16) {
    cmdPrint->SetVisible(false);
    cmdFindString->SetVisible(false);
  }
  if (!IsSearchableType(t)) cmdFindString->SetVisible(false);
  if (t != kTypePicture && t != kTypeMultiPage) {
    cmdPrint->SetVisible(t != 16);
    cmdInvert->SetVisible(false);
    fraOrientation->SetVisible(false);
    cmdHelp->SetVisible(false);
  } else {
    cmdFindString->SetVisible(false);
  }
  // Has to follow the branch above, which shows Print for every type that is neither a picture nor
  // 16 and would bring it back for these.
  if (t == 2 || t == 16 || t == 30 || t == 31 || t == 33 || t == 36) cmdPrint->SetVisible(false);
  cmdAppend->SetVisible(t == kTypeMultiPage);
  cmdInsert->SetVisible(t == kTypeMultiPage);
  // Lays the visible buttons out from left to right, 120 apart, starting after Close at 120 + 1065
  // + 120 = 1305. A multi-page picture gets Print at 1305, Save As at 2490, Append at 3675 and
  // Insert at 4860; hidden buttons take no room.
  int x = cmdClose->Left() + cmdClose->Width() + 120;
  for (forms::CommandButton* b : {cmdPlay, cmdPrint, cmdSaveAs, cmdAppend, cmdInsert, cmdFindString}) {
    if (!b->Visible()) continue;
    b->SetLeft(x);
    x += b->Width() + 120;
  }
}

void InternalViewer::Form_Resize() {
  if (WindowState() == forms::vbMinimized) return;
  const bool find_shown = cmdFindString->Visible();
  // The least width keeps the rightmost control in view: Find String where it is shown, otherwise
  // the orientation frame, 6000 + 2025 + 200 = 8225. It depends on where ArrangeButtons has put
  // Find String.
  const int least_width = find_shown ? cmdFindString->Left() + cmdFindString->Width() + 500
                                     : fraOrientation->Left() + fraOrientation->Width() + 200;
  const int least_height = find_shown ? 1410 : 1845;
  // A window below the minimum is enlarged and the method returns, so the controls are never laid
  // out for the too small size.
  if (Width() < least_width || Height() < least_height) {
    Move(Left(), Top(), std::max(Width(), least_width), std::max(Height(), least_height));
    return;
  }
  const int height = Height() - margin_bottom_ - margin_top_;
  const int width = Width() - margin_left_ - margin_right_;
  ImageMan1->SetLeft(margin_left_);
  ImageMan1->SetTop(margin_top_);
  if (height > 0) ImageMan1->SetHeight(height);
  if (width > 0) ImageMan1->SetWidth(width);
  ImageMan1->SetScroll(0, 0);
  ImageMan1->Refresh();
  Mhview1->SetLeft(margin_left_);
  Mhview1->SetTop(margin_top_);
  if (height > 500) Mhview1->SetHeight(height);
  if (width > 0) Mhview1->SetWidth(width);
  Mhview1->Refresh();
  txtViewError->SetVisible(view_error_);
  Window()->update();
}

// Disables the whole form, so that no second click starts work while a page is being changed.
// Calls are not counted: one Busy(false) enables the form however often it was disabled.
void InternalViewer::Busy(bool busy) {
  SetEnabled(!busy);
  SetMousePointer(busy ? forms::vbHourglass : forms::vbDefault);
}

std::array<std::pair<forms::OptionButton*, int>, 5> InternalViewer::ZoomOptions() const {
  return {{{opt50, 50}, {opt75, 75}, {opt100, 100}, {opt150, 150}, {opt200, 200}}};
}

void InternalViewer::SetZoom(int percent) {
  SetEnabled(false);
  // Screen width and TwipsPerPixelX are both in twips, so the quotient is the width in pixels that
  // ViewZoomFor expects.
  const int screen_pixels = forms::Screen::Width() / forms::Screen::TwipsPerPixelX();
  const double zoom = ViewZoomFor(percent, ImageMan1->ImageXRes(), ImageMan1->ImageYRes(), screen_pixels);
  // An unchanged zoom is skipped, which also spares the scroll position: a real change puts it
  // back to the top left corner.
  if (zoom != ImageMan1->Zoom()) {
    SetMousePointer(forms::vbHourglass);
    try {
      ImageMan1->SetZoom(zoom);
      ImageMan1->SetScroll(0, 0);
      ImageMan1->Refresh();
      Window()->update();
    } catch (const std::exception& error) {
      SetMousePointer(forms::vbDefault);
      SetEnabled(true);
      forms::MsgBox(error.what(), forms::vbCritical, "ImageMan Error");
      return;
    }
    SetMousePointer(forms::vbDefault);
  }
  SetEnabled(true);
}

// Applies the chosen percentage again after a page change. The next page may have another
// resolution, and the same percentage then means another zoom value.
void InternalViewer::ApplyZoomOption() {
  for (const auto& [option, percent] : ZoomOptions()) {
    if (option->Value()) SetZoom(percent);
  }
}

// A turned or inverted page replaces its page file; a single picture keeps
// the change on screen only (it has no page file of this viewer).
void InternalViewer::SaveCurrentPage() {
  if (CurrentComponent.file_type != kTypeMultiPage || current_page_ < 1 ||
      current_page_ > static_cast<int>(PageFiles.size())) {
    return;
  }
  // With AppendMode on, the image would be added to the page file as a further page; off, it
  // replaces the one page there. Scanning and SavePagesToFile change the flag too, so it is set
  // before each save.
  ImageMan1->AppendMode = false;
  ImageMan1->SaveImage(Posix(PageFiles[static_cast<size_t>(current_page_ - 1)]));
}

void InternalViewer::RotateTo(int16_t degrees) {
  const double zoom = ImageMan1->Zoom();
  Busy(true);
  // The turn is the old orientation minus the new one, brought into 0 to 359. Going from 0 to 90
  // gives -90, hence 270; going back gives 90. Rotate takes hundredths of a degree, so these are
  // passed as 27000 and 9000. A turn of 0 leaves the picture and its page file untouched.
  int turn = orientation_ - degrees;
  if (turn < 0) turn += 360;
  orientation_ = degrees;
  if (turn > 0) {
    ImageMan1->Rotate(kRotateFill, turn * 100);
    // Puts back the zoom read before the turn, so that the page keeps its size on screen.
    ImageMan1->SetZoom(zoom);
    SaveCurrentPage();
    ImageMan1->Refresh();
  }
  Busy(false);
}

void InternalViewer::cmdInvert_Click() {
  Busy(true);
  ImageMan1->Invert();
  SaveCurrentPage();
  ImageMan1->Refresh();
  Busy(false);
}

// Pictures are drawn into a print job made here, while documents are handed to the document
// control's own print action. Cancelling the printer dialog ends quietly; a job that cannot start,
// an empty area or a failed drawing gives the message.
void InternalViewer::cmdPrint_Click() {
  Busy(true);
  Window()->update();
  try {
    if (ImageMan1->Visible()) {
      PrintDialog1->Flags = forms::cdlPDHidePrintToFile;
      if (PrintDialog1->ShowPrinter()) {
        std::unique_ptr<forms::PrintJob> job = forms::Ui().StartPrintJob(Caption());
        bool printed = false;
        if (job && ImageMan1->HasImage()) {
          job->PrintLine(" ");
          const QRect area = PrintAreaFor(ImageMan1->CurrentPicture().image.size(), ImageMan1->Resolution(),
                                          job->PageSize());
          printed = !area.isEmpty() && job->PrintPicture(ImageMan1->CurrentPicture().image, area);
          job->EndDoc();
        }
        if (!printed) {
          SetMousePointer(forms::vbDefault);
          const int code = ImageMan1->HasImage() ? kImagePrintFailed : imaging::kImageNoImage;
          forms::MsgBox("Can't print image. Err=" + std::to_string(code), forms::vbCritical);
        }
      }
    } else if (Mhview1->Visible()) {
      Mhview1->DoAction(doccontrol::kActionPrint);
    }
  } catch (const std::exception&) {
    // Printing passes errors over.
  }
  Busy(false);
}

void InternalViewer::cmdSaveAs_Click() {
  SetEnabled(false);
  try {
    const ComponentEntry& component = CurrentComponent;
    std::string proposed, extension;
    bool pages_written = true;
    if (component.file_type == kTypeMultiPage) {
      // The pages are first written into the working file, so that the copy saved under the new
      // name holds the latest turns, inversions and scans. If that fails the dialog is not
      // offered.
      pages_written = SavePagesToFile(shown_file_);
      extension = "TIF";
    } else {
      proposed = core::GetMappedDrive(component.original_name);
      GetExtension(component.original_name, extension);
    }
    std::string source = core::RelationalBackEnd ? shown_file_ : StoredFilePath(component.stored_name);
    if (pages_written && reports::ShowSaveFileDialog(*FileDialog1, source, proposed, extension, component.local_copy)) {
      forms::MsgBox("Saving to file was successful.", forms::vbInformation);
    }
  } catch (const std::exception&) {
    // Save As passes errors over.
  }
  SetMousePointer(forms::vbDefault);
  SetEnabled(true);
}

void InternalViewer::cmdHelp_Click() {
  std::string help_file;
  core::DisplayHelp(hWnd(), forms::HELP_CONTEXT, std::to_string(HelpContextID()), help_file);
}

void InternalViewer::cmdClose_Click() {
  // The pages must be in the working file before Unload, because Form_Unload removes the folder
  // that holds them. Other types have nothing to write back.
  if (CurrentComponent.file_type == kTypeMultiPage && !SavePagesToFile(shown_file_)) {
    // The pages are kept (and the window with them) until they can be written.
    forms::MsgBox("Can't write the pages into " + shown_file_ + ".", forms::vbCritical);
    return;
  }
  closing_by_button_ = true;
  Unload();
}

void InternalViewer::SetNavigationCaption() {
  fraNavigation->SetCaption("Page " + std::to_string(current_page_) + " of " + std::to_string(page_count_));
}

void InternalViewer::ShowPage() {
  const size_t index = static_cast<size_t>(current_page_ - 1);
  // The page number is tested before the index is used: page 0 would make the unsigned index wrap
  // to a huge value. A page outside the list clears the picture.
  ImageMan1->SetFileName(current_page_ >= 1 && index < PageFiles.size() ? Posix(PageFiles[index]) : "");
  ApplyZoomOption();
  ImageMan1->Refresh();
  SetNavigationCaption();
}

void InternalViewer::cmdFirst_Click() {
  cmdNext->SetEnabled(true);
  cmdPrev->SetEnabled(false);
  current_page_ = 1;
  ShowPage();
}

void InternalViewer::cmdLast_Click() {
  cmdNext->SetEnabled(false);
  cmdPrev->SetEnabled(true);
  current_page_ = page_count_;
  ShowPage();
}

void InternalViewer::cmdNext_Click() {
  cmdPrev->SetEnabled(true);
  // The page number is held within the count first and the button state is set from the result, so
  // arriving at the last page disables Next at once. cmdPrev_Click mirrors this at page 1.
  if (current_page_ < page_count_) ++current_page_;
  if (current_page_ >= page_count_) cmdNext->SetEnabled(false);
  ShowPage();
}

void InternalViewer::cmdPrev_Click() {
  cmdNext->SetEnabled(true);
  if (current_page_ > 1) --current_page_;
  if (current_page_ <= 1) cmdPrev->SetEnabled(false);
  ShowPage();
}

// Reserves a new, empty page file in the private folder and returns its Windows path, or an empty
// text when the folder cannot be opened or the file cannot be made. The file already exists on
// return; the caller writes its image over it.
std::string InternalViewer::GenTempFileName1() {
  const files::HeldFolder folder = files::HeldFolder::Open(private_folder_);
  if (!folder.IsOpen()) return "";
  static std::mt19937 generator{std::random_device{}()};
  std::uniform_real_distribution<double> fraction(0.0, 1.0);
  for (;;) {
    // The rounded number runs from 1 to 1000000. The remainder below turns 1000000 into "000000",
    // which keeps the name at six digits and well within the buffer.
    const long number = std::lround(fraction(generator) * 999999 + 1);
    char name[16];
    std::snprintf(name, sizeof name, "%06ld.TIF", number % 1000000);
    // Made exclusively: a name another file holds is never taken over.
    const int descriptor = folder.CreateFile(name, O_WRONLY, 0600);
    if (descriptor >= 0) {
      ::close(descriptor);
      return paths::ToWindows(folder.PathOf(name));
    }
    // Only a name already taken is worth another try. Any other error, such as a full disk, would
    // come back each time and keep the loop running for ever.
    if (errno != EEXIST) return "";
  }
}

// Writes the picture now in the image control to a page file of its own. The caller's AppendMode
// is put back afterwards. On failure the user is told, the reserved file is removed and an empty
// name is returned.
std::string InternalViewer::SaveImageToNewPage() {
  std::string name = GenTempFileName1();
  const bool append = ImageMan1->AppendMode;
  ImageMan1->AppendMode = false;  // the page file is new: its one page
  if (!name.empty()) ImageMan1->SaveImage(Posix(name));
  ImageMan1->AppendMode = append;
  if (name.empty() || ImageMan1->ErrCode() != 0) {
    core::Beep();
    forms::MsgBox("Sharing Violation Error.\nPlease close the file '" + ProgramVersionControl().CopySourceFile() +
                      "' and try again later.",
                  forms::vbCritical);
    if (!name.empty()) files::Kill(name);
    name.clear();
  }
  return name;
}

void InternalViewer::AppendScannedPage() {
  ImageMan1->AppendMode = true;
  const std::string name = SaveImageToNewPage();
  ++page_count_;
  PageFiles.push_back(name);
  if (!fraNavigation->Visible()) fraNavigation->SetVisible(true);
}

// Puts the scanned page before the current one: on page 3 it goes in at index 2, becomes page 3
// and pushes the old page 3 to 4. The index is held within the list, so an empty list is filled
// from its start.
void InternalViewer::InsertScannedPage() {
  const std::string name = SaveImageToNewPage();
  ImageMan1->AppendMode = true;
  ++page_count_;
  if (!fraNavigation->Visible()) fraNavigation->SetVisible(true);
  const size_t at = std::min(static_cast<size_t>(std::max<int>(current_page_ - 1, 0)), PageFiles.size());
  PageFiles.insert(PageFiles.begin() + static_cast<std::ptrdiff_t>(at), name);
  cmdNext->SetEnabled(true);
  cmdPrev->SetEnabled(false);
}

// Runs a whole acquisition before returning, although the pages arrive as events: it keeps the
// event queue going until Scan1_Scan reports the end. True means that the last page or error
// reported was a good page, so at least one page has been taken in.
bool InternalViewer::ScanImage() {
  scanner::Scanner& scanner = scanner::ProgramScanner();
  try {
    if (scanner.SourceName(0).empty()) scanner.SelectSource();
    // Cleared before Acquire, since events may set these flags as soon as it is called.
    scan_ended_ = last_page_done_ = last_page_good_ = false;
    last_scan_error_ = 0;
    if (!scan_file_.empty()) {
      std::string name;
      files::HeldFolder::OfFile(scan_file_, name).RemoveName(name);
    }
    scanner.SetSetting(11, 1);
    scanner.SetSetting(4, 100);
    scanner.SetSetting(2, 125);
    scanner.SetSetting(13, 0);
    scanner.events = [this](const scanner::ScanEvent& event) {
      forms::RunHandler(this, "Scan1_Scan", [&] { Scan1_Scan(event.kind, event.error, event.page); });
    };
    scanner.Acquire(true);
    while (!scan_ended_) {
      forms::DoEvents();
      if (!scan_ended_) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
  } catch (const std::exception& error) {
    const core::RunTimeErrorInfo info = app::ErrorInfo(error);
    forms::MsgBox("ScanImage: " + info.description + " (" + std::to_string(info.number) + ")", forms::vbInformation,
                  forms::AppTitle());
    last_page_good_ = false;
  }
  // The handler refers to this viewer, so it is taken off after success and failure alike; a later
  // scanner event must not reach a window that is gone.
  scanner.events = nullptr;
  SetMousePointer(forms::vbDefault);
  return last_page_good_;
}

// Takes each page into the image control, from where the append or insert method saves it. Errors
// are reported here and do not travel back into the scanner's code.
void InternalViewer::Scan1_Scan(int kind, int error, const imaging::Picture& page) {
  try {
    SetMousePointer(forms::vbHourglass);
    if (kind == scanner::kPageReady && error == 0) {
      ImageMan1->TakeImage(page);
      ++acquired_;
      if (scan_mode_ == "Insert") {
        // From the second page on, the insertion point moves forward, so that the pages stay in
        // scan order. With two pages scanned on page 3, the first goes to index 2 and the second
        // to index 3.
        if (acquired_ > 1) ++current_page_;
        InsertScannedPage();
      } else {
        AppendScannedPage();
      }
      last_page_done_ = false;
      last_page_good_ = true;
    } else if (kind == scanner::kAcquisitionEnded) {
      scan_ended_ = true;
      last_page_done_ = true;
    }
    // An error marks the scan as failed but does not end the wait; only the end of the acquisition
    // does. A good page after it sets the mark back to good.
    if (error != 0) {
      last_page_good_ = false;
      last_scan_error_ = error;
    }
  } catch (const std::exception& failure) {
    const core::RunTimeErrorInfo info = app::ErrorInfo(failure);
    forms::MsgBox("frmViewer.Scan1.Scan: " + info.description + " (" + std::to_string(info.number) + ")",
                  forms::vbCritical, forms::AppTitle());
  }
}

void InternalViewer::cmdAppend_Click() {
  acquired_ = 0;
  scan_mode_ = "Append";
  if (!ScanImage()) return;
  // Goes to the first of the new pages: with 5 pages after adding 2, that is 5 - 2 + 1 = 4.
  current_page_ = static_cast<int16_t>(page_count_ - acquired_ + 1);
  ShowPage();
  cmdPrev->SetEnabled(true);
  cmdLast->SetEnabled(true);
  cmdFirst->SetEnabled(true);
  cmdNext->SetEnabled(current_page_ < page_count_);
}

void InternalViewer::cmdInsert_Click() {
  acquired_ = 0;
  scan_mode_ = "Insert";
  if (!ScanImage()) return;
  // Undoes the steps Scan1_Scan made, to show the first inserted page. Two pages inserted at page
  // 3 leave the current page at 4, and 4 + 1 - 2 = 3.
  current_page_ = static_cast<int16_t>(current_page_ + 1 - acquired_);
  ShowPage();
  cmdInsert->SetEnabled(true);
  cmdLast->SetEnabled(true);
  cmdFirst->SetEnabled(true);
}

// Joins the page files into one file and puts it in the target's place. Every failure returns
// false before the target is replaced. With no pages there is nothing to write, and the target
// stays as it is.
bool InternalViewer::SavePagesToFile(const std::string& target) {
  if (PageFiles.empty()) return true;
  const std::string target_file = Posix(target);
  if (target_file.empty()) return false;
  // The pages go into a file of the viewer's private folder, which then
  // replaces the target whole, at the descriptor of the target's folder (it
  // may be the shared component store), keeping the target's mode.
  const files::HeldFolder pages = files::HeldFolder::Open(private_folder_);
  std::string staging;
  const int descriptor = pages.IsOpen() ? pages.CreateFresh("Pages.", ".tif", O_RDONLY, 0600, staging) : -1;
  if (descriptor < 0) return false;
  bool written = true;
  // The first page starts the file afresh; AppendMode is switched on after it, so that the
  // following pages are added behind it.
  ImageMan1->AppendMode = false;
  for (const std::string& page : PageFiles) {
    ImageMan1->SetFileName(Posix(page));
    ImageMan1->SaveImage(pages.PathOf(staging));
    if (ImageMan1->ErrCode() != 0) {
      written = false;
      break;
    }
    ImageMan1->AppendMode = true;
  }
  if (written) {
    std::string name;
    const files::HeldFolder into = files::HeldFolder::OfFile(target_file, name);
    struct stat old {};
    // An existing target passes on its permission bits, and a new one gets the mode its folder
    // gives to new files. The name itself is examined, without following a symbolic link.
    const mode_t mode = into.IsOpen() && fstatat(into.fd(), name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0
                            ? old.st_mode & 07777
                            : into.NewFileMode();
    written = into.IsOpen() && into.ReplaceWhole(name, descriptor, mode);
  }
  pages.RemoveMade(staging, descriptor);
  ::close(descriptor);
  // The loop has left another page in the image control, so the current one is loaded again,
  // whether or not the writing succeeded.
  const size_t index = static_cast<size_t>(std::max<int>(current_page_ - 1, 0));
  ImageMan1->SetFileName(index < PageFiles.size() ? Posix(PageFiles[index]) : "");
  return written;
}

void InternalViewer::cmdFindString_Click() {
  try {
    SetEnabled(false);
    // Starts each find afresh: no hit so far and no remembered text, so the first text entered
    // counts as new even if it was the last one searched for before.
    found_ = false;
    Mhview1->MatchCase = false;
    Mhview1->WholeWord = false;
    Mhview1->SetSearchText("");
    last_search_.clear();
    forms::Load<FindDialog>(*this).Show(forms::vbModal);
  } catch (const std::exception&) {
    // Find passes errors over.
  }
  SetEnabled(true);
  Window()->update();
  SetFocus();
}

void InternalViewer::Mhview1_SearchTextChanged() {
  // Only a different text forgets the earlier hits. Find Next sets the same text again, and found_
  // has to survive that for the closing message to be right.
  if (Mhview1->WorkingSearchText() != last_search_) {
    found_ = false;
    last_search_ = Mhview1->WorkingSearchText();
  }
}

void InternalViewer::Mhview1_SearchResult(bool found) {
  if (found) {
    found_ = true;
    Mhview1->FoundFlag = true;
    Mhview1->Refresh();
    return;
  }
  // Tells the end of the hits from no hit at all. A word that occurs twice is found twice, and the
  // next search says only that searching was finished; a word that never occurs is reported as not
  // found.
  forms::MsgBox(found_ ? "Searching was finished." : "Searching was finished.\nThe search item was not found.",
                forms::vbInformation);
}

void InternalViewer::Mhview1_LoadResult(int code) {
  if (code == 0) return;
  forms::MsgBox("Error " + std::to_string(code) + " loading file " + std::to_string(code), forms::vbCritical);
  // Remembered for Form_Resize, which shows or hides the error box by it; Form_Load clears it.
  view_error_ = true;
}

// The dialog works on the viewer's document control through a reference, so the viewer must
// outlive it; showing it modally from cmdFindString_Click ensures that.
FindDialog::FindDialog(InternalViewer& viewer) : Form("frmFind"), viewer_(viewer) {
  SetHelpContextID(core::help::kInternalViewer);
  SetCaption("Find");
  Move(0, 0, 5400, 1500);
  lblFind = Add<forms::Label>("lblFind");
  lblFind->SetCaption("Find What");
  lblFind->Move(120, 150, 1000, 285);
  txtFind = Add<forms::TextBox>("txtFind");
  txtFind->Move(1200, 120, 2600, 315);
  cmdFind = Add<forms::CommandButton>("cmdFind");
  cmdFind->SetCaption("Find Next");
  cmdFind->SetDefault(true);
  cmdFind->Move(4000, 120, 1200, 330);
  cmdCancel = Add<forms::CommandButton>("cmdCancel");
  cmdCancel->SetCaption("Cancel");
  cmdCancel->SetCancel(true);
  cmdCancel->Move(4000, 540, 1200, 330);
  cmdFind->Click.Connect([this] { cmdFind_Click(); });
  cmdCancel->Click.Connect([this] { Unload(); });
}

void FindDialog::Form_Load() {
  app::FocusHooks().HookForm(*this);
  viewer_.Mhview1->SetSearchText("");
}

void FindDialog::Form_Unload(int&) { app::FocusHooks().UnHookForm(*this); }

void FindDialog::cmdFind_Click() {
  // Blanks around the text are dropped, so a text of blanks alone counts as empty and is refused.
  const std::string text = core::Trim(txtFind->Text());
  if (text.empty()) {
    forms::MsgBox("There is nothing to find.", forms::vbExclamation);
    txtFind->SetFocus();
    return;
  }
  // Hands the text to the document control; the outcome comes back through the viewer's
  // Mhview1_SearchResult. The dialog stays open, so that Find Next can be pressed again.
  viewer_.Mhview1->SetSearchText(text);
}

}  // namespace brev::attachments
