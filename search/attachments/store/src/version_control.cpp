// The version control's work areas. Invariants: every area of a table has
// the same number of entries (the entry dimension only grows while one
// document is loaded); only the first EntryCount entries of an area count.
#include "attachments/version_control.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "attachments/component_files.h"
#include "work_area_rows.h"
#include "core/dates.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/network_paths.h"
#include "core/record_layer.h"
#include "core/rights.h"
#include "core/session.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "core/unreachable_records.h"
#include "files/files.h"
#include "forms/run_time_error.h"
#include "forms/ui_services.h"
#include "paths/paths.h"
#include "layouts/record_file.h"

namespace brev::attachments {

VersionControlWorkAreas WorkAreas;
int16_t EntryCount[3][4] = {};
int16_t CurrentArea[3] = {};
int32_t CurrentDocumentNo = 0;
bool ViewOnlyMode = false;
bool AddAllowed = false;
bool DeleteAllowed = false;
bool NumberedStoreFlag = false;
bool KeepStoredFiles = false;
bool WorkAreasIncomplete = false;
std::string ScanSettings;

const std::string& ComponentBaseDir() { return core::ComponentStoreDir; }

namespace {

using work_area_rows::Append;
using work_area_rows::RemoveAt;

forms::RunTimeError SubscriptOutOfRange() { return forms::RunTimeError(forms::kErrSubscript, "Subscript out of range"); }

template <typename Entry, size_t Areas>
void CheckArea(std::vector<Entry> (&)[Areas], int16_t area) {
  if (area < 0 || static_cast<size_t>(area) >= Areas)
    throw SubscriptOutOfRange();
}

bool Live(int16_t state) { return state != kDeleted; }
bool Current(int16_t state) { return state != kDeleted && state != kMoved; }

template <typename Entry, size_t Areas, typename Match>
int16_t FindFirst(std::vector<Entry> (&table)[Areas], int16_t table_no, int16_t area, Match match) {
  CheckArea(table, area);
  for (int16_t i = 0; i < EntryCount[table_no][area]; ++i)
    if (match(table[area][i])) return i;
  return -1;
}

template <typename Entry, size_t Areas, typename Match>
int16_t CountWhere(std::vector<Entry> (&table)[Areas], int16_t table_no, int16_t area, Match match) {
  CheckArea(table, area);
  int16_t found = 0;
  for (int16_t i = 0; i < EntryCount[table_no][area]; ++i)
    if (match(table[area][i])) ++found;
  return found;
}

// A state change by an update: unchanged becomes changed, the rest stays.
void MarkChanged(int16_t& state) {
  if (state == kUnchanged) state = kChanged;
}

void RemoveLocalCopy(const std::string& local_copy) {
  if (!local_copy.empty()) files::Kill(local_copy);
}

int16_t Number(const core::FieldDescriptor& field) { return static_cast<int16_t>(core::FieldNumber(field)); }

// Starts a range scan of the file on key 0 for the current document.
template <typename SetDocument>
void StartDocumentScan(RecordFile file, SetDocument set_document) {
  core::ClearRecordBuffer(file);
  set_document();
  core::db_io_startRange(file, 0);
  core::db_io_start(file, 0, 0, 1025);
}

// Ends a scan of StartDocumentScan. One that stopped on a failed read, not
// at its range's end, throws: records that could not be read never load as
// none.
void EndDocumentScan(RecordFile file) {
  const int16_t stopped = core::db_io_erc;
  core::db_io_endstart(file);
  if (stopped != 0 && !core::NoSuchRecord(stopped)) throw core::RecordReadError(file, stopped);
}

bool SeedOnce() {
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  return true;
}

}  // namespace

// -- Loading ------------------------------------------------------------------

void ClearWorkAreas() {
  WorkAreas = VersionControlWorkAreas{};
  std::fill(&EntryCount[0][0], &EntryCount[0][0] + 12, int16_t{0});
  std::fill(std::begin(CurrentArea), std::end(CurrentArea), int16_t{0});
}

void InitVersionControl(int32_t document_no, bool view_only) {
  try {
    SeedOnce();
    WorkAreasIncomplete = false;
    if (view_only) {
      core::ComponentStoreDir = core::ImageDirFull;
      core::VersionImageDir = core::ComponentStoreDir;
    }
    ClearWorkAreas();
    core::GetNetConnections();
    CurrentDocumentNo = document_no;
    ScanSettings = std::string("TIFF_COMPRESS = GROUP4") + '\r' + "OVERWRITE = PROMPT";
    ViewOnlyMode = view_only;
    AddAllowed = false;
    DeleteAllowed = false;
    const std::string level = core::Trim(core::UserLevel);
    if (!level.empty() && std::all_of(level.begin(), level.end(), [](unsigned char c) { return std::isdigit(c); })) {
      const int value = std::atoi(level.c_str());
      DeleteAllowed = value >= 6;
      AddAllowed = value >= 4;
    }
    // One failure is told once: what stands on the attachments is not read.
    loadatt();
    if (!WorkAreasIncomplete) loadversion();
    if (!WorkAreasIncomplete) loadcomp();
  } catch (const std::exception& error) {
    WorkAreasIncomplete = true;
    core::ReportRunTimeError("Version ", "Load", {.number = forms::ErrorNumberOf(error), .description = error.what()});
  }
}

void loadatt() {
  EntryCount[kAttachmentTable][0] = 0;
  try {
    StartDocumentScan(kAtts, [] { core::SetField(core::ATTS_docintno, CurrentDocumentNo); });
    for (core::db_io_next(kAtts, 0); core::db_io_erc == 0; core::db_io_next(kAtts, 0)) {
      if (core::FieldNumber(core::ATTS_docintno) != CurrentDocumentNo) break;
      if (core::IsAttachmentRestricted()) continue;
      AttachmentEntry entry;
      entry.attachment_no = Number(core::ATTS_no);
      entry.description = core::FieldText(core::ATTS_description);
      entry.num_versions = Number(core::ATTS_num_versions);
      entry.security_code = core::GetSecurityCodeAt(core::FieldNumber(core::ATTS_sec));
      entry.media_type = core::FieldText(core::ATTS_media_type);
      entry.format = core::FieldText(core::ATTS_format);
      entry.originating_org = core::FieldText(core::ATTS_originating_org);
      entry.publication_date = core::DateToMaskText(core::FieldDate(core::ATTS_publication_d));
      entry.record_category = core::FieldText(core::ATTS_record_category);
      entry.disposal_code = core::FieldText(core::ATTS_retention);
      entry.author = core::FieldText(core::ATTS_author);
      entry.date_received = core::DateToMaskText(core::FieldDate(core::ATTS_date_received));
      entry.date_created = core::DateToMaskText(core::FieldDate(core::ATTS_date_created));
      entry.document_no = core::FieldNumber(core::ATTS_docintno);
      int32_t bookmark = 0;
      core::db_io_get_bookmark(kAtts, bookmark);
      core::ClearRecordBuffer(kExt);
      core::SetField(core::EXT_type, std::string("T"));
      core::SetField(core::EXT_internal_no, bookmark);
      core::db_io_read(kExt, 0, 0);
      if (core::db_io_erc == 0) {
        entry.addressees = core::FieldText(core::EXT_memo1);
        entry.other_addresses = core::FieldText(core::EXT_memo2);
      }
      core::db_io_erc = 0;
      entry.state = kUnchanged;
      entry.stored = -1;
      Append(WorkAreas.attachments, kAttachmentTable, 0, entry);
    }
    EndDocumentScan(kAtts);
  } catch (const std::exception& error) {
    WorkAreasIncomplete = true;
    core::ReportRunTimeError("loadatt", "load", {.number = forms::ErrorNumberOf(error), .description = error.what()});
  }
}

VersionEntry VersionFromRecord() {
  VersionEntry entry;
  entry.attachment_no = Number(core::VERS_att_no);
  entry.version_no = Number(core::VERS_no);
  entry.description = core::FieldText(core::VERS_description);
  entry.date = core::FieldDate(core::VERS_date);
  entry.time = core::FieldText(core::VERS_time);
  entry.size = core::FieldNumber(core::VERS_size);
  entry.file_count = Number(core::VERS_file_count);
  entry.state = kUnchanged;
  entry.stored = -1;
  entry.checked_out = core::FieldText(core::VERS_checked_out) == "Y" ? -1 : 0;
  if (entry.checked_out) {
    entry.checked_out_by = core::FieldText(core::VERS_checked_out_by);
    entry.checkout_date = core::ValueText(core::FieldDate(core::VERS_checkout_date));
    entry.checkout_path = core::FieldText(core::VERS_checkout_path);
  }
  entry.file_name = core::FieldText(core::VERS_filename);
  return entry;
}

ComponentEntry ComponentFromRecord() {
  ComponentEntry entry;
  entry.attachment_no = Number(core::COMP_att_no);
  entry.version_no = Number(core::COMP_ver_no);
  entry.component_no = Number(core::COMP_no);
  entry.stored_name = core::FieldText(core::COMP_filename);
  entry.original_name = core::FieldText(core::COMP_original_name);
  entry.file_type = Number(core::COMP_number1);
  entry.position = Number(core::COMP_number2);
  entry.archive_location = core::FieldText(core::COMP_archive_location);
  entry.reload_status = core::FieldText(core::COMP_reload_state);
  entry.state = kUnchanged;
  entry.stored = -1;
  return entry;
}

void loadversion() {
  EntryCount[kVersionTable][0] = 0;
  try {
    StartDocumentScan(kVers, [] { core::SetField(core::VERS_docintno, CurrentDocumentNo); });
    for (core::db_io_next(kVers, 0); core::db_io_erc == 0; core::db_io_next(kVers, 0)) {
      if (core::FieldNumber(core::VERS_docintno) != CurrentDocumentNo) break;
      const VersionEntry entry = VersionFromRecord();
      if (FindFirst(WorkAreas.attachments, kAttachmentTable, 0,
                    [&](const AttachmentEntry& a) { return a.attachment_no == entry.attachment_no; }) < 0)
        continue;
      Append(WorkAreas.versions, kVersionTable, 0, entry);
    }
    EndDocumentScan(kVers);
  } catch (const std::exception& error) {
    WorkAreasIncomplete = true;
    core::ReportRunTimeError("loadversion", "load", {.number = forms::ErrorNumberOf(error), .description = error.what()});
  }
}

void loadcomp() {
  EntryCount[kComponentTable][0] = 0;
  try {
    StartDocumentScan(kComp, [] { core::SetField(core::COMP_docintno, CurrentDocumentNo); });
    for (core::db_io_next(kComp, 0); core::db_io_erc == 0; core::db_io_next(kComp, 0)) {
      if (core::FieldNumber(core::COMP_docintno) != CurrentDocumentNo) break;
      const ComponentEntry entry = ComponentFromRecord();
      const bool attachment_loaded =
          FindFirst(WorkAreas.attachments, kAttachmentTable, 0,
                    [&](const AttachmentEntry& a) { return a.attachment_no == entry.attachment_no; }) >= 0;
      const bool version_loaded = FindFirst(WorkAreas.versions, kVersionTable, 0, [&](const VersionEntry& v) {
                                    return v.attachment_no == entry.attachment_no && v.version_no == entry.version_no;
                                  }) >= 0;
      if (!attachment_loaded || !version_loaded) continue;
      Append(WorkAreas.components, kComponentTable, 0, entry);
    }
    EndDocumentScan(kComp);
    if (EntryCount[kComponentTable][0] == 0) {
      NumberedStoreFlag = false;
    } else {
      std::string name = StoredFileTitle(WorkAreas.components[0][0].stored_name);
      core::ReplaceNonPrintable(name, " ");
      if (name.size() >= 4 && std::all_of(name.begin(), name.begin() + 4, [](unsigned char c) { return std::isdigit(c); }))
        NumberedStoreFlag = true;
    }
  } catch (const std::exception& error) {
    WorkAreasIncomplete = true;
    core::ReportRunTimeError("loadcomp", "load", {.number = forms::ErrorNumberOf(error), .description = error.what()});
  }
}

// -- Work areas ---------------------------------------------------------------

namespace {

template <typename Entry, size_t Areas>
int16_t Push(std::vector<Entry> (&table)[Areas], int16_t table_no) {
  const int16_t a = CurrentArea[table_no];
  CheckArea(table, static_cast<int16_t>(a + 1));
  std::copy_n(table[a].begin(), EntryCount[table_no][a], table[a + 1].begin());
  EntryCount[table_no][a + 1] = EntryCount[table_no][a];
  CurrentArea[table_no] = static_cast<int16_t>(a + 1);
  return CurrentArea[table_no];
}

template <typename Entry, size_t Areas>
void Commit(std::vector<Entry> (&table)[Areas], int16_t table_no, int16_t a) {
  CheckArea(table, a);
  CheckArea(table, static_cast<int16_t>(a - 1));
  for (int16_t i = 0; i < EntryCount[table_no][a]; ++i) {
    if constexpr (std::is_same_v<Entry, ComponentEntry>) {
      const ComponentEntry& below = table[a - 1][i];
      const ComponentEntry& above = table[a][i];
      if (below.own_copy && above.own_copy && !above.keep_stored_file && below.local_copy != above.local_copy)
        RemoveLocalCopy(below.local_copy);
    }
    table[a - 1][i] = table[a][i];
  }
  EntryCount[table_no][a - 1] = EntryCount[table_no][a];
}

}  // namespace

int16_t PushWorkArea(int16_t table) {
  switch (table) {
    case kAttachmentTable:
      return Push(WorkAreas.attachments, table);
    case kVersionTable:
      return Push(WorkAreas.versions, table);
    case kComponentTable: {
      const int16_t area = Push(WorkAreas.components, table);
      for (int16_t i = 0; i < EntryCount[table][area]; ++i) WorkAreas.components[area][i].own_copy = 0;
      return area;
    }
  }
  throw SubscriptOutOfRange();
}

void CommitWorkArea(int16_t table, int16_t area) {
  switch (table) {
    case kAttachmentTable:
      return Commit(WorkAreas.attachments, table, area);
    case kVersionTable:
      return Commit(WorkAreas.versions, table, area);
    case kComponentTable:
      return Commit(WorkAreas.components, table, area);
  }
  throw SubscriptOutOfRange();
}

void PopWorkArea(int16_t table, int16_t /*area*/) {
  if (table < 0 || table > 2) throw SubscriptOutOfRange();
  if (CurrentArea[table] > 0) --CurrentArea[table];
}

// -- Adding -------------------------------------------------------------------

void AddAttachmentEntry(int16_t area, AttachmentEntry& entry) {
  CheckArea(WorkAreas.attachments, area);
  entry.attachment_no = static_cast<int16_t>(MaxAttachmentNo(area) + 1);
  entry.description = "*** Attachment " + std::to_string(entry.attachment_no);
  entry.num_versions = 0;
  entry.state = kNew;
  entry.stored = 0;
  Append(WorkAreas.attachments, kAttachmentTable, area, entry);
}

void AddVersionEntry(int16_t area, VersionEntry& entry) {
  CheckArea(WorkAreas.versions, area);
  entry.version_no = static_cast<int16_t>(MaxVersionNo(area, entry.attachment_no) + 1);
  entry.state = kNew;
  entry.target_document = 0;
  entry.target_attachment = 0;
  entry.stored = 0;
  Append(WorkAreas.versions, kVersionTable, area, entry);
}

bool AddComponentEntry(int16_t area, ComponentEntry& entry) {
  CheckArea(WorkAreas.components, area);
  ComponentEntry added = entry;
  // One more than the version's highest component number, so that a
  // second component of a version never repeats the first one's COMP key.
  int16_t highest = 0;
  for (int16_t i = 0; i < EntryCount[kComponentTable][area]; ++i) {
    const ComponentEntry& other = WorkAreas.components[area][i];
    if (other.attachment_no == entry.attachment_no && other.version_no == entry.version_no)
      highest = std::max(highest, other.component_no);
  }
  added.component_no = static_cast<int16_t>(highest + 1);
  added.stored_name.clear();
  added.position = static_cast<int16_t>(MaxComponentNo(area, entry.attachment_no, entry.version_no) + 1);
  if (added.local_copy.empty()) added.local_copy = FetchComponentFile(added, false);
  if (added.local_copy.empty()) return false;
  added.own_copy = -1;
  added.state = kNew;
  added.stored = 0;
  Append(WorkAreas.components, kComponentTable, area, added);
  entry = added;
  return true;
}

bool InsertComponentEntry(int16_t area, const VersionEntry& key, ComponentEntry& entry) {
  const int16_t first = FindComponentEntry(area, key.attachment_no, key.version_no);
  if (first < 0) throw SubscriptOutOfRange();
  const int16_t position = WorkAreas.components[area][first].position;
  entry.attachment_no = key.attachment_no;
  entry.version_no = key.version_no;
  // Only shift once the add has succeeded, so a failed add changes nothing.
  if (AddComponentEntry(area, entry)) {
    const int16_t added = static_cast<int16_t>(EntryCount[kComponentTable][area] - 1);
    WorkAreas.components[area][added].position = -1;  // outside the shift
    ShiftComponentPositions(area, key.attachment_no, key.version_no, position, 1);
    entry.position = position;
    WorkAreas.components[area][added].position = position;
  }
  return true;
}

// -- Deleting -----------------------------------------------------------------

int16_t DeleteComponentEntry(int16_t area, int16_t attachment_no, int16_t version_no, int16_t component_no) {
  const int16_t i = FindComponentEntry(area, attachment_no, version_no, component_no);
  if (i < 0) return 0;
  try {
    ComponentEntry& entry = WorkAreas.components[area][i];
    if (KeepStoredFiles) entry.keep_stored_file = -1;
    if (entry.own_copy) {
      std::error_code error;
      const std::string path = paths::ToPosix(entry.local_copy);
      if (!entry.local_copy.empty() && std::filesystem::exists(path) && !std::filesystem::remove(path, error) && error)
        throw std::runtime_error(error.message());
    }
    if (entry.state == kMoved) return 0;
    if (entry.state == kNew) {
      RemoveAt(WorkAreas.components, kComponentTable, area, i);
      return 2;
    }
    entry.state = kDeleted;
    return 1;
  } catch (const std::exception& error) {
    core::Beep();
    core::ShowMessage(std::string("Error deleting component. ") + error.what() + ". Erc = 75", forms::vbCritical, "");
    return 0;
  }
}

int16_t DeleteVersionEntry(int16_t area, int16_t attachment_no, int16_t version_no) {
  CheckArea(WorkAreas.versions, area);
  int16_t result = 0;
  for (int16_t i = 0; i < EntryCount[kVersionTable][area];) {
    VersionEntry& entry = WorkAreas.versions[area][i];
    if (entry.attachment_no != attachment_no || entry.version_no != version_no || entry.state == kMoved ||
        entry.state == kDeleted) {
      ++i;
      continue;
    }
    if (entry.state == kNew) {
      RemoveAt(WorkAreas.versions, kVersionTable, area, i);
      result = 2;
      continue;
    }
    entry.state = kDeleted;
    result = 1;
    ++i;
  }
  // The version's components, each by its own three numbers.
  for (int16_t i = 0; i < EntryCount[kComponentTable][area];) {
    const ComponentEntry& component = WorkAreas.components[area][i];
    if (component.attachment_no == attachment_no && component.version_no == version_no &&
        component.state != kDeleted &&
        DeleteComponentEntry(area, attachment_no, version_no, component.component_no) == 2)
      continue;  // removed: the next entry now stands at i
    ++i;
  }
  return result;
}

int16_t DeleteAttachmentEntry(int16_t area, int16_t attachment_no) {
  const int16_t i = FindAttachmentEntry(area, attachment_no);
  int16_t result = 0;
  if (i >= 0) {
    if (WorkAreas.attachments[area][i].state == kNew) {
      RemoveAt(WorkAreas.attachments, kAttachmentTable, area, i);
      result = 2;
    } else {
      WorkAreas.attachments[area][i].state = kDeleted;
      result = 1;
    }
  }
  std::vector<int16_t> versions;
  for (int16_t v = 0; v < EntryCount[kVersionTable][area]; ++v)
    if (WorkAreas.versions[area][v].attachment_no == attachment_no)
      versions.push_back(WorkAreas.versions[area][v].version_no);
  for (const int16_t version_no : versions) DeleteVersionEntry(area, attachment_no, version_no);
  return result;
}

// -- Updating and moving ------------------------------------------------------

void UpdateAttachmentEntry(int16_t area, const AttachmentEntry& entry) {
  const int16_t i = FindAttachmentEntry(area, entry.attachment_no);
  if (i < 0) return;
  AttachmentEntry& target = WorkAreas.attachments[area][i];
  target.description = entry.description;
  target.num_versions = entry.num_versions;
  MarkChanged(target.state);
}

int16_t UpdateVersionEntry(int16_t area, const VersionEntry& entry) {
  const int16_t i = FindVersionEntry(area, entry.attachment_no, entry.version_no);
  if (i < 0) return EntryCount[kVersionTable][area];
  VersionEntry& target = WorkAreas.versions[area][i];
  target.description = entry.description;
  target.date = entry.date;
  target.time = entry.time;
  target.size = entry.size;
  target.checked_out = entry.checked_out;
  target.checked_out_by = entry.checked_out_by;
  target.checkout_date = entry.checkout_date;
  target.checkout_path = entry.checkout_path;
  target.file_name = entry.file_name;
  target.file_count = 1;
  target.target_document = 0;
  target.target_attachment = 0;
  MarkChanged(target.state);
  return i;
}

int16_t UpdateComponentEntry(int16_t area, ComponentEntry& entry, bool make_copy) {
  const int16_t i = FindComponentEntry(area, entry.attachment_no, entry.version_no, entry.component_no);
  if (i < 0) return EntryCount[kComponentTable][area];
  ComponentEntry& target = WorkAreas.components[area][i];
  target.local_copy = make_copy ? FetchComponentFile(entry, false) : entry.local_copy;
  if (!entry.stored_name.empty()) target.stored_name = entry.stored_name;
  target.original_name = entry.original_name;
  target.file_type = entry.file_type;
  if (entry.position != 0) {
    target.position = entry.position;
  } else {
    entry.position = target.position;
  }
  target.own_copy = make_copy ? -1 : 0;
  MarkChanged(target.state);
  return i;
}

void MoveVersionEntry(int16_t area, int16_t attachment_no, int16_t version_no, int32_t target_document,
                      int16_t target_attachment, int32_t version_counter) {
  const int16_t i = FindFirst(WorkAreas.versions, kVersionTable, area, [&](const VersionEntry& v) {
    return v.attachment_no == attachment_no && v.version_no == version_no && v.state != kMoved;
  });
  if (i < 0) return;
  VersionEntry& entry = WorkAreas.versions[area][i];
  entry.target_document = target_document;
  entry.target_attachment = target_attachment;
  entry.description = "*** Version " + std::to_string(version_counter);
  entry.state = kMoved;
  MoveVersionComponents(area, entry);
}

void MoveVersionComponents(int16_t area, const VersionEntry& version) {
  CheckArea(WorkAreas.components, area);
  for (int16_t i = 0; i < EntryCount[kComponentTable][area]; ++i) {
    ComponentEntry& c = WorkAreas.components[area][i];
    if (c.attachment_no != version.attachment_no || c.version_no != version.version_no || c.state == kMoved) continue;
    c.target_document = version.target_document;
    c.target_attachment = version.target_attachment;
    c.position = static_cast<int16_t>(i + 1);
    c.state = kMoved;
  }
}

// -- Searches and counts ------------------------------------------------------

int16_t FindAttachmentEntry(int16_t area, int16_t attachment_no) {
  return FindFirst(WorkAreas.attachments, kAttachmentTable, area,
                   [&](const AttachmentEntry& a) { return a.attachment_no == attachment_no && Live(a.state); });
}

int16_t FindVersionEntry(int16_t area, int16_t attachment_no, int16_t version_no) {
  return FindFirst(WorkAreas.versions, kVersionTable, area, [&](const VersionEntry& v) {
    return v.attachment_no == attachment_no && v.version_no == version_no && Current(v.state);
  });
}

int16_t FindComponentEntry(int16_t area, int16_t attachment_no, int16_t version_no) {
  return FindFirst(WorkAreas.components, kComponentTable, area, [&](const ComponentEntry& c) {
    return c.attachment_no == attachment_no && c.version_no == version_no && Live(c.state);
  });
}

int16_t FindComponentEntry(int16_t area, int16_t attachment_no, int16_t version_no, int16_t component_no) {
  return FindFirst(WorkAreas.components, kComponentTable, area, [&](const ComponentEntry& c) {
    return c.attachment_no == attachment_no && c.version_no == version_no && c.component_no == component_no &&
           Live(c.state);
  });
}

namespace {
template <typename Entry, size_t Areas>
void CopyOut(std::vector<Entry> (&table)[Areas], int16_t table_no, int16_t area, int16_t index, Entry& out) {
  CheckArea(table, area);
  if (index < 0 || index >= EntryCount[table_no][area])
    throw SubscriptOutOfRange();
  out = table[area][index];
}
}  // namespace

void GetAttachmentEntry(int16_t area, int16_t index, AttachmentEntry& entry) {
  CopyOut(WorkAreas.attachments, kAttachmentTable, area, index, entry);
}
void GetVersionEntry(int16_t area, int16_t index, VersionEntry& entry) {
  CopyOut(WorkAreas.versions, kVersionTable, area, index, entry);
}
void GetComponentEntry(int16_t area, int16_t index, ComponentEntry& entry) {
  CopyOut(WorkAreas.components, kComponentTable, area, index, entry);
}

int16_t MaxAttachmentNo(int16_t area) {
  CheckArea(WorkAreas.attachments, area);
  int16_t highest = 0;
  for (int16_t i = 0; i < EntryCount[kAttachmentTable][area]; ++i) {
    const AttachmentEntry& a = WorkAreas.attachments[area][i];
    if (Live(a.state)) highest = std::max(highest, a.attachment_no);
  }
  return highest;
}

int16_t MaxVersionNo(int16_t area, int16_t attachment_no) {
  CheckArea(WorkAreas.versions, area);
  int16_t highest = 0;
  for (int16_t i = 0; i < EntryCount[kVersionTable][area]; ++i) {
    const VersionEntry& v = WorkAreas.versions[area][i];
    if (v.attachment_no == attachment_no && Current(v.state)) highest = std::max(highest, v.version_no);
  }
  return highest;
}

int16_t MaxComponentNo(int16_t area, int16_t attachment_no, int16_t version_no) {
  CheckArea(WorkAreas.components, area);
  int16_t highest = 0;
  for (int16_t i = 0; i < EntryCount[kComponentTable][area]; ++i) {
    const ComponentEntry& c = WorkAreas.components[area][i];
    if (c.attachment_no == attachment_no && c.version_no == version_no && Live(c.state))
      highest = std::max(highest, c.position);
  }
  return highest;
}

int16_t CountLiveEntries(int16_t table, int16_t area) {
  auto current = [](const auto& entry) { return Current(entry.state); };
  switch (table) {
    case kAttachmentTable:
      return CountWhere(WorkAreas.attachments, table, area, current);
    case kVersionTable:
      return CountWhere(WorkAreas.versions, table, area, current);
    case kComponentTable:
      return CountWhere(WorkAreas.components, table, area, current);
  }
  throw SubscriptOutOfRange();
}

int16_t CountVersions(int16_t area, int16_t attachment_no) {
  return CountWhere(WorkAreas.versions, kVersionTable, area,
                    [&](const VersionEntry& v) { return v.attachment_no == attachment_no && Live(v.state); });
}

int16_t CountComponents(int16_t area, int16_t attachment_no, int16_t version_no) {
  return CountWhere(WorkAreas.components, kComponentTable, area, [&](const ComponentEntry& c) {
    return c.attachment_no == attachment_no && c.version_no == version_no && Live(c.state);
  });
}

void ShiftComponentPositions(int16_t area, int16_t attachment_no, int16_t version_no, int16_t first_position,
                             int16_t step) {
  CheckArea(WorkAreas.components, area);
  for (int16_t i = 0; i < EntryCount[kComponentTable][area]; ++i) {
    ComponentEntry& c = WorkAreas.components[area][i];
    if (c.attachment_no == attachment_no && c.version_no == version_no && Live(c.state) &&
        c.position >= first_position)
      c.position = static_cast<int16_t>(c.position + step);
  }
}

}  // namespace brev::attachments
