// frmVer "Version List": the versions of one attachment of the document that
// InitVersionControl loaded. Its viewing use (the one every opener of this
// program selects: AttachmentContext 3 or 4, ViewOnlyMode) views a version,
// saves a copy, checks a version out to a file of the user's choice, checks
// it back in as a new version and cancels a check-out. Check-out, cancel and
// check-in are the version control's operations (check_outs.h): the window
// asks the user, passes what was chosen and shows what came back; they are
// in the database when the handlers return. The list itself shows the
// version and component areas the window pushes at load, read afresh from
// the database then and before each of those three.
//
// The maintenance use (Add, Delete, OK, scanning) is another window's code:
// a class derived from this one connects cmdAdd, cmdDelete, cmdOK and
// mnuOptions, which this class creates and lays out by context and rights.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "attachments/component_entry.h"
#include "attachments/stored_file_fetch.h"
#include "attachments/version_control.h"
#include "forms/button_controls.h"
#include "forms/component_controls.h"
#include "forms/container_controls.h"
#include "forms/form.h"
#include "forms/list_controls.h"
#include "forms/text_controls.h"
#include "imaging/image_control.h"

namespace brev::attachments {

// The name of a file type code in the version list's label (empty for codes
// it does not name).
std::string FileTypeName(int16_t code);
// The list line's fourth column: the version's date, a blank and its
// "hhmmss" time in the user's long time form.
std::string VersionDateTimeText(const VersionEntry& version);
// The five tab-separated columns of a version's line.
std::string VersionLine(const VersionEntry& version, bool found, int32_t size);

// What an opener does to show the Version List of an attachment: the work
// areas loaded for the document, the context set, the internal viewer loaded
// unseen, the list shown modally and the work areas emptied afterwards.
// `attachment` holds the attachment number at least.
void ShowVersionList(int32_t document_no, const AttachmentEntry& attachment, bool whole_entry);

// A version's file as Check Out and Save As copy it: the store's file (or,
// on a relational back end, the copy fetched from the database server, which
// goes with this), the original name and the extension.
struct VersionFile {
  std::string full_name, original_name, extension;
  FetchedFile fetched;
};

class VersionList : public forms::Form {
 public:
  VersionList();

  // The pages of the window's last scan; the internal viewer reads it.
  int16_t PageCounter = 0;

  // The check-out save dialog for a version's file: the path chosen, or none
  // when the user cancelled. Nothing is copied yet: a check-out copies the
  // file only once it holds the version.
  std::optional<std::string> ChooseCheckOutFile(forms::CommonDialog& dialog, const std::string& original_name,
                                                const std::string& extension);
  // Opens the file with its associated application; false when none took it.
  bool OpenViewer(const std::string& full_path);

  int16_t AttachmentNo() const { return attachment_no_; }
  int16_t VersionArea() const { return version_area_; }
  int16_t ComponentArea() const { return component_area_; }
  int16_t CurrentVersionNo() const { return current_version_no_; }
  bool ImageAttachment() const { return image_attachment_; }
  const std::string& CheckedOutPath() const { return checked_out_path_; }
  const std::vector<std::string>& TemporaryFiles() const { return temporary_files_; }
  bool CheckOutLatestOnly() const { return check_out_latest_only_; }

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload(int& Cancel) override;

  void FillVersionList();
  void UpdateButtons();
  void ShowSelectedVersion();
  // False when nothing was released (no line, refused or not written).
  bool ReleaseCheckOut();
  int16_t SelectVersionFile(forms::CommonDialog& dialog, std::string& file_name, std::string& extension);
  std::string FileTypeCaption(int16_t type, const std::string& name);
  // The buttons' places for the window's use (viewing, or maintenance by
  // AddAllowed and DeleteAllowed).
  void ArrangeForUse();
  // The viewing use: every opener of this program selects it.
  bool Viewing() const;
  // The selected line's version number, or -1 without exactly one selected
  // current line.
  int16_t SelectedVersionNo() const;
  // The selected line's version entry; false without one.
  bool SelectedVersion(VersionEntry& version) const;
  // Runs `act` on the selected version's file with the window disabled; the
  // checked-out path is emptied when there is none or `act` answers false.
  void WithSelectedVersionFile(const std::function<bool(VersionFile&)>& act);

  // Viewing.
  void View();
  int16_t ViewThroughTempCopy(ComponentEntry& component);
  void FindImagingViewer();

  void cmdCancel_Click();
  void cmdCheckOut_Click();
  void cmdUndo_Click();
  void cmdCheckIn_Click();
  void cmdSaveAs_Click();
  void cmdHelp_Click();

 public:
  forms::Label* lblFName;
  forms::TextBox* txtTitle;
  forms::ListBox* lstVerList;
  forms::CommandButton *cmdOK, *cmdCancel, *cmdView, *cmdAdd, *cmdDelete, *cmdSaveAs, *cmdCheckOut, *cmdCheckIn,
      *cmdUndo, *cmdHelp;
  forms::Frame* fraMode;
  forms::OptionButton *optScan, *optRead;
  forms::Label *Label2, *labCurrentScanner;
  forms::Menu* mnuOptions;
  imaging::ImageControl* ImageMan1;
  forms::CommonDialog *FileDialog1, *dlgFile;

 protected:
  // The window as the version control's check-outs know it: its attachment and areas.
  VersionWindow OwnAreas() const { return {attachment_no_, version_area_, component_area_}; }
  // Fills the list again with the same version selected.
  void RefillList();
  // Reads the attachment's versions and components afresh; when they
  // changed, fills the list again. True when they changed. `unread` as
  // RefreshAttachmentRows gives it.
  bool RefreshList(int16_t* unread = nullptr);
  // Reads the list afresh before an action on the selected version. True,
  // with `version` as stored, when the action may go on; otherwise the user
  // is told why not.
  bool ReadAfreshBeforeActing(VersionEntry& version, bool list_as_shown);
  // Shows what a check-out, cancel or check-in came to on the line of the
  // version it acted on: true when it was done, otherwise the user is told
  // why not (the list shown again where it changed).
  bool ShowOutcome(const CheckOutOutcome& outcome, int line);
  // Tells the user how the version is checked out now, which is not what the
  // list showed.
  void ReportChangedCheckOut(const VersionEntry& version);
  // A check-in of a copy of version `base` while version `newest` is newer:
  // refused where only the newest version may be checked out, otherwise
  // asked about. True when the user wants it checked in all the same.
  bool MayCheckInOverNewer(int16_t base, int16_t newest, const std::string& file);
  void RewriteLine(int line, const VersionEntry& version);
  void AddTemporaryFile(const std::string& path) { temporary_files_.push_back(path); }

  VersionControl& versions_;
  int16_t attachment_no_ = 0;
  int16_t current_version_no_ = 0;
  int16_t version_area_ = 0;
  int16_t component_area_ = 0;
  bool image_attachment_ = false;
  std::string current_file_;
  std::string current_extension_;
  std::vector<std::string> temporary_files_;
  std::string checked_out_path_;
  bool check_out_latest_only_ = false;
  bool first_activation_pending_ = false;
  std::string last_check_in_folder_;
  std::string view_file_;  // the copy the last View opened
};

}  // namespace brev::attachments
