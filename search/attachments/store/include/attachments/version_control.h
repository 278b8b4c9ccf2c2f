// The version control: for the one document loaded by InitVersionControl,
// its attachments, their versions and the versions' component files, each
// table stacked in work areas, with the settings of that load. Area 0 is what
// was read from ATTS, VERS and COMP and what is written back to them; each
// window pushes an area on load, commits it onto the area below on OK and
// pops it when it unloads.
//
// One VersionControl owns all of it: the areas are read through it and
// changed only by its operations, which hold its invariants (every area of a
// table has the same number of entries, the entry dimension only grows while
// one document is loaded, only the first EntryCount entries of an area count).
// It also writes area 0 back (write_back.cpp), reads an attachment's rows
// afresh (version_refresh.cpp), and checks versions out and in (check_outs.cpp):
// a window passes what the user chose and shows what comes back.
//
// The search program keeps one, ProgramVersionControl(), which its windows and
// their openers share; a test makes its own.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "attachments/check_outs.h"
#include "attachments/component_entry.h"
#include "attachments/component_files.h"
#include "attachments/work_area_entries.h"

namespace brev::attachments {

// A push past a table's last area, and an index or area outside a table,
// raise forms::RunTimeError number 9 (subscript out of range) before
// anything is changed.
class VersionControl {
 public:
  // -- Loading ------------------------------------------------------------------
  // Empties the tables and loads the document; reports a run-time error and
  // keeps what was loaded before it.
  void InitVersionControl(int32_t document_no, bool view_only);
  void loadatt();
  void loadversion();
  void loadcomp();
  // Empties every table and work area.
  void ClearWorkAreas();

  // -- The load's settings ------------------------------------------------------
  // The document whose rows are loaded (0: a new one, numbered by the write-back).
  int32_t CurrentDocumentNo() const { return current_document_no_; }
  bool ViewOnlyMode() const { return view_only_mode_; }
  bool AddAllowed() const { return add_allowed_; }
  bool DeleteAllowed() const { return delete_allowed_; }
  bool NumberedStoreFlag() const { return numbered_store_flag_; }
  // Set when loading stopped on a read that failed (reported already); the
  // areas then hold less than is stored, and no window lists them as the
  // document's.
  bool WorkAreasIncomplete() const { return work_areas_incomplete_; }
  // The write options the imaging control is given before it writes a
  // scanned image into a file.
  const std::string& ScanSettings() const { return scan_settings_; }
  // The file from which a component was last copied; empty when it came
  // from the store.
  const std::string& CopySourceFile() const { return copy_source_file_; }

  // -- Reading the areas ----------------------------------------------------------
  int16_t EntryCount(int16_t table, int16_t area) const;
  int16_t CurrentArea(int16_t table) const;
  // The counted entries of an area.
  std::span<const AttachmentEntry> Attachments(int16_t area) const;
  std::span<const VersionEntry> Versions(int16_t area) const;
  std::span<const ComponentEntry> Components(int16_t area) const;

  int16_t PushWorkArea(int16_t table);
  void CommitWorkArea(int16_t table, int16_t area);
  void PopWorkArea(int16_t table, int16_t area);

  // -- Changing entries -----------------------------------------------------------
  void AddAttachmentEntry(int16_t area, AttachmentEntry& entry);
  void AddVersionEntry(int16_t area, VersionEntry& entry);
  // A component whose file is a scanned image has the image written by
  // `scanner` (nothing: no copy, and the add fails).
  bool AddComponentEntry(int16_t area, ComponentEntry& entry, const ScannedImageWriter& scanner = {});
  bool InsertComponentEntry(int16_t area, const VersionEntry& key, ComponentEntry& entry,
                            const ScannedImageWriter& scanner = {});

  // `keep_stored_files`: the entries deleted leave their stored files in the
  // store when the deletion is written back (an attachment moved to another
  // document, whose new records name the same files).
  int16_t DeleteAttachmentEntry(int16_t area, int16_t attachment_no, bool keep_stored_files = false);
  int16_t DeleteVersionEntry(int16_t area, int16_t attachment_no, int16_t version_no, bool keep_stored_files = false);
  int16_t DeleteComponentEntry(int16_t area, int16_t attachment_no, int16_t version_no, int16_t component_no,
                               bool keep_stored_file = false);

  void UpdateAttachmentEntry(int16_t area, const AttachmentEntry& entry);
  int16_t UpdateVersionEntry(int16_t area, const VersionEntry& entry);
  int16_t UpdateComponentEntry(int16_t area, ComponentEntry& entry, bool make_copy,
                               const ScannedImageWriter& scanner = {});
  // `version_counter`: the target attachment list's counter for the new description.
  void MoveVersionEntry(int16_t area, int16_t attachment_no, int16_t version_no, int32_t target_document,
                        int16_t target_attachment, int32_t version_counter);
  void MoveVersionComponents(int16_t area, const VersionEntry& version);
  void ShiftComponentPositions(int16_t area, int16_t attachment_no, int16_t version_no, int16_t first_position,
                               int16_t step);
  // The attachment's number of versions as stored (read afresh), which is no
  // change of the window's: its state stays.
  void TakeStoredVersionCount(int16_t area, int16_t attachment_no, int16_t count);
  // Asks for the reload of an archived component of the loaded document
  // (reload_requests.h) and shows the request in every area up to `area`.
  void RequestComponentReload(ComponentEntry& component, int16_t area);
  // A pass wrote the table: the states of the entries that area 0 holds go
  // back to unchanged in `area` (entries only above area 0 keep theirs).
  void ResetEntryStates(int16_t table, int16_t area);

  // -- Finding and counting -------------------------------------------------------
  int16_t FindAttachmentEntry(int16_t area, int16_t attachment_no) const;
  int16_t FindVersionEntry(int16_t area, int16_t attachment_no, int16_t version_no) const;
  int16_t FindComponentEntry(int16_t area, int16_t attachment_no, int16_t version_no) const;
  // The live component of the version with that component number, else -1.
  int16_t FindComponentEntry(int16_t area, int16_t attachment_no, int16_t version_no, int16_t component_no) const;
  void GetAttachmentEntry(int16_t area, int16_t index, AttachmentEntry& entry) const;
  void GetVersionEntry(int16_t area, int16_t index, VersionEntry& entry) const;
  void GetComponentEntry(int16_t area, int16_t index, ComponentEntry& entry) const;
  int16_t MaxAttachmentNo(int16_t area) const;
  int16_t MaxVersionNo(int16_t area, int16_t attachment_no) const;
  int16_t MaxComponentNo(int16_t area, int16_t attachment_no, int16_t version_no) const;
  int16_t CountLiveEntries(int16_t table, int16_t area) const;
  int16_t CountVersions(int16_t area, int16_t attachment_no) const;
  int16_t CountComponents(int16_t area, int16_t attachment_no, int16_t version_no) const;
  // 1 + the highest sequence among the stored names of the area's live
  // components; a run-time error (type mismatch) for a stored name without one.
  int16_t NextComponentSequence(int16_t area) const;
  // The original file name shown for an attachment: its first version's first
  // live component's, "Scanned Image" or "Original File Name unknown".
  std::string OriginalComponentName(int16_t attachment_no, int16_t area) const;
  // True when the file belongs to another attachment or document already and
  // the user declined to add it again.
  bool CheckComponentInUse(int16_t area, const ComponentEntry& entry) const;

  // -- Writing area 0 back (Part of write_back.cpp) -------------------------------
  // Each pass walks its table in entry order and acts by EntryState; the
  // states stay as they are (the caller resets them after a good pass).
  // False after a record-layer stop (db_io_erc holds the status) or another
  // failure; the entries from the failing one on are then in state 5.
  // SaveComponents copies the files it stores under hidden names and gives
  // them their stored names at its end (a failed pass leaves none).
  bool SaveComponents();
  bool SaveAttachments();
  bool SaveVersions();
  // A check-in's writes: components, attachments, then versions, in one
  // record-layer transaction that is undone whole when any of them fails; the
  // attachments' counts are then counted from their stored versions. Its new
  // files take their stored names only once the commit went through, and the
  // files they replace go after them.
  bool SaveCheckIn();

  // -- Reading one attachment afresh (version_refresh.cpp) ------------------------
  // Brings the attachment's versions and components in every work area up to
  // what VERS and COMP of the loaded document hold now: stored rows another
  // workstation added are appended, rows it deleted go, and changed rows are
  // taken over. Nothing changes while some area holds a change of the
  // attachment's versions or components not yet written back, when the
  // records cannot be read, or when the attachment was never written back.
  // True when a version or component as a window lists it changed. When the
  // records could not be read, `unread` (when given) takes the status of the
  // read that failed, else 0.
  bool RefreshAttachmentRows(int16_t attachment_no, int16_t* unread = nullptr);

  // -- Check-out, cancel and check-in (check_outs.cpp) ----------------------------
  // Reads the window's attachment afresh before the user is asked anything
  // for an action on the version `listed`: kDone with the version as stored
  // when the action may go on (the version is there and its check-out is the
  // one listed, and, when `list_as_shown`, nothing else changed either).
  CheckOutOutcome ReadAfresh(const VersionWindow& window, const VersionEntry& listed, bool list_as_shown);
  // Checks the version out to `target`, a copy of `source` made only once the
  // version's record, re-read under its lock, still shows it free (and, with
  // `latest_only`, no newer version is stored). A link at either name is
  // refused (kNotCopied), never followed; a file at the target is replaced.
  CheckOutOutcome CheckOut(const VersionWindow& window, const VersionEntry& listed, const std::string& source,
                           const std::string& target, bool latest_only);
  CheckOutOutcome CancelCheckOut(const VersionWindow& window, const VersionEntry& listed);
  // Checks `file` in as the attachment's next version, releasing `listed`:
  // its component stored from the file, the new version and the attachment's
  // count, in one transaction. A version stored after the one checked out is
  // answered with kNewerVersion unless it is `accepted_newest`, the newest
  // one the user agreed to go past.
  CheckOutOutcome CheckIn(const VersionWindow& window, const VersionEntry& listed, const std::string& file,
                          int16_t accepted_newest);

 private:
  struct Tables {
    std::vector<AttachmentEntry> attachments[2];
    std::vector<VersionEntry> versions[3];
    std::vector<ComponentEntry> components[4];
    int16_t entry_count[3][4] = {};
    int16_t current_area[3] = {};
  };
  template <typename Entry, size_t Areas>
  int16_t Push(std::vector<Entry> (&table)[Areas], int16_t table_no);
  template <typename Entry, size_t Areas>
  void Commit(std::vector<Entry> (&table)[Areas], int16_t table_no, int16_t area);
  std::string FetchCopy(ComponentEntry& entry, const ScannedImageWriter& scanner);
  // The write-back's document: the DOCS record's when none is loaded yet.
  int32_t DocumentNumber();
  // Check-out's steps (check_outs.cpp).
  std::vector<int16_t> WrittenAreas(int16_t own) const;
  CheckOutOutcome LockVersion(const VersionWindow& window, const VersionEntry& listed);
  CheckOutOutcome WriteVersionChange(const VersionWindow& window, const VersionEntry& version);
  CheckOutOutcome WriteCheckIn(const VersionWindow& window, VersionEntry released, const std::string& file,
                               int16_t newest);

  Tables tables_;
  int32_t current_document_no_ = 0;
  bool view_only_mode_ = false;
  bool add_allowed_ = false;
  bool delete_allowed_ = false;
  bool numbered_store_flag_ = false;
  bool work_areas_incomplete_ = false;
  std::string scan_settings_;
  std::string copy_source_file_;
};

// The search program's one version control.
VersionControl& ProgramVersionControl();

// The loaded entry of the VERS (COMP) record in the record buffer: state 0,
// stored flag -1, the check-out fields only while the version is checked out.
VersionEntry VersionFromRecord();
ComponentEntry ComponentFromRecord();

}  // namespace brev::attachments
