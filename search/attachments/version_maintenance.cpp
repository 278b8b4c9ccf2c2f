/*
 * Runs the window where versions of an attachment are added from a scan or a file, deleted and
 * committed. An add first puts a version entry into the version work area, then gets the file,
 * attaches it as a component in the component work area, and drops the version again if no
 * component came of it. Both areas are committed by cmdOK_Click. A scan is driven by events:
 * ScanImage pumps messages while Scan1_Scan collects pages and sets the flags that the wait tests.
 * core::DialogOkFlag carries the outcome from one step to the next.
 */
#include "attachments/version_maintenance.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <random>

#include "app/available_forms.h"
#include "attachments/attachment_context.h"
#include "attachments/component_files.h"
#include "codepage/codepage.h"
#include "core/form_helpers.h"
#include "core/network_paths.h"
#include "core/pick_values.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/texts.h"
#include "files/held_folder.h"
#include "forms/event_dispatch.h"
#include "forms/screen.h"
#include "forms/ui_services.h"
#include "paths/paths.h"
#include "scanner/scanner.h"
#include "level_texts.h"

namespace brev::attachments {

// Asks for one unattended add. It is read while the window loads and is first activated, and
// cmdAdd_Click clears it, so a later press of Add runs as usual.
bool AutomaticAddRequested = false;
// The entry of the latest add; cmdAdd_Click starts it from empty, so nothing of an earlier add
// carries over.
VersionEntry PendingVersion;

namespace {

// Together with kScannedImage, the component type that leaves scanning enabled after an add.
constexpr int16_t kImageType = 1000;
constexpr int kHiddenWidth = 390, kHiddenHeight = 930;
constexpr int kWithModeFrame = 4300, kWithoutModeFrame = 3700;

}  // namespace

VersionMaintenance::VersionMaintenance() {
  MHView1 = Add<imaging::ImageViewerControl>("MHView1");
  MHView1->Move(0, 0, 15, 15);
  MHView1->SetVisible(false);
  MHView1->ErrorText.Connect([this](const std::string& text) { MHView1_ErrorText(text); });
  MHView1->Status.Connect([this](int status) { MHView1_Status(status); });
  cmdAdd->Click.Connect([this] { cmdAdd_Click(); });
  cmdDelete->Click.Connect([this] { cmdDelete_Click(); });
  cmdOK->Click.Connect([this] { cmdOK_Click(); });
  mnuOptions->Click.Connect([this] { mnuOptions_Click(); });
  lstVerList->Click.Connect([this] { ApplyDeleteRule(); });
}

// ---- Load and activation ------------------------------------------------------

bool VersionMaintenance::ScannerUsable() const {
  // The context is tested first, so a window opened for viewing does not ask the scanner at all.
  return AttachmentContext != kViewingContext && scanner::ProgramScanner().SourceAvailable();
}

void VersionMaintenance::Form_Load() {
  VersionList::Form_Load();
  const bool viewing = Viewing();
  if (!viewing) lstVerList->SetMultiSelect(2);  // Delete takes every selected line
  if (AutomaticAddRequested) Move(Left(), Top(), kHiddenWidth, kHiddenHeight);
  ApplyScannerState();
}

// The scanning controls as the scanner and the versions allow them; runs
// again after the first activation has laid the buttons out.
void VersionMaintenance::ApplyScannerState() {
  // When viewing, the scanning controls are left exactly as they stand.
  const bool viewing = Viewing();
  if (viewing) return;
  if (ScannerUsable()) {
    fraMode->SetVisible(true);
    // A disabled scan still leaves the mode frame in view; the scan choice is greyed and the
    // scanner's name and options go.
    Label2->SetVisible(!scanning_disabled_);
    labCurrentScanner->SetVisible(!scanning_disabled_);
    mnuOptions->SetEnabled(!scanning_disabled_);
    optScan->SetEnabled(!scanning_disabled_);
    const std::string source = scanner::ProgramScanner().SourceName(0);
    labCurrentScanner->SetCaption(core::IsBlank(source) ? "Default Twain device" : source);
    return;
  }
  // Without a scanner the mode is set to reading a file before the frame is hidden, because the
  // user can no longer switch it and cmdAdd_Click chooses its path by optScan.
  optRead->SetValue(true);
  fraMode->SetVisible(false);
  Label2->SetVisible(false);
  labCurrentScanner->SetVisible(false);
  mnuOptions->SetEnabled(false);
}

void VersionMaintenance::Form_Activate() {
  // Read before the base handler runs, which may change the flag; the layout and the automatic add
  // below belong to the first activation alone.
  const bool first = first_activation_pending_;
  VersionList::Form_Activate();
  if (!first) return;
  ApplyScannerState();
  const bool viewing = Viewing();
  // The height depends on whether ApplyScannerState has just shown the mode frame, so that call
  // must come first.
  if (!viewing) SetHeight(fraMode->Visible() ? kWithModeFrame : kWithoutModeFrame);
  ApplyDeleteRule();
  if (!AutomaticAddRequested) return;
  // Started by the attachment list's Add: one Add, then out by its result.
  Move(Left(), Top(), kHiddenWidth, kHiddenHeight);
  cmdAdd_Click();
  // cmdAdd_Click leaves its result in DialogOkFlag: 1 commits the work areas through OK, while a
  // cancelled scan or a file that is already a version leaves 0 and goes out through Cancel.
  if (core::DialogOkFlag == 1)
    cmdOK_Click();
  else
    cmdCancel_Click();
}

// Level 9 may delete a version whatever its stored value; other levels need stored to be 0. For
// example, level "5" with stored 1 disables the button. No selection or a level that is not a
// number disables it too, and the IsNumber test must stay ahead of std::stoi, which throws on such
// text.
void VersionMaintenance::ApplyDeleteRule() {
  const std::string level = core::Trim(core::UserLevel);
  VersionEntry selected;
  const bool have = SelectedVersion(selected);
  cmdDelete->SetEnabled(have && IsNumber(level) && (std::stoi(level) == 9 || selected.stored == 0));
}

// ---- Files ----------------------------------------------------------------------

void VersionMaintenance::StampFromFile(VersionEntry& version, const std::string& path) {
  struct stat st {};
  // A file that cannot be read for its status leaves date, time and size as they were.
  if (stat(paths::ToPosix(path).c_str(), &st) != 0) return;
  std::tm local{};
  localtime_r(&st.st_mtime, &local);
  version.date = core::Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  char time[8];
  // Six digits in local time, so 14:05:09 becomes "140509"; with the terminator that takes 7 of
  // the 8 bytes.
  std::snprintf(time, sizeof time, "%02d%02d%02d", local.tm_hour, local.tm_min, local.tm_sec);
  version.time = time;
  version.size = static_cast<int32_t>(st.st_size);
}

namespace {

// One fixed name serves every scan, which is why ScanImage removes the old file before it starts.
constexpr char kMultiPageName[] = "multi.tif";

// The process's private folder of copies, held; not open when there is none.
files::HeldFolder CopiesFolder() {
  const std::string folder = PrivateCopyFolder();
  return folder.empty() ? files::HeldFolder() : files::HeldFolder::Open(folder);
}

}  // namespace

std::string VersionMaintenance::MultiPageFile() const {
  const std::string folder = PrivateCopyFolder();
  return folder.empty() ? std::string() : folder + "/" + kMultiPageName;
}

// Creates an empty file under a random eight-digit name and returns its Windows path, or an empty
// string after telling the user. Both callers test for the empty result: cmdAdd_Click then skips
// the scan, and Scan1_Scan skips the single-page copy.
std::string VersionMaintenance::GenTempFileName1() {
  const files::HeldFolder folder = CopiesFolder();
  static std::mt19937 generator{std::random_device{}()};
  std::uniform_real_distribution<double> fraction(0.0, 1.0);
  for (int attempt = 0; folder.IsOpen() && attempt < 1000; ++attempt) {
    char name[16];
    // The sum runs from 1 up to 100000000, and the remainder folds that nine-digit top value to 0,
    // so the name keeps eight digits. A fraction of 0.5 gives 50000000.5, rounded to 50000001.TIF.
    std::snprintf(name, sizeof name, "%08ld.TIF", std::lround(fraction(generator) * 99999999 + 1) % 100000000);
    // Made exclusively: a name another file holds is never taken over.
    const int descriptor = folder.CreateFile(name, O_WRONLY, 0600);
    if (descriptor >= 0) {
      ::close(descriptor);
      return paths::ToWindows(folder.PathOf(name));
    }
    // Only a name already taken is worth another draw; any other failure would meet the next name
    // as well.
    if (errno != EEXIST) break;
  }
  core::Beep();
  forms::MsgBox("Sharing Violation Error.\n", forms::vbCritical);
  return {};
}

// ---- Scanning -------------------------------------------------------------------

int VersionMaintenance::CopyPagesToScanTarget() const {
  // Both lie in the private folder of copies: the scan target replaced whole.
  const files::HeldFolder folder = CopiesFolder();
  std::string target;
  const files::HeldFolder into = files::HeldFolder::OfFile(paths::ToPosix(scan_target_), target);
  const int pages = folder.IsOpen() ? folder.OpenPlainFile(kMultiPageName) : -1;
  const bool copied = pages >= 0 && into.IsOpen() && into.ReplaceWhole(target, pages, 0600);
  // Worked out before the close below, which could overwrite errno; EIO stands in when the failure
  // set no code, so a failed copy cannot return 0.
  const int error = copied ? 0 : errno != 0 ? errno : EIO;
  if (pages >= 0) ::close(pages);
  return error;
}

// Starts the acquisition and waits until Scan1_Scan reports its end, then returns whether pages
// were gathered without error. A cancel is silent, a failure shows the last scanner code, and both
// set DialogOkFlag to 0.
bool VersionMaintenance::ScanImage() {
  scanner::Scanner& scanner = scanner::ProgramScanner();
  try {
    if (scanner.SourceName(0).empty()) scanner.SelectSource();
    scan_done_ = scan_cancelled_ = scan_succeeded_ = false;
    scanner_error_ = 0;
    // Pages are appended to this file, so one left from an earlier scan would put its pages in
    // front of the new ones.
    if (const files::HeldFolder folder = CopiesFolder(); folder.IsOpen()) folder.RemoveName(kMultiPageName);
    PageCounter = 0;
    scanner.SetSetting(11, 1);
    scanner.SetSetting(13, 1);
    scanner.SetSetting(4, 100);
    scanner.SetSetting(2, 125);
    scanner.events = [this](const scanner::ScanEvent& event) {
      forms::RunHandler(this, "Scan1_Scan", [&] { Scan1_Scan(event.kind, event.error, event.page); });
    };
    scanner.Acquire(true);
    // The flags change inside Scan1_Scan, which runs from the scanner's events, so the loop has to
    // keep dispatching events or it would not end.
    while (!scan_done_ && !scan_cancelled_) {
      forms::DoEvents();
      if (!scan_done_) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
  } catch (const std::exception& error) {
    forms::MsgBox(error.what(), forms::vbInformation, forms::AppTitle());
    scan_succeeded_ = false;
  }
  // The handler holds this window's pointer while the scanner object is the program's; left in
  // place it could call into a closed window.
  scanner.events = nullptr;
  if (scan_cancelled_) {
    core::DialogOkFlag = 0;
  } else if (!scan_succeeded_) {
    forms::MsgBox("There is an error communicating with the scanner.\nError code = " + std::to_string(scanner_error_) +
                      ".\nPlease close Document Maintenance and try again.",
                  forms::vbCritical);
    core::DialogOkFlag = 0;
  }
  // Scan1_Scan sets the hourglass on each event, so the pointer is put back here for every
  // outcome.
  core::SetScreenPointer(0);
  return scan_succeeded_;
}

// Handles one scanner event. A good page goes into the multi-page file and into a file of its own;
// the end of the acquisition copies the multi-page file over the scan target and releases the wait
// in ScanImage.
void VersionMaintenance::Scan1_Scan(int kind, int error, const imaging::Picture& page) {
  try {
    core::SetScreenPointer(forms::vbHourglass);
    if (kind == scanner::kPageReady && error == 0) {
      ++PageCounter;
      ImageMan1->TakeImage(page);
      ImageMan1->AppendMode = true;
      ImageMan1->SaveImage(MultiPageFile());
      // Append mode is switched off before the single-page save, which is meant to hold this page
      // alone.
      ImageMan1->AppendMode = false;
      const std::string name = GenTempFileName1();
      if (!name.empty()) ImageMan1->SaveImage(paths::ToPosix(name));
      // An empty name is pushed as well, so the list keeps one entry per page saved.
      PageFiles.push_back(name);
      scan_cancelled_ = false;
      scan_succeeded_ = true;
    } else if (kind == scanner::kAcquisitionEnded) {
      if (PageCounter > 0 && error == 0) error = CopyPagesToScanTarget();
      // An end without a page and without an error is the user's cancel.
      scan_cancelled_ = PageCounter == 0 && error == 0 && scanner_error_ == 0;
      scan_done_ = true;
    }
    // A page event with an error takes neither branch above and only leaves its code here. That
    // code later keeps an end without pages from passing as a cancel, and a failed copy to the
    // scan target also undoes the success set by the pages.
    if (error != 0) {
      scan_succeeded_ = false;
      scanner_error_ = static_cast<int16_t>(error);
    }
  } catch (const std::exception& failure) {
    forms::MsgBox(failure.what(), forms::vbInformation, forms::AppTitle());
  }
}

void VersionMaintenance::mnuOptions_Click() {
  scanner::Scanner& scanner = scanner::ProgramScanner();
  scanner.SelectSource();
  // This reports how the last scan ended, not how the selection just made went.
  if (scan_done_ && !scan_succeeded_) {
    // The scanner's own text follows the code; a text holding "Bummer"
    // carries a 7-character lead-in, which is left out.
    std::string text = scanner.ErrorText();
    if (text.find("Bummer") != std::string::npos) text = text.size() > 7 ? text.substr(7) : "";
    forms::MsgBox("There is an error comunicating with scanner.\nError code = " + std::to_string(scanner_error_) + "." +
                      text + "\nPlease close Document Maintenance and try again.",
                  forms::vbCritical);
  }
  ApplyScannerState();
  core::SetScreenPointer(0);
}

// ---- The imaging viewer's events -----------------------------------------

void VersionMaintenance::MHView1_ErrorText(const std::string& text) {
  forms::MsgBox("Error in Viewer: " + text, forms::vbOKOnly);
}

void VersionMaintenance::MHView1_Status(int status) {
  if (status == 0) return;
  const char* text = status == imaging::kViewerCannotView     ? "Cannot view this file"
                     : status == imaging::kViewerFileNotFound ? "File not found"
                                                              : "This file format is not supported";
  forms::MsgBox(text, forms::vbInformation, forms::AppTitle());
}

// ---- Add, Delete, OK ---------------------------------------------------------

void VersionMaintenance::cmdAdd_Click() {
  AutomaticAddRequested = false;
  SetEnabled(false);
  core::db_io_startClock();
  if (lstVerList->ListCount() == 0) {
    current_file_.clear();
    current_extension_.clear();
  }
  PendingVersion = {};
  PendingVersion.attachment_no = attachment_no_;
  PendingVersion.file_count = 0;
  // With 3 as the highest number in the area, the description reads "*** Version 4".
  PendingVersion.description =
      "*** Version " + std::to_string(versions_.MaxVersionNo(version_area_, attachment_no_) + 1);
  versions_.AddVersionEntry(version_area_, PendingVersion);

  ComponentEntry component;
  component.attachment_no = attachment_no_;
  component.version_no = PendingVersion.version_no;
  bool scanned = false;
  // Reset so that a 1 left by an earlier dialog cannot pass for the success of this add.
  core::DialogOkFlag = 0;
  if (optScan->Value()) {
    scan_target_ = GenTempFileName1();
    if (!scan_target_.empty() && ScanImage()) {
      scanned = true;
      if (lblFName->Caption().empty()) lblFName->SetCaption("Scanned Image");
      component.original_name = "Scanned Image";
      component.file_type = kScannedImage;
      current_file_ = scan_target_;
      current_extension_ = LastChars(current_file_, 3);
      StampFromFile(PendingVersion, scan_target_);
      CurrentComponent = component;
      // The viewer shows the pages; closing it accepts them.
      if (app::FormAvailable("frmViewer"))
        app::LoadForm("frmViewer").Show(forms::vbModal);
      else
        core::DialogOkFlag = 1;
    }
  } else {
    std::string chosen = current_file_;
    std::string extension = current_extension_;
    if (SelectVersionFile(*dlgFile, chosen, extension) != 0) {
      VersionEntry latest;
      bool have_latest = false;
      for (const VersionEntry& v : versions_.Versions(version_area_)) {
        // The new entry already stands in the area and must not be compared with itself; of the
        // others, the last live one in the area's order is kept.
        if (v.attachment_no == attachment_no_ && v.state != kDeleted && v.version_no != PendingVersion.version_no) {
          latest = v;
          have_latest = true;
        }
      }
      VersionEntry stamp;
      StampFromFile(stamp, chosen);
      // A file counts as the same version when its modification date and time both match; size and
      // name play no part.
      if (lstVerList->ListCount() > 0 && have_latest && stamp.date == latest.date && stamp.time == latest.time) {
        core::DialogOkFlag = 0;
        forms::MsgBox("This version already exists.", forms::vbCritical);
      } else {
        current_file_ = chosen;
        current_extension_ = codepage::ToUpper1252(extension);
        PendingVersion.date = stamp.date;
        PendingVersion.time = stamp.time;
        PendingVersion.size = stamp.size;
      }
    }
  }

  if (core::DialogOkFlag == 1) {
    // This is a warning only; the file is added all the same.
    if (codepage::ToUpper1252(current_extension_) == "ZIP" || codepage::ToUpper1252(current_extension_) == "PUB")
      forms::MsgBox("The specified file's format is not supported.\nYou cannot view the attachment.",
                    forms::vbInformation);
    // For a scan this replaces the "Scanned Image" name given above with the path of the scan
    // target.
    component.original_name = scanned ? scan_target_ : core::GetNetworkPath(current_file_, 0);
    component.source_path = current_file_;
    if (!versions_.CheckComponentInUse(component_area_, component)) {
      if (!scanned) component.file_type = FileTypeFromName(current_file_);
      current_file_type_ = component.file_type;
      // A scanned image is written by the window's imaging control.
      const ScannedImageWriter write_scan = [this](const std::string& path, const std::string&) {
        ImageMan1->AppendMode = false;
        ImageMan1->SaveImage(path);
        return ImageMan1->ErrCode() == 0;
      };
      if (versions_.AddComponentEntry(component_area_, component, write_scan)) {
        // The copy is noted as temporary until cmdOK_Click hands it over by clearing the list.
        if (!component.local_copy.empty()) AddTemporaryFile(component.local_copy);
        StampFromFile(PendingVersion, current_file_);
        lblFName->SetCaption(FileTypeCaption(component.file_type, current_file_) + " - " + current_file_);
        // Once a file of another type has been added, ApplyScannerState greys the scan choice;
        // deleting the last version lifts this.
        if (component.file_type != kImageType && component.file_type != kScannedImage) scanning_disabled_ = true;
        PendingVersion.file_count = 1;
        versions_.UpdateVersionEntry(version_area_, PendingVersion);
      }
    } else if (lstVerList->ListCount() > 0) {
      PendingVersion.file_count = 1;
      versions_.UpdateVersionEntry(version_area_, PendingVersion);
    } else {
      lblFName->SetCaption("");
      current_file_.clear();
      current_extension_.clear();
    }
  }
  // A version without a component is not kept.
  if (versions_.CountComponents(component_area_, attachment_no_, PendingVersion.version_no) == 0)
    versions_.DeleteVersionEntry(version_area_, attachment_no_, PendingVersion.version_no);

  // Saved across the refill and the new selection, so the window goes on showing the file this add
  // left current.
  const std::string shown_file = current_file_, shown_caption = lblFName->Caption();
  FillVersionList();
  if (lstVerList->ListCount() > 0) lstVerList->SetListIndex(0);
  lblFName->SetCaption(shown_caption);
  current_file_ = shown_file;
  UpdateButtons();
  ApplyScannerState();
  // Runs after UpdateButtons so that the level rule has the last word on the Delete button.
  ApplyDeleteRule();
  core::db_io_stopClock();
  SetEnabled(true);
}

void VersionMaintenance::cmdDelete_Click() {
  SetEnabled(false);
  core::SetScreenPointer(forms::vbHourglass);
  int selected = 0;
  for (int i = 0; i < lstVerList->ListCount(); ++i) selected += lstVerList->Selected(i) ? 1 : 0;
  bool yes = false;
  if (selected > 0) {
    core::Beep();
    const std::string question = selected == 1 ? "Are you sure you want to delete the selected version?"
                                               : "You have selected " + std::to_string(selected) +
                                                     " versions. Are you sure you want to delete them all?";
    yes = forms::MsgBox(question, forms::vbYesNo + forms::vbQuestion) == forms::vbYes;
  }
  if (yes) {
    for (int i = 0, deleted = 0; i < lstVerList->ListCount() && deleted < selected;) {
      if (!lstVerList->Selected(i)) {
        ++i;
        continue;
      }
      // The version number sits in the line's item data and must be read before the line is
      // removed.
      const auto version = static_cast<int16_t>(lstVerList->ItemData(i));
      versions_.DeleteVersionEntry(version_area_, attachment_no_, version);
      lstVerList->RemoveItem(i);
      versions_.DeleteComponentEntry(component_area_, attachment_no_, version, 1);
      ++deleted;
    }
    if (lstVerList->ListCount() > 0) {
      lstVerList->SetListIndex(0);
    } else {
      current_file_.clear();
      current_extension_.clear();
      lblFName->SetCaption("");
      // With no version left, nothing rules out a scan any more.
      scanning_disabled_ = false;
    }
    ApplyScannerState();
  }
  UpdateButtons();
  ApplyDeleteRule();
  cmdOK->SetEnabled(true);
  core::SetScreenPointer(0);
  SetEnabled(true);
}

void VersionMaintenance::cmdOK_Click() {
  versions_.CommitWorkArea(kVersionTable, version_area_);
  versions_.CommitWorkArea(kComponentTable, component_area_);
  // Without an add in this window, PendingVersion still holds whatever was there before, so the
  // number is set here.
  PendingVersion.attachment_no = attachment_no_;
  core::DialogOkFlag = 1;
  temporary_files_.clear();  // the copies now belong to the area below
  Unload();
}

}  // namespace brev::attachments
