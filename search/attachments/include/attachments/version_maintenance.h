// The Version List window's maintenance use: Add (a file read, or pages
// scanned), Delete, OK and the scanner's source selection, for openers that
// set a context other than 3 and 4 without ViewOnlyMode. In the viewing use
// it is the Version List window itself.
//
// Scanned pages, scan targets and "multi.tif" live in this user's private
// folder of temporary copies, never in the program folder.
#pragma once

#include <cstdint>
#include <string>

#include "attachments/version_control.h"
#include "attachments/version_list.h"
#include "imaging/image_files.h"
#include "imaging/image_viewer_control.h"

namespace brev::attachments {

// Set by the attachment list's Add before it opens the Version List window;
// the window then adds a version at once, hidden, and ends with OK or Cancel
// by DialogOkFlag. Cleared by the window's Add.
extern bool AutomaticAddRequested;
// The version being added (program-wide, read by the openers after OK).
extern VersionEntry PendingVersion;

class VersionMaintenance : public VersionList {
 public:
  VersionMaintenance();

  // Runs one scan into the scan target; true when a page arrived and no
  // error was reported.
  bool ScanImage();
  // A new empty file "00000000.TIF" in the private folder, or "" after
  // "Sharing Violation Error.".
  std::string GenTempFileName1();

  // The hidden imaging viewer: its error events are reported to the user.
  imaging::ImageViewerControl* MHView1;

 protected:
  void Form_Load() override;
  void Form_Activate() override;

 private:
  void cmdAdd_Click();
  void cmdDelete_Click();
  void cmdOK_Click();
  void mnuOptions_Click();
  void MHView1_ErrorText(const std::string& text);
  void MHView1_Status(int status);
  void Scan1_Scan(int kind, int error, const imaging::Picture& page);
  void ApplyScannerState();
  void ApplyDeleteRule();
  bool ScannerUsable() const;
  // Takes the file's date, "hhmmss" time and size into the version.
  static void StampFromFile(VersionEntry& version, const std::string& path);
  std::string MultiPageFile() const;
  // Replaces the scan target with the scan's pages (both in the private
  // folder of copies); 0, or the system's error.
  int CopyPagesToScanTarget() const;

  std::string scan_target_;
  bool scan_done_ = false, scan_cancelled_ = false, scan_succeeded_ = false;
  int16_t scanner_error_ = 0;
  int16_t current_file_type_ = 0;
  bool scanning_disabled_ = false;  // a file of another type was added
};

}  // namespace brev::attachments
