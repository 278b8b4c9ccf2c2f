// The version control's work areas: for the one document loaded by
// InitVersionControl, its attachments, their versions and the versions'
// component files, each table stacked in work areas. Area 0 is what was read
// from ATTS, VERS and COMP; each window pushes an area on load, commits it
// onto the area below on OK and pops it when it unloads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "attachments/component_entry.h"
#include "core/field_value.h"

namespace brev::attachments {

// EntryState values.
inline constexpr int16_t kUnchanged = 0, kNew = 1, kChanged = 2, kDeleted = 3, kMoved = 4, kNotWritten = 5;
// Tables.
inline constexpr int16_t kAttachmentTable = 0, kVersionTable = 1, kComponentTable = 2;
// A push past a table's last area, and an index or area outside a table,
// raise forms::RunTimeError number 9 (subscript out of range) before
// anything is changed.

struct AttachmentEntry {
  int16_t attachment_no = 0;
  std::string description;
  int16_t num_versions = 0;
  int16_t state = 0;
  int16_t stored = 0;  // -1 for entries read from the database
  std::string security_code;
  std::string media_type;
  std::string format;
  std::string originating_org;
  std::string publication_date;  // masked-box text
  std::string record_category;
  std::string disposal_code;
  std::string addressees;
  std::string other_addresses;
  std::string author;
  std::string date_received;
  std::string date_created;
  int32_t document_no = 0;
};

struct VersionEntry {
  int16_t attachment_no = 0;
  int16_t version_no = 0;
  std::string description;
  core::FieldValue date;  // a date value, also after a check-in
  std::string time;       // "hhmmss"
  int32_t size = 0;
  int16_t file_count = 0;
  int16_t state = 0;
  int32_t target_document = 0;
  int16_t target_attachment = 0;
  int16_t target_version = 0;
  int16_t stored = 0;
  int16_t checked_out = 0;
  std::string checked_out_by;
  std::string checkout_date;
  std::string checkout_path;
  std::string file_name;
};

// The three tables; entries [index][area] live in one vector per area, all
// areas of a table sized alike.
struct VersionControlWorkAreas {
  std::vector<AttachmentEntry> attachments[2];
  std::vector<VersionEntry> versions[3];
  std::vector<ComponentEntry> components[4];
};

extern VersionControlWorkAreas WorkAreas;
extern int16_t EntryCount[3][4];
extern int16_t CurrentArea[3];

// Module settings.
extern int32_t CurrentDocumentNo;
extern bool ViewOnlyMode;
extern bool AddAllowed;
extern bool DeleteAllowed;
extern bool NumberedStoreFlag;
extern bool KeepStoredFiles;
// Set when loading the document's attachments, versions or components
// stopped on a read that failed (reported already); cleared as
// InitVersionControl starts. The work areas then hold less than is stored,
// and no window lists them as the document's.
extern bool WorkAreasIncomplete;
extern std::string ScanSettings;
// The absolute image folder (the core's ComponentStoreDir).
const std::string& ComponentBaseDir();

// Empties every table and work area.
void ClearWorkAreas();

// Empties the tables and loads the document; reports a run-time error and
// keeps what was loaded before it.
void InitVersionControl(int32_t document_no, bool view_only);
void loadatt();
void loadversion();
void loadcomp();
// The loaded entry of the VERS (COMP) record in the record buffer: state 0,
// stored flag -1, the check-out fields only while the version is checked out.
VersionEntry VersionFromRecord();
ComponentEntry ComponentFromRecord();

int16_t PushWorkArea(int16_t table);
void CommitWorkArea(int16_t table, int16_t area);
void PopWorkArea(int16_t table, int16_t area);

void AddAttachmentEntry(int16_t area, AttachmentEntry& entry);
void AddVersionEntry(int16_t area, VersionEntry& entry);
bool AddComponentEntry(int16_t area, ComponentEntry& entry);
bool InsertComponentEntry(int16_t area, const VersionEntry& key, ComponentEntry& entry);

int16_t DeleteAttachmentEntry(int16_t area, int16_t attachment_no);
int16_t DeleteVersionEntry(int16_t area, int16_t attachment_no, int16_t version_no);
int16_t DeleteComponentEntry(int16_t area, int16_t attachment_no, int16_t version_no, int16_t component_no);

void UpdateAttachmentEntry(int16_t area, const AttachmentEntry& entry);
int16_t UpdateVersionEntry(int16_t area, const VersionEntry& entry);
int16_t UpdateComponentEntry(int16_t area, ComponentEntry& entry, bool make_copy);
// `version_counter`: the target attachment list's counter for the new description.
void MoveVersionEntry(int16_t area, int16_t attachment_no, int16_t version_no, int32_t target_document,
                      int16_t target_attachment, int32_t version_counter);
void MoveVersionComponents(int16_t area, const VersionEntry& version);

int16_t FindAttachmentEntry(int16_t area, int16_t attachment_no);
int16_t FindVersionEntry(int16_t area, int16_t attachment_no, int16_t version_no);
int16_t FindComponentEntry(int16_t area, int16_t attachment_no, int16_t version_no);
// The live component of the version with that component number, else -1.
int16_t FindComponentEntry(int16_t area, int16_t attachment_no, int16_t version_no, int16_t component_no);
void GetAttachmentEntry(int16_t area, int16_t index, AttachmentEntry& entry);
void GetVersionEntry(int16_t area, int16_t index, VersionEntry& entry);
void GetComponentEntry(int16_t area, int16_t index, ComponentEntry& entry);

int16_t MaxAttachmentNo(int16_t area);
int16_t MaxVersionNo(int16_t area, int16_t attachment_no);
int16_t MaxComponentNo(int16_t area, int16_t attachment_no, int16_t version_no);
int16_t CountLiveEntries(int16_t table, int16_t area);
int16_t CountVersions(int16_t area, int16_t attachment_no);
int16_t CountComponents(int16_t area, int16_t attachment_no, int16_t version_no);
void ShiftComponentPositions(int16_t area, int16_t attachment_no, int16_t version_no, int16_t first_position,
                             int16_t step);

}  // namespace brev::attachments
