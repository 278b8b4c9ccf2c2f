// The Version List. Invariants: a version and its component are paired by
// key (attachment, version), never by position; the list is read afresh from
// VERS and COMP when the window opens and before a check-out, cancel or
// check-in, which the version control writes (check_outs.h) and the window
// asks for and shows; a check-out says so only once it is written, and a
// check-in whose version is no longer the newest is asked about or refused
// before anything is written.
#include "attachments/version_list.h"

#include <QTime>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "app/available_forms.h"
#include "app/child_forms.h"
#include "app/focus_hooks.h"
#include "attachments/attachment_context.h"
#include "attachments/component_files.h"
#include "attachments/internal_viewer.h"
#include "attachments/secure_store.h"
#include "attachments/viewer_files.h"
#include "codepage/codepage.h"
#include "core/audit_trail.h"
#include "core/configuration.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/help_contexts.h"
#include "core/list_fillers.h"
#include "core/network_paths.h"
#include "core/pick_values.h"
#include "core/record_layer.h"
#include "core/scope_exit.h"
#include "core/rights.h"
#include "core/session.h"
#include "core/session_windows.h"
#include "core/texts.h"
#include "core/unreachable_records.h"
#include "files/files.h"
#include "forms/forms_collection.h"
#include "forms/keys.h"
#include "forms/screen.h"
#include "forms/ui_services.h"
#include "paths/paths.h"
#include "profile/profile.h"
#include "recordio/recordio.h"
#include "reports/documents_folder.h"
#include "reports/save_file_dialog.h"
#include "level_texts.h"

namespace brev::attachments {

namespace fs = std::filesystem;

// Set once a check-in has been written, and read by cmdCancel_Click, which commits the work areas
// only when it is true. Form_Activate clears it at each activation of the window.
bool VersionsCheckedIn = false;
bool UseKodakViewer = false;

namespace {

// The button column: the constructor and the restacking in ArrangeForUse both use these, so a
// button moved there keeps the place and size it was made with.
constexpr int kVersionsButtonLeft = 8100, kVersionsButtonWidth = 1545, kVersionsButtonHeight = 330;
// In the same units as Move. The list ends at 615 + 2595 = 3210, which the lower height holds; the
// scanning frame runs from 3255 to 3735 and needs the higher one.
constexpr int kViewHeight = 3700, kMaintenanceHeight = 4300;
// Overwrite prompt, hide read-only, share aware. A check-out makes a new
// file where the user says: no question whether to create it.
constexpr int kCheckOutFlags = 16390;
// The sum is 4 + 8 + 4096 + 16384, in the order the flags are named here. "Keep folder" stops the
// dialog from changing the process's current folder.
constexpr int kCheckInFlags = 20492;   // hide read-only, keep folder, file must exist, share aware

// Keeps the trailing separator, so that FolderPart(x) + NamePart(y) makes a path without adding
// one: "C:\WORK\A.DOC" gives "C:\WORK\". A name without a separator gives an empty string.
std::string FolderPart(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Commas go in from the right, so that an insertion never shifts the places still to come: 1234567
// gets one at 4, then one at 1, and becomes "1,234,567". With three digits the first place is 0
// and the loop does not run, so no comma leads the number.
std::string GroupedNumber(int64_t value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
  return value < 0 ? "-" + digits : digits;
}

int MsgBox(const std::string& prompt, int buttons, const std::string& title = {}) {
  return forms::Ui().MsgBox(prompt, buttons, title);
}

// What the user hears when another workstation changed the versions after
// the list was shown, so that a choice made on the list may rest on what is
// no longer so.
constexpr const char* kVersionsChanged =
    "The versions of this file were changed on another workstation; the list now shows them as they are. Please "
    "try again.";

// The versions' records could not be read: the user is told why, and that
// it is not another user's doing.
void ReportVersionsUnread(int16_t status) {
  MsgBox(status == core::kUnreachable ? core::UnreachableRecordsMessage()
                                      : "The versions could not be read (status " + std::to_string(status) + ").",
         forms::vbExclamation);
}

}  // namespace

// Codes without a name here, such as 22, 34 or 35, give an empty string. Type 1000 and scanned
// images do not come this far from FileTypeCaption, which answers "Image" for them itself.
std::string FileTypeName(int16_t code) {
  switch (code) {
    case 0: return "Automatic (Default)";
    case 1: return "ASCII";
    case 2: return "Hex";
    case 3: return "Graphic";
    case 4: return "Icon";
    case 5: return "Microsoft Word";
    case 6: return "WordPerfect";
    case 7: return "AMI Pro";
    case 8: return "DBase";
    case 9: return "Paradox";
    case 10: case 12: return "Lotus";
    case 11: return "Microsoft Excel";
    case 13: return "ZIP Compressed File";
    case 14: return "LZH Compressed File";
    case 15: return "Quatro Pro for Windows";
    case 16: return "Windows Sound File";
    case 17: return "Windows META File";
    case 18: return "Q & A for Windows";
    case 19: return "Q & A for DOS";
    case 20: return "Microsoft Works Document";
    case 21: return "Microsoft Works Database";
    case 23: return "WordPerfect 6";
    case 24: return "Microsoft Works 3";
    case 25: return "Microsoft Excel 5";
    case 26: return "Microsoft Works 3 Database";
    case 27: return "Microsoft Write";
    case 28: return "True Type Font";
    case 29: return "Program (EXE)";
    case 30: return "Windows Program Information File (PIF)";
    case 31: return "Program Manager Group (GRP)";
    case 32: return "AVI Video File";
    case 33: return "Generic File";
    case 36: return "Font";
    default: return "";
  }
}

// Takes just the digits of the stored time, so it does not matter whether it was written with
// separators. "9:30:05" and "93005" both become "093005" and are shown as 09:30:05 in the
// profile's pattern. No digits, or more than six, leave the date alone, followed by a space.
std::string VersionDateTimeText(const VersionEntry& version) {
  std::string digits;
  for (char c : version.time)
    if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
  std::string time;
  if (!digits.empty() && digits.size() <= 6) {
    digits.insert(0, 6 - digits.size(), '0');
    const QTime value(std::stoi(digits.substr(0, 2)), std::stoi(digits.substr(2, 2)), std::stoi(digits.substr(4, 2)));
    // Digits that make no real time, such as "250000", are still shown as 25:00:00 instead of as
    // an empty text.
    time = value.isValid() ? value.toString(QString::fromStdString(profile::LongTimePattern())).toStdString()
                           : digits.substr(0, 2) + ":" + digits.substr(2, 2) + ":" + digits.substr(4, 2);
  }
  return core::ValueText(version.date) + " " + time;
}

// One list line: five columns parted by tabs, in the order of the headings in FillVersionList.
// RewriteLine relies on the size being the last column. The check-out date is shown only while the
// version is marked as checked out, so a date left in the record does not appear.
std::string VersionLine(const VersionEntry& version, bool found, int32_t size) {
  return version.description + "\t" + version.checked_out_by + "\t" + (version.checked_out ? version.checkout_date : "") +
         "\t" + VersionDateTimeText(version) + "\t" + (found ? GroupedNumber(size) : "File not found");
}

// Opens the window for one attachment. CurrentAttachment and AttachmentContext are how the window
// learns what to show and in which mode, so both must be set before Show: Form_Load and
// ArrangeForUse read them.
void ShowVersionList(int32_t document_no, const AttachmentEntry& attachment, bool whole_entry) {
  VersionControl& versions = ProgramVersionControl();
  if (whole_entry) {
    CurrentAttachment = attachment;
    versions.InitVersionControl(document_no, true);
  } else {
    // Only the number is known: the rest (the caption's description among
    // it) comes from the document's attachments as just read, never from
    // the attachment shown before.
    CurrentAttachment = AttachmentEntry{};
    // Set before the lookup, because Form_Load finds the versions by this number. If the
    // attachment is not found, the window still opens with the right number and an empty
    // description.
    CurrentAttachment.attachment_no = attachment.attachment_no;
    versions.InitVersionControl(document_no, true);
    if (const int16_t index = versions.FindAttachmentEntry(0, attachment.attachment_no); index >= 0)
      versions.GetAttachmentEntry(0, index, CurrentAttachment);
  }
  AttachmentContext = kViewingContext;
  if (app::FormAvailable("frmViewer")) app::LoadForm("frmViewer");
  // A modal Show comes back only when the window is closed; the viewer and the work areas must
  // therefore be cleared after it and not before.
  app::NewForm("frmVer").Show(forms::vbModal);
  if (forms::Form* viewer = app::LoadedForm("frmViewer")) viewer->Unload();
  versions.ClearWorkAreas();
}

// Makes the controls and joins their events; no record is read until Form_Load. The positions are
// starting ones, which ArrangeForUse changes by mode and by the user's rights.
VersionList::VersionList() : Form("frmVer"), versions_(ProgramVersionControl()) {
  SetHelpContextID(core::help::kVersions);
  SetCaption("Version List");
  SetBorderStyle(forms::vbFixedSingle);
  SetControlBox(false);
  SetMinButton(false);
  SetMaxButton(false);
  Move(0, 0, 9810, kViewHeight);

  lblFName = Add<forms::Label>("lblFName");
  lblFName->Move(120, 60, 7785, 255);
  lblFName->SetForeColor(0x000000FF);
  txtTitle = Add<forms::MultiLineTextBox>("txtTitle");
  txtTitle->Move(120, 330, 7785, 285);
  txtTitle->SetLocked(true);
  lstVerList = Add<forms::ListBox>("lstVerList");
  lstVerList->Move(120, 615, 7785, 2595);

  auto button = [this](const char* name, const char* caption, int top) {
    forms::CommandButton* made = Add<forms::CommandButton>(name);
    made->SetCaption(caption);
    made->Move(kVersionsButtonLeft, top, kVersionsButtonWidth, kVersionsButtonHeight);
    return made;
  };
  cmdOK = button("cmdOK", "OK", 165);
  cmdCancel = button("cmdCancel", "Cancel", 505);
  // Both default and cancel button, so Enter and Esc alike close the window instead of starting an
  // action on a version.
  cmdCancel->SetDefault(true);
  cmdCancel->SetCancel(true);
  cmdView = button("cmdView", "&View", 845);
  cmdAdd = button("cmdAdd", "Add", 855);
  cmdDelete = button("cmdDelete", "Delete", 1200);
  cmdSaveAs = button("cmdSaveAs", "Save &As...", 1185);
  cmdCheckOut = button("cmdCheckOut", "Check &Out", 1525);
  cmdCheckIn = button("cmdCheckIn", "Check &In", 1865);
  cmdUndo = button("cmdUndo", "Cancel Check Out", 2205);
  cmdHelp = button("cmdHelp", "&Help", 2280);

  fraMode = Add<forms::Frame>("fraMode");
  fraMode->SetCaption("Mode");
  fraMode->Move(120, 3255, 2640, 480);
  // Made inside the frame, so its position counts from the frame's corner and it shares one choice
  // with optRead.
  optScan = Add<forms::OptionButton>("optScan", In(*fraMode));
  optScan->SetCaption("Scan");
  optScan->Move(120, 180, 1000, 255);
  optRead = Add<forms::OptionButton>("optRead", In(*fraMode));
  optRead->SetCaption("Read");
  optRead->Move(1320, 180, 1000, 255);
  Label2 = Add<forms::Label>("Label2");
  Label2->SetCaption("Current Scanner:");
  Label2->Move(2880, 3330, 1335, 255);
  labCurrentScanner = Add<forms::Label>("labCurrentScanner");
  labCurrentScanner->SetCaption("Default Twain Device");
  labCurrentScanner->Move(4260, 3330, 3645, 255);
  mnuOptions = AddMenu("mnuOptions", "&Select Source");
  ImageMan1 = Add<imaging::ImageControl>("ImageMan1");
  ImageMan1->Move(0, 0, 15, 15);
  ImageMan1->SetVisible(false);
  // Serves check-out and Save As, while dlgFile serves check-in, so the folder and filter left by
  // one direction are not carried into the other.
  FileDialog1 = Add<forms::CommonDialog>("FileDialog1");
  dlgFile = Add<forms::CommonDialog>("dlgFile");

  cmdCancel->Click.Connect([this] { cmdCancel_Click(); });
  cmdView->Click.Connect([this] { View(); });
  cmdSaveAs->Click.Connect([this] { cmdSaveAs_Click(); });
  cmdCheckOut->Click.Connect([this] { cmdCheckOut_Click(); });
  cmdCheckIn->Click.Connect([this] { cmdCheckIn_Click(); });
  cmdUndo->Click.Connect([this] { cmdUndo_Click(); });
  cmdHelp->Click.Connect([this] { cmdHelp_Click(); });
  // Clicks are ignored until the first activation: while Form_Load fills the list, FillVersionList
  // calls ShowSelectedVersion itself once the lines are complete.
  lstVerList->Click.Connect([this] {
    if (!first_activation_pending_) ShowSelectedVersion();
  });
  // A double click follows the View button's state, so a file for which View is disabled, such as
  // a ZIP, cannot be opened this way either.
  lstVerList->DblClick.Connect([this] {
    if (cmdView->Enabled()) View();
  });
  lstVerList->KeyUp.Connect([this](int& key_code, int) {
    if (key_code == forms::vbKeyUp || key_code == forms::vbKeyDown) ShowSelectedVersion();
  });
  // The locked title box holds the column headings; focus is passed on so that the arrow keys work
  // on the list.
  txtTitle->GotFocus.Connect([this] { lstVerList->SetFocus(); });
}

// The order matters: the attachment number first, then the fresh rows, then the work areas, and
// only then the list, which reads through the area numbers. An exception ends the loading with a
// message instead of leaving the handler.
void VersionList::Form_Load() {
  try {
    app::FocusHooks().HookForm(*this);
    txtTitle->SetBackColor(BackColor());
    // Must be true before FillVersionList runs, as it keeps the list's Click handler quiet while
    // lines are added and selected.
    first_activation_pending_ = true;
    app::PlaceBelowActiveForm(*this);
    attachment_no_ = CurrentAttachment.attachment_no;
    SetCaption(CurrentAttachment.description + " - Version List");
    // The opener may have loaded the document long ago (an attachment list
    // that stayed open): the list shows the versions as they are now, or
    // as loaded after the user was told why they could not be read.
    int16_t unread = 0;
    // The status is kept and reported after the list is filled, so the message appears once the
    // user has something to look at.
    versions_.RefreshAttachmentRows(attachment_no_, &unread);
    // The area numbers are kept because later lookups go through them and Form_Unload pops exactly
    // these two.
    version_area_ = versions_.PushWorkArea(kVersionTable);
    component_area_ = versions_.PushWorkArea(kComponentTable);
    FillVersionList();
    UpdateButtons();
    if (unread != 0) ReportVersionsUnread(unread);
    FindImagingViewer();
    core::SetField(core::CONF_key, std::string("C00"));
    core::db_io_read(kConf, 0, 0);
    // "Y" limits check-out to the newest version, and makes MayCheckInOverNewer refuse instead of
    // ask. If the configuration record cannot be read, the flag stays as it was.
    if (core::db_io_erc == 0) check_out_latest_only_ = core::SameText(core::FieldText(core::CONF_version_switch), "Y");
  } catch (const std::exception& error) {
    MsgBox(error.what(), forms::vbInformation, forms::AppTitle());
  }
}

void VersionList::Form_Activate() {
  VersionsCheckedIn = false;
  if (!first_activation_pending_) return;
  // Cleared before Show, so that an activation caused by Show returns early and does not arrange
  // the window again.
  first_activation_pending_ = false;
  ArrangeForUse();
  Show();
}

// Any one of the three is enough: either viewing context, or a version control that is in
// view-only mode whatever the context.
bool VersionList::Viewing() const {
  return AttachmentContext == kContextViewList || AttachmentContext == kViewingContext || versions_.ViewOnlyMode();
}

void VersionList::ArrangeForUse() {
  const bool viewing = Viewing();
  // The casts give the three controls one common pointer type, which the braced list needs for its
  // element type to be deduced.
  for (forms::Control* scanning : {static_cast<forms::Control*>(fraMode), static_cast<forms::Control*>(Label2),
                                   static_cast<forms::Control*>(labCurrentScanner)})
    scanning->SetVisible(!viewing);
  mnuOptions->SetVisible(!viewing);
  if (viewing) {
    cmdOK->SetVisible(false);
    cmdAdd->SetVisible(false);
    cmdDelete->SetVisible(false);
    int top = 165;
    // Restacks six buttons from 165 in steps of 340: 165, 505, 845, 1185, 1525 and 1865. The last
    // ends at 2195, which leaves room for Help at 2280; one more button in this list would run
    // into it.
    for (forms::CommandButton* b : {cmdCancel, cmdView, cmdSaveAs, cmdCheckOut, cmdCheckIn, cmdUndo}) {
      b->Move(kVersionsButtonLeft, top, kVersionsButtonWidth, kVersionsButtonHeight);
      top += kVersionsButtonHeight + 10;
    }
    cmdHelp->SetTop(2280);
    SetHeight(kViewHeight);
    return;
  }
  // Maintenance: OK, Cancel, View, Add and Delete by the user's rights.
  cmdAdd->SetVisible(versions_.AddAllowed());
  // Without the right to add, Delete takes Add's place at 855. This comes before the test for
  // Delete below, which reads Delete's top.
  if (!versions_.AddAllowed()) cmdDelete->SetTop(cmdAdd->Top());
  if (!versions_.DeleteAllowed()) {
    cmdDelete->SetVisible(false);
    // Read before View is moved, since Save As takes the place View leaves. With Add allowed and
    // Delete not, View goes from 845 to 1200 and Save As from 1185 to 845.
    const int view_top = cmdView->Top();
    cmdView->SetTop(cmdDelete->Top());
    cmdSaveAs->SetTop(view_top);
  }
  SetHeight(fraMode->Visible() ? kMaintenanceHeight : kViewHeight);
}

// Undoes what opening and viewing set up. The secure transfers look up components through
// component_area_, so they must come before the work areas are popped.
void VersionList::Form_Unload(int&) {
  app::FocusHooks().UnHookForm(*this);
  if (SecureComponentsEnabled()) {
    for (const VersionEntry& version : versions_.Versions(0)) {
      if (version.attachment_no != attachment_no_) continue;
      const int16_t c = versions_.FindComponentEntry(component_area_, attachment_no_, version.version_no);
      if (c < 0) continue;
      const std::string& stored = versions_.Components(component_area_)[c].stored_name;
      if (core::Trim(stored).empty()) continue;
      core::TraceMsg("Component Filename: " + stored);
      // Pairs with the calls made with -1 when the list was filled or a version's file was
      // prepared. Versions without a component or with a blank stored name are passed over.
      SecureComponentTransfer(stored, 1);
    }
  }
  // No copy made for viewing outlives the window, however it was closed.
  for (const std::string& file : temporary_files_) files::Kill(file);
  temporary_files_.clear();
  versions_.PopWorkArea(kVersionTable, version_area_);
  versions_.PopWorkArea(kComponentTable, component_area_);
  files::Kill(core::GetProgramPath() + "multi.tif");
}

// Rebuilds the list from the work areas and selects the top line. On the way it overwrites
// current_file_, current_extension_, checked_out_path_ and current_version_no_, which keep the
// values of the last version walked until a selection or an action sets them again.
void VersionList::FillVersionList() {
  current_file_.clear();
  current_extension_.clear();
  std::vector<std::string> headings = {" Version Number", "Checked out", "Checked out Date", "Modified Date",
                                       "Size (bytes)"};
  // The widths are given as sample text, one sample for each of the five headings. A new column
  // needs a sample, a heading, a higher count, and a place in VersionLine and RewriteLine.
  core::SetListTabStops(*this, *txtTitle, *lstVerList,
                        {std::string(14, 'X'), std::string(8, 'W'), std::string(13, 'X'), std::string(18, 'X'),
                         std::string(10, 'X')},
                        headings, 5);
  lstVerList->Clear();
  // -1 stands for "no line yet" and is none of the image types tested after the loop.
  int16_t last_type = -1;
  // Walks from the last entry to the first, so later entries stand higher in the list. With no
  // entries the index starts at -1 and the loop does not run.
  for (int16_t i = static_cast<int16_t>(versions_.EntryCount(kVersionTable, version_area_) - 1); i >= 0; --i) {
    VersionEntry version;
    versions_.GetVersionEntry(version_area_, i, version);
    if (version.attachment_no != attachment_no_ || version.state == kDeleted) continue;
    // Set before the component is looked at, so it also takes the number of a version that gets no
    // line. cmdCancel_Click uses it to choose whose local copies to remove.
    current_version_no_ = version.version_no;
    // The version's component by key: a version whose components are all
    // deleted has no line.
    ComponentEntry component;
    bool deleted_only = false;
    const int16_t c = versions_.FindComponentEntry(component_area_, attachment_no_, version.version_no);
    if (c >= 0) {
      versions_.GetComponentEntry(component_area_, c, component);
    } else {
      // Tells two cases apart when no component was found. Rows under this key mean the components
      // are deleted, and the version is left out; no rows at all leave the blank component, and
      // the version still gets a line so that the user sees its file is missing.
      for (const ComponentEntry& other : versions_.Components(component_area_))
        if (other.attachment_no == attachment_no_ && other.version_no == version.version_no) deleted_only = true;
    }
    if (deleted_only) continue;
    last_type = component.file_type;

    int32_t size = 0;
    bool found = false;
    current_file_ = core::GetMappedDrive(component.original_name);
    // Taken from the original name before current_file_ may be switched to the stored file,
    // because UpdateButtons and the check-in filter go by the original's extension.
    current_extension_ = LastChars(current_file_, 3);
    const std::string& stored = component.stored_name;
    // An original name with "TMP" in it or without a drive path is not used to find the file; the
    // stored one is used instead. "C:\DOCS\A.DOC" stays as it is, while "A.DOC" and a
    // "\\server\share" name, which have no ":\", are replaced.
    if ((current_file_.find("TMP") != std::string::npos || current_file_.find(":\\") == std::string::npos) &&
        !stored.empty())
      current_file_ = StoredFilePath(stored);
    if (!stored.empty() && !IsValidStoredName(stored)) {
      core::TraceMsg("Invalid component name: " + stored);
    } else if (!stored.empty()) {
      // The image folder is reachable on both back ends (the record layer's
      // file store serves the same folder); a relational one keeps its size
      // in the record.
      const std::string path = StoredFilePath(stored);
      // Must come before the file is looked for and measured below.
      if (SecureComponentsEnabled()) SecureComponentTransfer(stored, -1);
      // A path that ends in a separator names a folder and not a version's file, so it does not
      // count as found.
      if (path.back() != '\\' && files::IsFile(path)) {
        size = core::RelationalBackEnd ? version.size : static_cast<int32_t>(files::FileLen(path));
        found = true;
      }
    }
    // The message needs both the stored file and current_file_ to be missing. When just the stored
    // one is missing, the line says "File not found" but no box interrupts the filling.
    if (!found && !files::IsFile(current_file_)) {
      MsgBox(version.description + " - This version does not exist.", forms::vbInformation);
      size = version.size;
    }
    checked_out_path_ = version.checkout_path;
    lstVerList->AddItem(VersionLine(version, found, size));
    // The version number travels with the line. The handlers find the record by it and not by the
    // line's position, which differs from the record's index because of the backward walk and the
    // versions left out.
    lstVerList->SetItemData(lstVerList->ListCount() - 1, version.version_no);
  }
  // Goes by the type of the last line added, not by the selected one; an empty list is never an
  // image attachment.
  image_attachment_ = lstVerList->ListCount() > 0 && (last_type == 0 || last_type == 1000 || last_type == 1001);
  if (lstVerList->ListCount() > 0) {
    lstVerList->SetListIndex(0);
    ShowSelectedVersion();
  }
}

// Sets View from the current extension. The security switch turns both check buttons off for every
// version; ShowSelectedVersion applies the same rule again because it sets those buttons for each
// selection.
void VersionList::UpdateButtons() {
  cmdView->SetEnabled(lstVerList->ListCount() > 0 && current_extension_ != "ZIP" && current_extension_ != "PUB");
  if (core::CodeSecuritySwitch == "Y") {
    cmdCheckIn->SetEnabled(false);
    cmdCheckOut->SetEnabled(false);
  }
}

// A list can have a current line that is not selected, so both are tested. -1 means nothing is
// chosen, and callers test for a negative number.
int16_t VersionList::SelectedVersionNo() const {
  const int line = lstVerList->ListIndex();
  if (line < 0 || !lstVerList->Selected(line)) return -1;
  return static_cast<int16_t>(lstVerList->ItemData(line));
}

// Finds the record by attachment and version number in the window's own area. On false the
// caller's version is left untouched.
bool VersionList::SelectedVersion(VersionEntry& version) const {
  const int16_t version_no = SelectedVersionNo();
  const int16_t v = version_no < 0 ? -1 : versions_.FindVersionEntry(version_area_, attachment_no_, version_no);
  if (v < 0) return false;
  versions_.GetVersionEntry(version_area_, v, version);
  return true;
}

// For a type that cannot be viewed this also sets current_extension_ from the name, so asking for
// the caption can change the filter the check-in dialog will offer.
std::string VersionList::FileTypeCaption(int16_t type, const std::string& name) {
  if (type == kTypeNotViewable) {
    GetFileExtension(name, current_extension_);
    return "Unsupport file type";
  }
  if (type == 1000 || type == kScannedImage) return "Image";
  return FileTypeName(type);
}

// Shows the selected version's file name and sets the three check buttons. A free version offers
// Check Out; one held by this user, or by anyone when a code switch is set, offers Check In and
// Cancel Check Out; one held by another user offers none. Called after each change of selection or
// check-out state.
void VersionList::ShowSelectedVersion() {
  if (lstVerList->ListCount() == 0) lblFName->SetCaption("");
  const int16_t version_no = SelectedVersionNo();
  if (version_no >= 0) {
    const int16_t c = versions_.FindComponentEntry(component_area_, attachment_no_, version_no);
    if (c >= 0) {
      ComponentEntry component;
      versions_.GetComponentEntry(component_area_, c, component);
      std::string name = core::Trim(component.original_name);
      if (name.empty()) name = component.file_type == kScannedImage ? "Scanned Image" : "Original File Name unknown";
      const std::string shown = codepage::ToUpper1252(lblFName->Caption());
      const std::string upper_name = codepage::ToUpper1252(name);
      // Leaves the caption alone when it already ends in this name, upper and lower case aside.
      // "IMAGE - C:\A.TIF" has 16 characters and the name 8, so the last 8 are compared. The
      // length test must come first, or the subtraction would wrap round.
      if (shown.size() < upper_name.size() || shown.compare(shown.size() - upper_name.size(), upper_name.size(),
                                                            upper_name) != 0)
        lblFName->SetCaption(FileTypeCaption(component.file_type, name) + " - " + core::GetMappedDrive(name));
    }
    const int16_t v = versions_.FindVersionEntry(version_area_, attachment_no_, version_no);
    VersionEntry version;
    if (v >= 0) versions_.GetVersionEntry(version_area_, v, version);
    // A version whose record is not found gives no permission, so the three buttons go off. Names
    // are compared trimmed and without regard to case.
    const bool permission = v >= 0 && (core::SameText(core::Trim(version.checked_out_by), core::Trim(core::UserId)) ||
                                       core::Trim(version.checked_out_by).empty() || core::AnyCodeSwitchSet());
    if (permission && !version.checked_out) {
      // With the latest-only rule on and version 4 the highest, selecting version 3 leaves Check
      // Out disabled; version 4 enables it.
      cmdCheckOut->SetEnabled(
          !(check_out_latest_only_ && version_no != versions_.MaxVersionNo(version_area_, attachment_no_)));
      cmdCheckIn->SetEnabled(false);
      cmdUndo->SetEnabled(false);
    } else if (permission) {
      // Check-in starts its dialog from this path and demands the same file name, so it must
      // follow the selected version.
      checked_out_path_ = version.checkout_path;
      cmdCheckOut->SetEnabled(false);
      cmdCheckIn->SetEnabled(true);
      cmdUndo->SetEnabled(true);
    } else {
      cmdCheckOut->SetEnabled(false);
      cmdCheckIn->SetEnabled(false);
      cmdUndo->SetEnabled(false);
    }
  }
  // Has to stand after the branches above, which may have enabled these buttons.
  if (core::CodeSecuritySwitch == "Y") {
    cmdCheckIn->SetEnabled(false);
    cmdCheckOut->SetEnabled(false);
  }
  lblFName->Refresh();
}

// Builds the first four columns anew from the record and carries over the text after the last tab.
// That keeps the size, or "File not found", without looking at the file again.
void VersionList::RewriteLine(int line, const VersionEntry& version) {
  const std::string old = lstVerList->List(line);
  const size_t last_tab = old.rfind('\t');
  const int32_t data = lstVerList->ItemData(line);
  std::string text = version.description + "\t" + version.checked_out_by + "\t" +
                     (version.checked_out ? version.checkout_date : "") + "\t" + VersionDateTimeText(version) + "\t" +
                     (last_tab == std::string::npos ? "" : old.substr(last_tab + 1));
  lstVerList->SetList(line, text);
  // The number is put back after the text is replaced, because a line without it could no longer
  // be matched to its version.
  lstVerList->SetItemData(line, data);
}

void VersionList::ReportChangedCheckOut(const VersionEntry& version) {
  MsgBox(version.checked_out ? "This version is checked out by " + core::Trim(version.checked_out_by) + "."
                             : std::string("This version is no longer checked out."),
         forms::vbExclamation);
}

// The chosen version number is taken before filling, which clears the list and selects the top
// line. The same version is then looked for by number; if it has gone, or nothing was chosen, the
// top line stays selected.
void VersionList::RefillList() {
  const int16_t selected = SelectedVersionNo();
  FillVersionList();
  for (int line = 0; line < lstVerList->ListCount(); ++line) {
    if (lstVerList->ItemData(line) != selected) continue;
    lstVerList->SetListIndex(line);
    ShowSelectedVersion();
    break;
  }
  UpdateButtons();
}

// False from the version control leaves the list as shown; the caller can learn of a failed read
// from unread.
bool VersionList::RefreshList(int16_t* unread) {
  if (!versions_.RefreshAttachmentRows(attachment_no_, unread)) return false;
  RefillList();
  return true;
}

// The common gate before check-out, cancel and check-in: reads the records again, refills the list
// if rows changed, and lets the action go on only if the same version is still selected. The
// caller's version is filled on success alone. Line numbers must be taken after this call, since a
// refill can move lines.
bool VersionList::ReadAfreshBeforeActing(VersionEntry& version, bool list_as_shown) {
  VersionEntry listed;
  if (!SelectedVersion(listed)) return false;
  const CheckOutOutcome fresh = versions_.ReadAfresh(OwnAreas(), listed, list_as_shown);
  CheckOutOutcome shown = fresh;
  if (fresh.rows_changed) RefillList();
  shown.rows_changed = false;  // the list shows them already
  // A version the list no longer shows on the line chosen is not acted on.
  if (fresh.result == CheckOutResult::kDone && SelectedVersionNo() != listed.version_no)
    shown.result = CheckOutResult::kVersionsChanged;
  // The line is asked for here, after any refill, because a changed check-out is rewritten on that
  // line.
  if (!ShowOutcome(shown, lstVerList->ListIndex())) return false;
  version = fresh.version;
  return true;
}

// Turns an outcome into what the user sees and returns true for kDone alone, so callers can stop
// on false. The line is needed just for kCheckOutChanged. The last two results are silent here:
// cmdCheckOut_Click reports a failed copy, and cmdCheckIn_Click asks about a newer version.
bool VersionList::ShowOutcome(const CheckOutOutcome& outcome, int line) {
  switch (outcome.result) {
    case CheckOutResult::kDone:
      return true;
    case CheckOutResult::kVersionsChanged:
      if (outcome.rows_changed) RefillList();
      MsgBox(kVersionsChanged, forms::vbExclamation);
      return false;
    case CheckOutResult::kCheckOutChanged:
      // The line is corrected before the message, so the list behind it already agrees with what
      // it says; the buttons follow afterwards.
      RewriteLine(line, outcome.version);
      ReportChangedCheckOut(outcome.version);
      ShowSelectedVersion();
      return false;
    case CheckOutResult::kHeldElsewhere:
      MsgBox("This version is being changed by another user. Please try again later. (" +
                 std::to_string(outcome.status) + ")",
             forms::vbExclamation);
      return false;
    case CheckOutResult::kUnread:
      ReportVersionsUnread(outcome.status);
      return false;
    case CheckOutResult::kNotWritten:
      // Without a status the write-back has told the user already.
      if (outcome.status != 0)
        MsgBox("The version could not be written (status " + std::to_string(outcome.status) + ").",
               forms::vbExclamation);
      return false;
    case CheckOutResult::kNewerVersion:
    case CheckOutResult::kNotCopied:
      return false;  // told by the handler that knows the file
  }
  return false;
}

// Returns the full path to check out to, or nothing when the user cancels either dialog. Check-in
// later demands the same file name, so a different name brings a second dialog: for "A.DOC",
// choosing "D:\WORK\B.DOC" offers "D:\WORK\A.DOC".
std::optional<std::string> VersionList::ChooseCheckOutFile(forms::CommonDialog& dialog,
                                                          const std::string& original_name,
                                                          const std::string& extension) {
  const std::string name_part = NamePart(original_name);
  dialog.DialogTitle = "Check Out file to";
  dialog.Flags = kCheckOutFlags;
  dialog.FilterIndex = 1;
  // A cancelled dialog then comes back as false from ShowSave instead of as an error.
  dialog.CancelError = false;
  // Where a report printed to a file goes: never the program folder.
  dialog.InitDir = reports::DocumentsFolder();
  const bool blank_name = core::Trim(original_name).empty();
  if (files::IsFile(original_name))
    dialog.FileName = blank_name ? "*." + extension : original_name;
  else
    dialog.FileName = name_part;
  dialog.Filter = "*." + extension;
  if (!dialog.ShowSave() || dialog.FileName.empty()) return std::nullopt;
  std::string chosen = dialog.FileName;
  // Adds the extension if the user left it off: with "DOC", "REPORT" becomes "REPORT.DOC", while
  // "report.doc" is kept because case does not count.
  if (!core::SameText(LastChars(chosen, 4), "." + extension)) chosen += "." + extension;
  if (blank_name) reports::LastSaveFolder = FolderPart(chosen);
  if (!core::SameText(NamePart(chosen), name_part)) {
    MsgBox(" The File must be checked out using the same filename", forms::vbInformation, "Check Out");
    // The folder the user chose, with the name the check-out must have (the
    // original's folder is the one of the machine it came from).
    dialog.FileName = FolderPart(chosen) + name_part;
    if (!dialog.ShowSave() || dialog.FileName.empty()) return std::nullopt;
    chosen = dialog.FileName;
  }
  return chosen;
}

namespace {

// The file of the selected version to copy out: the store's file, or a
// private copy fetched from the database server. False (after the message)
// when the line has no component or its file could not be fetched.
bool PrepareVersionFile(const VersionControl& versions, int16_t component_area, int16_t attachment_no,
                        int16_t version_no, VersionFile& file) {
  const int16_t c = versions.FindComponentEntry(component_area, attachment_no, version_no);
  if (c < 0) {
    MsgBox("Cannot find component record", forms::vbOKOnly);
    return false;
  }
  ComponentEntry component;
  versions.GetComponentEntry(component_area, c, component);
  // Tested before the name is used to fetch a file or to build a path in the store.
  if (!IsValidStoredName(component.stored_name)) {
    MsgBox("Invalid component name: " + component.stored_name, forms::vbExclamation);
    return false;
  }
  if (core::RelationalBackEnd) {
    // Kept in the caller's file object, so that the path handed out below stays usable while the
    // action runs.
    file.fetched = FetchStoredFile(component.stored_name);
    if (!file.fetched.Fetched()) {
      MsgBox(file.fetched.Failure(), forms::vbExclamation);
      return false;
    }
  }
  // A scan has no original name; it stays empty, which makes the check-out dialog offer "*.TIF"
  // instead of a file name.
  if (component.file_type == kScannedImage) {
    file.extension = "TIF";
  } else {
    file.original_name = core::GetMappedDrive(component.original_name);
    GetFileExtension(component.original_name, file.extension);
  }
  file.full_name = core::RelationalBackEnd ? file.fetched.Path() : StoredFilePath(component.stored_name);
  if (SecureComponentsEnabled()) SecureComponentTransfer(component.stored_name, -1);
  return true;
}

}  // namespace

// Runs act on the selected version's file with the window disabled, so that no second action can
// start meanwhile. If nothing is selected, the file cannot be prepared or act returns false, the
// remembered path is cleared; act itself must set it on success.
void VersionList::WithSelectedVersionFile(const std::function<bool(VersionFile&)>& act) {
  const int16_t version_no = SelectedVersionNo();
  VersionFile file;
  SetEnabled(false);
  if (version_no < 0 || !PrepareVersionFile(versions_, component_area_, attachment_no_, version_no, file) ||
      !act(file))
    checked_out_path_.clear();
  SetMousePointer(forms::vbDefault);
  SetEnabled(true);
}

// Reads afresh, lets the user choose a file, then has the version control copy and record the
// check-out. Success is announced after ShowOutcome accepts the result, and the line and the audit
// entry follow once the window is enabled again.
void VersionList::cmdCheckOut_Click() {
  VersionEntry listed;
  if (!ReadAfreshBeforeActing(listed, true)) return;
  const int line = lstVerList->ListIndex();
  CheckOutOutcome outcome;
  bool checked_out = false;
  WithSelectedVersionFile([&](VersionFile& file) {
    const std::optional<std::string> chosen = ChooseCheckOutFile(*FileDialog1, file.original_name, file.extension);
    if (!chosen) return false;
    // Decided on the record as it is now: another workstation may have
    // taken the version while the dialog was open.
    outcome = versions_.CheckOut(OwnAreas(), listed, file.full_name, *chosen, check_out_latest_only_);
    // Reported here because both file names are known here; ShowOutcome then returns false for
    // this result without a second message.
    if (outcome.result == CheckOutResult::kNotCopied)
      MsgBox("Cannot copy " + file.full_name + " to " + *chosen + ". " + outcome.error, forms::vbExclamation,
             "Check Out");
    if (!ShowOutcome(outcome, line)) return false;
    MsgBox("File has been successfully checked out.", forms::vbInformation);
    checked_out_path_ = *chosen;
    checked_out = true;
    return true;
  });
  // Still false after a cancelled dialog, a file that could not be prepared or a refused
  // check-out; in those cases outcome.version holds nothing to show as a new check-out.
  if (!checked_out) return;
  RewriteLine(line, outcome.version);
  cmdCheckOut->SetEnabled(false);
  cmdCheckIn->SetEnabled(true);
  cmdUndo->SetEnabled(true);
  core::AuditTrail("4L", "");
}

// True only when the cancellation has been written, so cmdUndo_Click audits nothing that was
// refused or failed. The line is rewritten from the record returned and not from the one read
// before.
bool VersionList::ReleaseCheckOut() {
  VersionEntry listed;
  if (!ReadAfreshBeforeActing(listed, false)) return false;
  const int line = lstVerList->ListIndex();
  const CheckOutOutcome outcome = versions_.CancelCheckOut(OwnAreas(), listed);
  if (!ShowOutcome(outcome, line)) return false;
  RewriteLine(line, outcome.version);
  ShowSelectedVersion();
  return true;
}

void VersionList::cmdUndo_Click() {
  if (ReleaseCheckOut()) core::AuditTrail("4P", "");
}

// Both strings go in as the dialog's starting point and come out changed only when a file is
// accepted. Success is told twice, by the return value and by DialogOkFlag; cmdCheckIn_Click reads
// the flag, which is why it is reset first.
int16_t VersionList::SelectVersionFile(forms::CommonDialog& dialog, std::string& file_name, std::string& extension) {
  core::DialogOkFlag = 0;
  dialog.Flags = kCheckInFlags;
  dialog.CancelError = false;
  dialog.FilterIndex = 1;
  if (!current_file_.empty()) {
    dialog.DialogTitle = "Select a new version of this file";
    dialog.Filter = "(*." + extension + ")|*." + extension + "||";
    // A name with a drive path is split into folder and name for the dialog; any other name is
    // offered as it stands, with no starting folder.
    if (file_name.find(":\\") != std::string::npos) {
      dialog.InitDir = FolderPart(file_name);
      dialog.FileName = NamePart(file_name);
    } else {
      dialog.InitDir.clear();
      dialog.FileName = file_name;
    }
  } else {
    // With no current file there is no extension to filter by, so every file is offered, starting
    // in the folder of the last file chosen here.
    dialog.InitDir = last_check_in_folder_;
    dialog.DialogTitle = "Checked out to ";
    dialog.Filter = "All Files (*.*)|*.*||";
    dialog.FileName = "*.*";
  }
  if (!dialog.ShowOpen() || dialog.FileName.empty()) return 0;
  const std::string chosen = dialog.FileName;
  last_check_in_folder_ = FolderPart(chosen);
  const std::string tail = codepage::ToUpper1252(LastChars(chosen, 3));
  // A document still open in its program may hold changes not yet saved, so these three types are
  // refused until closed. The folder has been remembered by then, so a later unfiltered dialog can
  // start there.
  if ((tail == "DOC" || tail == "XLS" || tail == "PPT") && !FileIsNotInUse(chosen)) {
    MsgBox("The file '" + NamePart(chosen) + "' currently opened.\nPlease close the file and try again.",
           forms::vbCritical);
    return 0;
  }
  file_name = chosen;
  extension = LastChars(chosen, 3);
  core::DialogOkFlag = 1;
  return 1;
}

// Decides on a check-in whose base is no longer the newest version. With base 3 and newest 5 the
// latest-only rule refuses outright; otherwise the user is asked whether to make version 6 without
// the changes of version 5. No is the default button, so a hasty Enter writes nothing.
bool VersionList::MayCheckInOverNewer(int16_t base, int16_t newest, const std::string& file) {
  const std::string said = "Version " + std::to_string(newest) + " is newer than version " + std::to_string(base) +
                           ", from which '" + NamePart(file) + "' was checked out.";
  if (check_out_latest_only_) {
    MsgBox(said + " Only a copy of the newest version can be checked in; the file has not been checked in and is "
                  "kept.",
           forms::vbExclamation, "Check In");
    return false;
  }
  return MsgBox(said + " Checking it in makes version " + std::to_string(newest + 1) + " without the changes of version " +
                    std::to_string(newest) + ". Check it in anyway?",
                forms::vbYesNo + forms::vbQuestion + forms::vbDefaultButton2, "Check In") == forms::vbYes;
}

void VersionList::cmdCheckIn_Click() {
  VersionEntry selected;
  if (!ReadAfreshBeforeActing(selected, false)) return;
  const int line = lstVerList->ListIndex();
  // Saved because SelectVersionFile writes the chosen path straight into checked_out_path_. The
  // name test needs the old value, and so does the way back when the user gives up.
  const std::string remembered = checked_out_path_;
  std::string chosen;
  // Repeats until the chosen file has the name it was checked out under. Just the name is
  // compared, without regard to case, so a file moved to another folder is accepted. OK in the
  // message opens the dialog again; Cancel restores the old path and ends the check-in.
  for (;;) {
    SelectVersionFile(*dlgFile, checked_out_path_, current_extension_);
    if (core::DialogOkFlag == 0) return;
    chosen = checked_out_path_;
    if (!files::IsFile(chosen)) {
      MsgBox("The checkout file '" + chosen + "' doesn't exist", forms::vbCritical);
      return;
    }
    if (core::SameText(NamePart(chosen), NamePart(remembered))) break;
    if (MsgBox("The Filename of the file to be checked in must be the same as when it was checked out. Click OK to "
               "correct, Cancel to abort.",
               forms::vbOKCancel, "Check In") != forms::vbOK) {
      checked_out_path_ = remembered;
      return;
    }
  }
  // Another workstation may have checked in a newer version since this one
  // was checked out: the user is asked (or refused) before it is written.
  CheckOutOutcome outcome = versions_.CheckIn(OwnAreas(), selected, chosen, 0);
  // The first call passes 0, meaning that no newer version has been agreed to. If the user accepts
  // version 5, the next call passes 5; should that call report a still newer version, the user is
  // asked again about that one.
  while (outcome.result == CheckOutResult::kNewerVersion) {
    if (!MayCheckInOverNewer(selected.version_no, outcome.newest, chosen)) return;
    outcome = versions_.CheckIn(OwnAreas(), selected, chosen, outcome.newest);
  }
  if (!ShowOutcome(outcome, line)) return;
  // The outcome carries two records: version is the one checked out before, whose line is
  // rewritten, and added is the new one, which gets its own line with empty check-out columns.
  const VersionEntry& version = outcome.added;
  RewriteLine(line, outcome.version);
  // Added at the bottom; a later refill puts it in its place by the backward walk.
  lstVerList->AddItem(version.description + "\t\t\t" + VersionDateTimeText(version) + "\t" + GroupedNumber(version.size));
  lstVerList->SetItemData(lstVerList->ListCount() - 1, version.version_no);
  cmdCheckOut->SetEnabled(true);
  cmdCheckIn->SetEnabled(false);
  cmdUndo->SetEnabled(false);
  // Has the last word over the three settings above, since the old version is still the selected
  // one: under the latest-only rule its Check Out is disabled again when a newer version is in the
  // area.
  ShowSelectedVersion();
  // Tells cmdCancel_Click that the work areas hold something to commit.
  VersionsCheckedIn = true;
  core::AuditTrail("4M", "");
}

// Copies the selected version out without touching its check-out state. Returning false from the
// action, as on a cancelled dialog, skips both the message and the audit entry.
void VersionList::cmdSaveAs_Click() {
  if (SelectedVersionNo() < 0) return;  // nothing chosen: nothing saved, nothing audited
  WithSelectedVersionFile([this](VersionFile& file) {
    std::string chosen = file.full_name;
    if (!reports::ShowSaveFileDialog(*FileDialog1, chosen, file.original_name, file.extension, "")) return false;
    MsgBox("Saving to file was successful.", forms::vbInformation);
    checked_out_path_ = chosen;
    core::AuditTrail("4J", "");
    return true;
  });
}

// Closes the window, but stays open if a temporary file cannot be removed. Work areas are
// committed first, because Form_Unload pops them and a commit would then come too late.
void VersionList::cmdCancel_Click() {
  if (VersionsCheckedIn) {
    versions_.CommitWorkArea(kVersionTable, version_area_);
    versions_.CommitWorkArea(kComponentTable, component_area_);
  }
  for (const ComponentEntry& component : versions_.Components(component_area_)) {
    if (component.attachment_no != attachment_no_ || component.version_no != current_version_no_ ||
        component.state == kDeleted)
      continue;
    // Removes a local copy only if it is marked as the component's own; other files named there
    // are left alone.
    if (component.own_copy && files::IsFile(component.local_copy)) files::Kill(component.local_copy);
    if (SecureComponentsEnabled()) SecureComponentTransfer(component.stored_name, 1);
  }
  for (const std::string& file : temporary_files_) {
    std::error_code error;
    const std::string posix = paths::ToPosix(file);
    // A file already gone counts as removed. This lets a second Cancel pass over the files that
    // the first one deleted before it stopped.
    if (posix.empty() || !fs::exists(posix, error)) continue;
    fs::remove(posix, error);
    if (error) {
      // These two errors are taken to mean that the viewer still has the file open, which the user
      // can put right; others are shown with the system's text.
      if (error == std::errc::permission_denied || error == std::errc::device_or_resource_busy)
        MsgBox("You are currently viewing the attachment. Please close it before continuing.", forms::vbExclamation);
      else
        MsgBox("Unable to delete temporary file " + file + ". " + error.message(), forms::vbExclamation);
      // The list of files is kept whole, so the next Cancel tries again.
      return;
    }
  }
  // Emptied before Unload, so that Form_Unload finds nothing left to delete a second time.
  temporary_files_.clear();
  core::DialogOkFlag = 0;
  Unload();
}

void VersionList::cmdHelp_Click() {
  std::string help_file;
  core::DisplayHelp(hWnd(), forms::HELP_CONTEXT, std::to_string(HelpContextID()), help_file);
}

}  // namespace brev::attachments
