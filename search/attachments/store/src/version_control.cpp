// The version control's work areas. Invariants: every area of a table has
// the same number of entries (the entry dimension only grows while one
// document is loaded); only the first EntryCount entries of an area count;
// an operation that raises subscript out of range has changed nothing.
#include "attachments/version_control.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "attachments/component_files.h"
#include "attachments/reload_requests.h"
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

// The one shared instance, built at the first call and kept until the program ends.
VersionControl& ProgramVersionControl() {
  static VersionControl program;
  return program;
}

namespace {

using work_area_rows::Append;
using work_area_rows::RemoveAt;

// Only builds the error; the callers throw it. It carries kErrSubscript, so handlers that report
// by number can tell it from other failures.
forms::RunTimeError SubscriptOutOfRange() { return forms::RunTimeError(forms::kErrSubscript, "Subscript out of range"); }

// The bound comes from the array's own type, so each table is checked against its own number of
// areas. The negative test stands before the cast, which would turn -1 into a huge unsigned value.
template <typename Entry, size_t Areas>
void CheckArea(const std::vector<Entry> (&)[Areas], int16_t area) {
  if (area < 0 || static_cast<size_t>(area) >= Areas) throw SubscriptOutOfRange();
}

// Relies on the table constants being consecutive, from kAttachmentTable up to kComponentTable.
void CheckTable(int16_t table) {
  if (table < kAttachmentTable || table > kComponentTable) throw SubscriptOutOfRange();
}

// Live takes in moved entries and Current leaves them out. The choice between the two decides
// whether a search still sees an entry that is bound for another document.
bool Live(int16_t state) { return state != kDeleted; }
bool Current(int16_t state) { return state != kDeleted && state != kMoved; }

// The first counted entry of the area that matches, else -1. `counts` is the
// table's row of entry counts.
template <typename Entry, size_t Areas, typename Match>
int16_t FindFirst(const std::vector<Entry> (&table)[Areas], const int16_t* counts, int16_t area, Match match) {
  // The search ends at the area's count and not at the vector's size, since entries past the count
  // are leftovers that may still carry matching numbers.
  CheckArea(table, area);
  for (int16_t i = 0; i < counts[area]; ++i)
    if (match(table[area][i])) return i;
  return -1;
}

template <typename Entry, size_t Areas, typename Match>
int16_t CountWhere(const std::vector<Entry> (&table)[Areas], const int16_t* counts, int16_t area, Match match) {
  // Same bounds as FindFirst: a wrong area throws, and leftovers past the count are not tallied.
  CheckArea(table, area);
  int16_t found = 0;
  for (int16_t i = 0; i < counts[area]; ++i)
    if (match(table[area][i])) ++found;
  return found;
}

template <typename Entry, size_t Areas>
void CopyOut(const std::vector<Entry> (&table)[Areas], const int16_t* counts, int16_t area, int16_t index,
             Entry& out) {
  CheckArea(table, area);
  // Tested against the count, so a leftover entry cannot be read by index. The throw comes before
  // out is written, and the caller's entry keeps its values.
  if (index < 0 || index >= counts[area]) throw SubscriptOutOfRange();
  out = table[area][index];
}

template <typename Entry, size_t Areas>
std::span<const Entry> Counted(const std::vector<Entry> (&table)[Areas], const int16_t* counts, int16_t area) {
  // The span is a view into the table, not a copy. Do not hold it across an add or a removal,
  // which can move the entries or change how many count.
  CheckArea(table, area);
  return {table[area].data(), static_cast<size_t>(counts[area])};
}

// A state change by an update: unchanged becomes changed, the rest stays.
void MarkChanged(int16_t& state) {
  // A kNew entry must stay kNew: the delete methods take such an entry out of the area altogether,
  // whereas a changed one is kept and marked kDeleted.
  if (state == kUnchanged) state = kChanged;
}

// An entry without a local copy has an empty path, and then there is nothing to remove.
void RemoveLocalCopy(const std::string& local_copy) {
  if (!local_copy.empty()) files::Kill(local_copy);
}

// Narrows to 16 bits, which suits attachment, version and component numbers. Document numbers are
// 32 bits wide and are read with core::FieldNumber directly.
int16_t Number(const core::FieldDescriptor& field) { return static_cast<int16_t>(core::FieldNumber(field)); }

// Starts a range scan of the file on key 0 for the current document.
template <typename SetDocument>
void StartDocumentScan(RecordFile file, SetDocument set_document) {
  // Cleared before the document number is set, so that no field left from an earlier read gets
  // into the key. The caller passes the setter because each file has its own document number
  // field.
  core::ClearRecordBuffer(file);
  set_document();
  core::db_io_startRange(file, 0);
  core::db_io_start(file, 0, 0, 1025);
}

// Ends a scan of StartDocumentScan. One that stopped on a failed read, not
// at its range's end, throws: records that could not be read never load as
// none.
void EndDocumentScan(RecordFile file) {
  // Taken before the scan is closed, because the status is shared and db_io_endstart may overwrite
  // it. A loop left by break arrives here with 0, and the normal end of the range answers "no such
  // record"; neither throws.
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

void VersionControl::ClearWorkAreas() { tables_ = Tables{}; }

// Loads one document into area 0 of the three tables and works out the user's rights. Whatever was
// in the work areas before is dropped. Errors do not reach the caller: they are reported here or
// in the loaders, and work_areas_incomplete_ stays set.
void VersionControl::InitVersionControl(int32_t document_no, bool view_only) {
  try {
    SeedOnce();
    work_areas_incomplete_ = false;
    // The two directories are globals, so this choice outlasts the call; a later load that is not
    // view only does not set them back here.
    if (view_only) {
      core::ComponentStoreDir = core::ImageDirFull;
      core::VersionImageDir = core::ComponentStoreDir;
    }
    ClearWorkAreas();
    core::GetNetConnections();
    current_document_no_ = document_no;
    // Two settings parted by a carriage return; FetchCopy hands them on with the scanner.
    scan_settings_ = std::string("TIFF_COMPRESS = GROUP4") + '\r' + "OVERWRITE = PROMPT";
    view_only_mode_ = view_only;
    // Both rights start as refused, so a level that is empty or not a number grants neither.
    add_allowed_ = false;
    delete_allowed_ = false;
    const std::string level = core::Trim(core::UserLevel);
    // Every character must be a digit before atoi is used. Level "5" allows adding but not
    // deleting, "6" allows both, "3" neither, and "6A" neither because of its letter.
    if (!level.empty() && std::all_of(level.begin(), level.end(), [](unsigned char c) { return std::isdigit(c); })) {
      const int value = std::atoi(level.c_str());
      delete_allowed_ = value >= 6;
      add_allowed_ = value >= 4;
    }
    // One failure is told once: what stands on the attachments is not read.
    loadatt();
    // The order matters: loadversion keeps only versions of loaded attachments, and loadcomp only
    // components of loaded versions. Run earlier, they would find nothing to match and drop every
    // row.
    if (!work_areas_incomplete_) loadversion();
    if (!work_areas_incomplete_) loadcomp();
  } catch (const std::exception& error) {
    work_areas_incomplete_ = true;
    core::ReportRunTimeError("Version ", "Load", {.number = forms::ErrorNumberOf(error), .description = error.what()});
  }
}

void VersionControl::loadatt() {
  // A reference into the count table, so that the area's count grows with each Append and needs no
  // later step to store it.
  int16_t& count = tables_.entry_count[kAttachmentTable][0];
  count = 0;
  try {
    StartDocumentScan(kAtts, [this] { core::SetField(core::ATTS_docintno, current_document_no_); });
    for (core::db_io_next(kAtts, 0); core::db_io_erc == 0; core::db_io_next(kAtts, 0)) {
      // A second guard beside the range: the first record of another document ends the loop, with
      // the status still 0.
      if (core::FieldNumber(core::ATTS_docintno) != current_document_no_) break;
      // Restricted attachments never enter the area. Their versions and components stay out as
      // well, since the later loaders skip rows whose attachment was not loaded.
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
      // The addressees are kept in the EXT file under type "T" and the bookmark of the ATTS
      // record. The bookmark must be taken while that record is still the current one.
      int32_t bookmark = 0;
      core::db_io_get_bookmark(kAtts, bookmark);
      core::ClearRecordBuffer(kExt);
      core::SetField(core::EXT_type, std::string("T"));
      core::SetField(core::EXT_internal_no, bookmark);
      core::db_io_read(kExt, 0, 0);
      // An attachment without such a record is normal, and its two address fields simply stay
      // empty.
      if (core::db_io_erc == 0) {
        entry.addressees = core::FieldText(core::EXT_memo1);
        entry.other_addresses = core::FieldText(core::EXT_memo2);
      }
      // The status is shared by all files, so the answer of the EXT read is wiped before the ATTS
      // scan goes on.
      core::db_io_erc = 0;
      entry.state = kUnchanged;
      // Loaded entries carry -1 here, and entries added in a work area carry 0.
      entry.stored = -1;
      Append(tables_.attachments, count, 0, entry);
    }
    EndDocumentScan(kAtts);
  } catch (const std::exception& error) {
    // Entries appended before the failure stay in area 0, so this flag is what tells a partial
    // load from a complete one. InitVersionControl also reads it to leave out the remaining
    // loaders.
    work_areas_incomplete_ = true;
    core::ReportRunTimeError("loadatt", "load",
                             {.number = forms::ErrorNumberOf(error),
                              .description = error.what(),
                              .failed_read = dynamic_cast<const core::RecordReadError*>(&error) != nullptr});
  }
}

// Reads the VERS record buffer as it stands, so it must be called while the wanted record is
// current, straight after db_io_next.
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
  // Flags in the entries use -1 for true and 0 for false, as own_copy and keep_stored_file do.
  entry.checked_out = core::FieldText(core::VERS_checked_out) == "Y" ? -1 : 0;
  // The checkout fields are taken only for a version that is checked out; otherwise they stay
  // empty, whatever the record still holds.
  if (entry.checked_out) {
    entry.checked_out_by = core::FieldText(core::VERS_checked_out_by);
    entry.checkout_date = core::ValueText(core::FieldDate(core::VERS_checkout_date));
    entry.checkout_path = core::FieldText(core::VERS_checkout_path);
  }
  entry.file_name = core::FieldText(core::VERS_filename);
  return entry;
}

// Like VersionFromRecord, depends on the COMP buffer holding the wanted record.
ComponentEntry ComponentFromRecord() {
  ComponentEntry entry;
  entry.attachment_no = Number(core::COMP_att_no);
  entry.version_no = Number(core::COMP_ver_no);
  entry.component_no = Number(core::COMP_no);
  entry.stored_name = core::FieldText(core::COMP_filename);
  entry.original_name = core::FieldText(core::COMP_original_name);
  // The record keeps these two in general number fields: the first holds the file type, the second
  // the component's position within its version.
  entry.file_type = Number(core::COMP_number1);
  entry.position = Number(core::COMP_number2);
  entry.archive_location = core::FieldText(core::COMP_archive_location);
  entry.reload_status = core::FieldText(core::COMP_reload_state);
  entry.state = kUnchanged;
  entry.stored = -1;
  return entry;
}

void VersionControl::loadversion() {
  int16_t& count = tables_.entry_count[kVersionTable][0];
  count = 0;
  try {
    StartDocumentScan(kVers, [this] { core::SetField(core::VERS_docintno, current_document_no_); });
    for (core::db_io_next(kVers, 0); core::db_io_erc == 0; core::db_io_next(kVers, 0)) {
      if (core::FieldNumber(core::VERS_docintno) != current_document_no_) break;
      const VersionEntry entry = VersionFromRecord();
      // A version whose attachment is not in area 0, for instance a restricted one, is passed over
      // without a message.
      if (FindFirst(tables_.attachments, tables_.entry_count[kAttachmentTable], 0,
                    [&](const AttachmentEntry& a) { return a.attachment_no == entry.attachment_no; }) < 0)
        continue;
      Append(tables_.versions, count, 0, entry);
    }
    EndDocumentScan(kVers);
  } catch (const std::exception& error) {
    work_areas_incomplete_ = true;
    core::ReportRunTimeError("loadversion", "load", {.number = forms::ErrorNumberOf(error), .description = error.what()});
  }
}

void VersionControl::loadcomp() {
  int16_t& count = tables_.entry_count[kComponentTable][0];
  count = 0;
  try {
    StartDocumentScan(kComp, [this] { core::SetField(core::COMP_docintno, current_document_no_); });
    for (core::db_io_next(kComp, 0); core::db_io_erc == 0; core::db_io_next(kComp, 0)) {
      if (core::FieldNumber(core::COMP_docintno) != current_document_no_) break;
      const ComponentEntry entry = ComponentFromRecord();
      const bool attachment_loaded =
          FindFirst(tables_.attachments, tables_.entry_count[kAttachmentTable], 0,
                    [&](const AttachmentEntry& a) { return a.attachment_no == entry.attachment_no; }) >= 0;
      // Both numbers must match, because version numbers repeat from one attachment to the next:
      // version 1 of attachment 2 says nothing about version 1 of attachment 3.
      const bool version_loaded =
          FindFirst(tables_.versions, tables_.entry_count[kVersionTable], 0, [&](const VersionEntry& v) {
            return v.attachment_no == entry.attachment_no && v.version_no == entry.version_no;
          }) >= 0;
      if (!attachment_loaded || !version_loaded) continue;
      Append(tables_.components, count, 0, entry);
    }
    EndDocumentScan(kComp);
    // Only the first loaded component is looked at to decide the flag, and a document without
    // components clears it.
    if (count == 0) {
      numbered_store_flag_ = false;
    } else {
      std::string name = StoredFileTitle(tables_.components[0][0].stored_name);
      core::ReplaceNonPrintable(name, " ");
      // Four leading digits are enough: a title such as "0012A" sets the flag. The length test
      // comes first, so begin() + 4 never runs past the end of a short title.
      if (name.size() >= 4 && std::all_of(name.begin(), name.begin() + 4, [](unsigned char c) { return std::isdigit(c); }))
        numbered_store_flag_ = true;
    }
  } catch (const std::exception& error) {
    work_areas_incomplete_ = true;
    core::ReportRunTimeError("loadcomp", "load", {.number = forms::ErrorNumberOf(error), .description = error.what()});
  }
}

// -- Reading the areas ----------------------------------------------------------

int16_t VersionControl::EntryCount(int16_t table, int16_t area) const {
  CheckTable(table);
  // Areas per table, in the order of the table constants: two for attachments, three for versions,
  // four for components. These are written by hand and have to agree with the array sizes, which
  // the other accessors take from the type.
  static constexpr int16_t kAreas[] = {2, 3, 4};
  if (area < 0 || area >= kAreas[table]) throw SubscriptOutOfRange();
  return tables_.entry_count[table][area];
}

int16_t VersionControl::CurrentArea(int16_t table) const {
  CheckTable(table);
  return tables_.current_area[table];
}

std::span<const AttachmentEntry> VersionControl::Attachments(int16_t area) const {
  return Counted(tables_.attachments, tables_.entry_count[kAttachmentTable], area);
}
std::span<const VersionEntry> VersionControl::Versions(int16_t area) const {
  return Counted(tables_.versions, tables_.entry_count[kVersionTable], area);
}
std::span<const ComponentEntry> VersionControl::Components(int16_t area) const {
  return Counted(tables_.components, tables_.entry_count[kComponentTable], area);
}

// -- Work areas ---------------------------------------------------------------

template <typename Entry, size_t Areas>
int16_t VersionControl::Push(std::vector<Entry> (&table)[Areas], int16_t table_no) {
  // Copies the current area onto the next one and makes that the current one, so edits there leave
  // the lower area as it was until Commit.
  int16_t* counts = tables_.entry_count[table_no];
  const int16_t a = tables_.current_area[table_no];
  // Checked before anything is written: a push from the topmost area throws and leaves the counts
  // and the current area alone.
  CheckArea(table, static_cast<int16_t>(a + 1));
  // The target has room because all areas of a table have the same number of entries. Entries of
  // the target past the new count are not cleared; the count hides them.
  std::copy_n(table[a].begin(), counts[a], table[a + 1].begin());
  counts[a + 1] = counts[a];
  tables_.current_area[table_no] = static_cast<int16_t>(a + 1);
  return tables_.current_area[table_no];
}

// Writes area a over the one below it, including the count. The current area does not change here;
// stepping down is PopWorkArea's part.
template <typename Entry, size_t Areas>
void VersionControl::Commit(std::vector<Entry> (&table)[Areas], int16_t table_no, int16_t a) {
  CheckArea(table, a);
  // Area 0 has nothing below it, so committing it throws.
  CheckArea(table, static_cast<int16_t>(a - 1));
  int16_t* counts = tables_.entry_count[table_no];
  for (int16_t i = 0; i < counts[a]; ++i) {
    if constexpr (std::is_same_v<Entry, ComponentEntry>) {
      // Overwriting the lower entry loses its path, so its file is removed first. That happens
      // only if both entries own a copy, the paths differ and the upper one is not marked to keep.
      // With "a.tif" below and "b.tif" above, both owned, "a.tif" is deleted and "b.tif" takes its
      // place.
      const ComponentEntry& below = table[a - 1][i];
      const ComponentEntry& above = table[a][i];
      if (below.own_copy && above.own_copy && !above.keep_stored_file && below.local_copy != above.local_copy)
        RemoveLocalCopy(below.local_copy);
    }
    table[a - 1][i] = table[a][i];
  }
  // The count goes down too, so entries added in or removed from the upper area are added or gone
  // below as well.
  counts[a - 1] = counts[a];
}

int16_t VersionControl::PushWorkArea(int16_t table) {
  switch (table) {
    case kAttachmentTable:
      return Push(tables_.attachments, table);
    case kVersionTable:
      return Push(tables_.versions, table);
    case kComponentTable: {
      const int16_t area = Push(tables_.components, table);
      // The pushed entries still name the lower area's files but do not own them. Otherwise
      // DeleteComponentEntry in the upper area would delete a file that the lower area needs if
      // the edits are given up. A copy made after the push sets the flag again.
      for (int16_t i = 0; i < tables_.entry_count[table][area]; ++i) tables_.components[area][i].own_copy = 0;
      return area;
    }
  }
  throw SubscriptOutOfRange();
}

void VersionControl::CommitWorkArea(int16_t table, int16_t area) {
  switch (table) {
    case kAttachmentTable:
      return Commit(tables_.attachments, table, area);
    case kVersionTable:
      return Commit(tables_.versions, table, area);
    case kComponentTable:
      return Commit(tables_.components, table, area);
  }
  throw SubscriptOutOfRange();
}

void VersionControl::PopWorkArea(int16_t table, int16_t /*area*/) {
  CheckTable(table);
  // Only the index falls, and not below 0. The entries of the area left behind stay in place until
  // the next push writes over them, so changes that are to be kept must be committed first.
  if (tables_.current_area[table] > 0) --tables_.current_area[table];
}

// -- Adding -------------------------------------------------------------------

void VersionControl::AddAttachmentEntry(int16_t area, AttachmentEntry& entry) {
  // Checked before the entry is filled in, so a wrong area leaves the caller's entry untouched.
  CheckArea(tables_.attachments, area);
  // One above the highest live number, so gaps are not filled: with 1, 2 and 4 present the new
  // attachment gets 5, and in an empty area 1. The number and the other values set here also go
  // back to the caller through entry.
  entry.attachment_no = static_cast<int16_t>(MaxAttachmentNo(area) + 1);
  entry.description = "*** Attachment " + std::to_string(entry.attachment_no);
  entry.num_versions = 0;
  entry.state = kNew;
  entry.stored = 0;
  Append(tables_.attachments, tables_.entry_count[kAttachmentTable][area], area, entry);
}

void VersionControl::AddVersionEntry(int16_t area, VersionEntry& entry) {
  CheckArea(tables_.versions, area);
  // The caller must have set attachment_no, since versions are numbered separately for each
  // attachment. The attachment's own num_versions is not raised here.
  entry.version_no = static_cast<int16_t>(MaxVersionNo(area, entry.attachment_no) + 1);
  entry.state = kNew;
  entry.target_document = 0;
  entry.target_attachment = 0;
  entry.stored = 0;
  Append(tables_.versions, tables_.entry_count[kVersionTable][area], area, entry);
}

// An empty result means that no copy was made, which is how AddComponentEntry reads it.
std::string VersionControl::FetchCopy(ComponentEntry& entry, const ScannedImageWriter& scanner) {
  return FetchComponentFile(entry, false, {.writer = scanner, .settings = scan_settings_}, &copy_source_file_);
}

bool VersionControl::AddComponentEntry(int16_t area, ComponentEntry& entry, const ScannedImageWriter& scanner) {
  CheckArea(tables_.components, area);
  // The work is done on a copy, and entry is assigned only at the end, so a failed fetch leaves
  // both the caller's entry and the area as they were.
  ComponentEntry added = entry;
  // One more than the version's highest component number, so that a
  // second component of a version never repeats the first one's COMP key.
  int16_t highest = 0;
  for (const ComponentEntry& other : Components(area))
    if (other.attachment_no == entry.attachment_no && other.version_no == entry.version_no)
      highest = std::max(highest, other.component_no);
  // Deleted entries count for the number but not for the position below. With components 1, 2 and
  // 3 at positions 1, 2 and 3 and the third deleted, the new one becomes number 4 at position 3.
  added.component_no = static_cast<int16_t>(highest + 1);
  // The new component is not stored yet, so a name carried over from the caller's entry must not
  // point to another component's stored file.
  added.stored_name.clear();
  added.position = static_cast<int16_t>(MaxComponentNo(area, entry.attachment_no, entry.version_no) + 1);
  // A caller that already has a local file passes its path in local_copy, and then nothing is
  // fetched.
  if (added.local_copy.empty()) added.local_copy = FetchCopy(added, scanner);
  if (added.local_copy.empty()) return false;
  // The entry now owns the file, also when the caller supplied it: deleting the component later
  // deletes that file.
  added.own_copy = -1;
  added.state = kNew;
  added.stored = 0;
  Append(tables_.components, tables_.entry_count[kComponentTable][area], area, added);
  entry = added;
  return true;
}

bool VersionControl::InsertComponentEntry(int16_t area, const VersionEntry& key, ComponentEntry& entry,
                                          const ScannedImageWriter& scanner) {
  // The new component goes in front of the version's first live entry in table order and takes
  // over that entry's position. The version must already have one; otherwise this throws before
  // entry is changed.
  const int16_t first = FindComponentEntry(area, key.attachment_no, key.version_no);
  if (first < 0) throw SubscriptOutOfRange();
  const int16_t position = tables_.components[area][first].position;
  entry.attachment_no = key.attachment_no;
  entry.version_no = key.version_no;
  // Only shift once the add has succeeded, so a failed add changes nothing.
  if (AddComponentEntry(area, entry, scanner)) {
    // Append puts the new entry last, so the last counted index is the one just added.
    ComponentEntry& added = tables_.components[area][tables_.entry_count[kComponentTable][area] - 1];
    added.position = -1;  // outside the shift
    // With positions 1, 2 and 3, the add first gives the new component 4. It is set aside at -1,
    // the others move to 2, 3 and 4, and it then takes 1.
    ShiftComponentPositions(area, key.attachment_no, key.version_no, position, 1);
    entry.position = position;
    added.position = position;
  }
  return true;
}

// -- Deleting -----------------------------------------------------------------

int16_t VersionControl::DeleteComponentEntry(int16_t area, int16_t attachment_no, int16_t version_no,
                                             int16_t component_no, bool keep_stored_file) {
  // Answers 0 if nothing was deleted, 1 if the entry is now marked kDeleted, and 2 if it was taken
  // out of the area. After a 2 the later entries have moved down by one, which callers that walk
  // the area must allow for.
  const int16_t i = FindComponentEntry(area, attachment_no, version_no, component_no);
  if (i < 0) return 0;
  try {
    ComponentEntry& entry = tables_.components[area][i];
    if (keep_stored_file) entry.keep_stored_file = -1;
    // Only a file the entry owns is removed; a path shared with a lower area is left alone.
    if (entry.own_copy) {
      std::error_code error;
      const std::string path = paths::ToPosix(entry.local_copy);
      // A file that is already gone is no error. If one cannot be removed, the throw goes to the
      // handler below, which tells the user and answers 0 before the entry's state has changed.
      if (!entry.local_copy.empty() && std::filesystem::exists(path) && !std::filesystem::remove(path, error) && error)
        throw std::runtime_error(error.message());
    }
    if (entry.state == kMoved) return 0;
    // A new entry has no record behind it, so it can vanish. A loaded one stays in place as
    // kDeleted, and the indexes of the others hold.
    if (entry.state == kNew) {
      RemoveAt(tables_.components, tables_.entry_count[kComponentTable][area], area, i);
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

int16_t VersionControl::DeleteVersionEntry(int16_t area, int16_t attachment_no, int16_t version_no,
                                           bool keep_stored_files) {
  CheckArea(tables_.versions, area);
  int16_t& versions = tables_.entry_count[kVersionTable][area];
  int16_t result = 0;
  // The index steps on only when the entry stays. After RemoveAt the next entry stands at i and
  // would be skipped by an ordinary increment.
  for (int16_t i = 0; i < versions;) {
    VersionEntry& entry = tables_.versions[area][i];
    if (entry.attachment_no != attachment_no || entry.version_no != version_no || entry.state == kMoved ||
        entry.state == kDeleted) {
      ++i;
      continue;
    }
    if (entry.state == kNew) {
      RemoveAt(tables_.versions, versions, area, i);
      result = 2;
      continue;
    }
    entry.state = kDeleted;
    result = 1;
    ++i;
  }
  // The version's components, each by its own three numbers.
  for (int16_t i = 0; i < tables_.entry_count[kComponentTable][area];) {
    // This reference points into the area, so it must not be read once the delete has answered 2:
    // another entry then stands there. The answers 0 and 1 step on, so a component that cannot be
    // deleted does not hold up the loop.
    const ComponentEntry& component = tables_.components[area][i];
    if (component.attachment_no == attachment_no && component.version_no == version_no &&
        component.state != kDeleted &&
        DeleteComponentEntry(area, attachment_no, version_no, component.component_no, keep_stored_files) == 2)
      continue;  // removed: the next entry now stands at i
    ++i;
  }
  return result;
}

int16_t VersionControl::DeleteAttachmentEntry(int16_t area, int16_t attachment_no, bool keep_stored_files) {
  // As with DeleteVersionEntry, 2 means removed, 1 marked and 0 not found, for the attachment
  // itself. Its versions are deleted in each case.
  const int16_t i = FindAttachmentEntry(area, attachment_no);
  int16_t result = 0;
  if (i >= 0) {
    if (tables_.attachments[area][i].state == kNew) {
      RemoveAt(tables_.attachments, tables_.entry_count[kAttachmentTable][area], area, i);
      result = 2;
    } else {
      tables_.attachments[area][i].state = kDeleted;
      result = 1;
    }
  }
  // The numbers are collected first because DeleteVersionEntry can remove entries from the area,
  // which would shift them under a loop over the span.
  std::vector<int16_t> versions;
  for (const VersionEntry& version : Versions(area))
    if (version.attachment_no == attachment_no) versions.push_back(version.version_no);
  for (const int16_t version_no : versions) DeleteVersionEntry(area, attachment_no, version_no, keep_stored_files);
  return result;
}

// -- Updating and moving ------------------------------------------------------

void VersionControl::UpdateAttachmentEntry(int16_t area, const AttachmentEntry& entry) {
  // Only the description and the version count are taken over; other fields of the caller's entry
  // are ignored. An unknown or deleted attachment is passed over silently.
  const int16_t i = FindAttachmentEntry(area, entry.attachment_no);
  if (i < 0) return;
  AttachmentEntry& target = tables_.attachments[area][i];
  target.description = entry.description;
  target.num_versions = entry.num_versions;
  MarkChanged(target.state);
}

int16_t VersionControl::UpdateVersionEntry(int16_t area, const VersionEntry& entry) {
  const int16_t i = FindVersionEntry(area, entry.attachment_no, entry.version_no);
  // No match answers the area's count, one past the last valid index, so a caller can tell it from
  // a real index by comparing it with EntryCount.
  if (i < 0) return tables_.entry_count[kVersionTable][area];
  VersionEntry& target = tables_.versions[area][i];
  target.description = entry.description;
  target.date = entry.date;
  target.time = entry.time;
  target.size = entry.size;
  target.checked_out = entry.checked_out;
  target.checked_out_by = entry.checked_out_by;
  target.checkout_date = entry.checkout_date;
  target.checkout_path = entry.checkout_path;
  target.file_name = entry.file_name;
  // Set to 1 whatever the caller's entry holds, and any move target is cleared.
  target.file_count = 1;
  target.target_document = 0;
  target.target_attachment = 0;
  MarkChanged(target.state);
  return i;
}

int16_t VersionControl::UpdateComponentEntry(int16_t area, ComponentEntry& entry, bool make_copy,
                                             const ScannedImageWriter& scanner) {
  // Looked up before the fetch, so an unknown component makes no copy; it answers the count, as
  // UpdateVersionEntry does.
  const int16_t i = FindComponentEntry(area, entry.attachment_no, entry.version_no, entry.component_no);
  if (i < 0) return tables_.entry_count[kComponentTable][area];
  // The fetch comes before the first write to the area, so if it throws the entry is still whole.
  const std::string copy = make_copy ? FetchCopy(entry, scanner) : entry.local_copy;
  ComponentEntry& target = tables_.components[area][i];
  target.local_copy = copy;
  // An empty stored name means "no new name" and keeps the one the entry has.
  if (!entry.stored_name.empty()) target.stored_name = entry.stored_name;
  target.original_name = entry.original_name;
  target.file_type = entry.file_type;
  // Position 0 stands for "not given": the entry keeps its place, and the caller gets that place
  // back in entry.
  if (entry.position != 0) {
    target.position = entry.position;
  } else {
    entry.position = target.position;
  }
  // Ownership follows the copy: a file made here is deleted with the entry, while a path that the
  // caller merely passed in is not.
  target.own_copy = make_copy ? -1 : 0;
  MarkChanged(target.state);
  return i;
}

void VersionControl::MoveVersionEntry(int16_t area, int16_t attachment_no, int16_t version_no,
                                      int32_t target_document, int16_t target_attachment, int32_t version_counter) {
  // Entries already moved are passed over, so that a version which has since taken the same number
  // is found and the earlier move keeps its target.
  const int16_t i = FindFirst(tables_.versions, tables_.entry_count[kVersionTable], area, [&](const VersionEntry& v) {
    return v.attachment_no == attachment_no && v.version_no == version_no && v.state != kMoved;
  });
  if (i < 0) return;
  VersionEntry& entry = tables_.versions[area][i];
  entry.target_document = target_document;
  entry.target_attachment = target_attachment;
  entry.description = "*** Version " + std::to_string(version_counter);
  entry.state = kMoved;
  // Must come after the two targets are set, because the components take them from this entry.
  MoveVersionComponents(area, entry);
}

void VersionControl::MoveVersionComponents(int16_t area, const VersionEntry& version) {
  CheckArea(tables_.components, area);
  for (int16_t i = 0; i < tables_.entry_count[kComponentTable][area]; ++i) {
    ComponentEntry& c = tables_.components[area][i];
    if (c.attachment_no != version.attachment_no || c.version_no != version.version_no || c.state == kMoved) continue;
    c.target_document = version.target_document;
    c.target_attachment = version.target_attachment;
    // The position comes from the index in the whole area, not within the version: the component
    // at index 4 gets position 5. Components moved in one call thus keep their table order and
    // have distinct positions.
    c.position = static_cast<int16_t>(i + 1);
    c.state = kMoved;
  }
}

// Moves the live components from first_position onward by step. A step of -1 closes a gap: from
// position 3, the places 1, 3, 4 become 1, 2, 3. Deleted entries keep their old positions.
void VersionControl::ShiftComponentPositions(int16_t area, int16_t attachment_no, int16_t version_no,
                                             int16_t first_position, int16_t step) {
  CheckArea(tables_.components, area);
  for (int16_t i = 0; i < tables_.entry_count[kComponentTable][area]; ++i) {
    ComponentEntry& c = tables_.components[area][i];
    if (c.attachment_no == attachment_no && c.version_no == version_no && Live(c.state) &&
        c.position >= first_position)
      c.position = static_cast<int16_t>(c.position + step);
  }
}

void VersionControl::TakeStoredVersionCount(int16_t area, int16_t attachment_no, int16_t count) {
  // Unlike UpdateAttachmentEntry, this leaves the state alone, so taking over a count does not by
  // itself mark the attachment as changed.
  const int16_t i = FindAttachmentEntry(area, attachment_no);
  if (i >= 0) tables_.attachments[area][i].num_versions = count;
}

void VersionControl::RequestComponentReload(ComponentEntry& component, int16_t area) {
  CheckArea(tables_.components, area);
  // The request names the document in the DOCS buffer: the loaded one.
  if (core::FieldNumber(core::DOCS_internal_no) != current_document_no_) {
    core::ClearRecordBuffer(kDocs);
    core::SetField(core::DOCS_internal_no, current_document_no_);
    core::db_io_read(kDocs, 1, 0);
    core::db_io_erc = 0;
  }
  // The qualifier is needed: without it the name would find this member function and not the one
  // in the namespace.
  attachments::RequestComponentReload(component);
  // Every area up to the window's shows the request, found by key.
  for (int16_t below = 0; below <= area; ++below) {
    const int16_t k = FindComponentEntry(below, component.attachment_no, component.version_no, component.component_no);
    // Copied after the request, so changes the request made to component reach the areas too. An
    // area without a live entry of these numbers is skipped.
    if (k >= 0) tables_.components[below][k] = component;
  }
}

void VersionControl::ResetEntryStates(int16_t table, int16_t area) {
  const int16_t loaded = EntryCount(table, 0);
  // Limited to as many entries as area 0 holds. With 5 there and 7 in the given area, the first
  // five become kUnchanged and the last two keep their state.
  const int16_t count = std::min(loaded, EntryCount(table, area));
  for (int16_t i = 0; i < count; ++i) {
    if (table == kAttachmentTable) tables_.attachments[area][i].state = kUnchanged;
    if (table == kVersionTable) tables_.versions[area][i].state = kUnchanged;
    if (table == kComponentTable) tables_.components[area][i].state = kUnchanged;
  }
}

// -- Searches and counts ------------------------------------------------------

int16_t VersionControl::FindAttachmentEntry(int16_t area, int16_t attachment_no) const {
  return FindFirst(tables_.attachments, tables_.entry_count[kAttachmentTable], area,
                   [&](const AttachmentEntry& a) { return a.attachment_no == attachment_no && Live(a.state); });
}

// Moved versions are not found here, whereas the attachment and component searches do return moved
// entries.
int16_t VersionControl::FindVersionEntry(int16_t area, int16_t attachment_no, int16_t version_no) const {
  return FindFirst(tables_.versions, tables_.entry_count[kVersionTable], area, [&](const VersionEntry& v) {
    return v.attachment_no == attachment_no && v.version_no == version_no && Current(v.state);
  });
}

// Gives the first match in table order, which need not be the component with the lowest position.
int16_t VersionControl::FindComponentEntry(int16_t area, int16_t attachment_no, int16_t version_no) const {
  return FindFirst(tables_.components, tables_.entry_count[kComponentTable], area, [&](const ComponentEntry& c) {
    return c.attachment_no == attachment_no && c.version_no == version_no && Live(c.state);
  });
}

int16_t VersionControl::FindComponentEntry(int16_t area, int16_t attachment_no, int16_t version_no,
                                           int16_t component_no) const {
  return FindFirst(tables_.components, tables_.entry_count[kComponentTable], area, [&](const ComponentEntry& c) {
    return c.attachment_no == attachment_no && c.version_no == version_no && c.component_no == component_no &&
           Live(c.state);
  });
}

void VersionControl::GetAttachmentEntry(int16_t area, int16_t index, AttachmentEntry& entry) const {
  CopyOut(tables_.attachments, tables_.entry_count[kAttachmentTable], area, index, entry);
}
void VersionControl::GetVersionEntry(int16_t area, int16_t index, VersionEntry& entry) const {
  CopyOut(tables_.versions, tables_.entry_count[kVersionTable], area, index, entry);
}
void VersionControl::GetComponentEntry(int16_t area, int16_t index, ComponentEntry& entry) const {
  CopyOut(tables_.components, tables_.entry_count[kComponentTable], area, index, entry);
}

int16_t VersionControl::MaxAttachmentNo(int16_t area) const {
  // Starting at 0 lets the callers add 1 and get number 1 in an area without live entries.
  int16_t highest = 0;
  for (const AttachmentEntry& a : Attachments(area))
    if (Live(a.state)) highest = std::max(highest, a.attachment_no);
  return highest;
}

int16_t VersionControl::MaxVersionNo(int16_t area, int16_t attachment_no) const {
  int16_t highest = 0;
  // Moved versions do not count: with 1, 2 and 3 present and 3 moved away, the answer is 2.
  for (const VersionEntry& v : Versions(area))
    if (v.attachment_no == attachment_no && Current(v.state)) highest = std::max(highest, v.version_no);
  return highest;
}

int16_t VersionControl::MaxComponentNo(int16_t area, int16_t attachment_no, int16_t version_no) const {
  int16_t highest = 0;
  for (const ComponentEntry& c : Components(area))
    if (c.attachment_no == attachment_no && c.version_no == version_no && Live(c.state))
      highest = std::max(highest, c.position);
  return highest;
}

int16_t VersionControl::CountLiveEntries(int16_t table, int16_t area) const {
  // Leaves out moved entries as well as deleted ones, so the result can be lower than that of
  // CountVersions or CountComponents, which include moved entries. The lambda is generic because
  // the three tables have different entry types.
  auto current = [](const auto& entry) { return Current(entry.state); };
  switch (table) {
    case kAttachmentTable:
      return CountWhere(tables_.attachments, tables_.entry_count[table], area, current);
    case kVersionTable:
      return CountWhere(tables_.versions, tables_.entry_count[table], area, current);
    case kComponentTable:
      return CountWhere(tables_.components, tables_.entry_count[table], area, current);
  }
  throw SubscriptOutOfRange();
}

int16_t VersionControl::CountVersions(int16_t area, int16_t attachment_no) const {
  // Moved versions still count here, as only deleted ones are left out.
  return CountWhere(tables_.versions, tables_.entry_count[kVersionTable], area,
                    [&](const VersionEntry& v) { return v.attachment_no == attachment_no && Live(v.state); });
}

int16_t VersionControl::CountComponents(int16_t area, int16_t attachment_no, int16_t version_no) const {
  return CountWhere(tables_.components, tables_.entry_count[kComponentTable], area, [&](const ComponentEntry& c) {
    return c.attachment_no == attachment_no && c.version_no == version_no && Live(c.state);
  });
}

int16_t VersionControl::NextComponentSequence(int16_t area) const {
  int highest = 0;
  for (const ComponentEntry& entry : Components(area)) {
    // Components without a stored name have no number yet. If there are no others, the result is
    // 1.
    if (entry.state == kDeleted || entry.stored_name.empty()) continue;
    std::string title = StoredFileTitle(entry.stored_name);
    // Unprintable characters become blanks and are trimmed off, so that padding at the end does
    // not push digits out of the last four characters.
    core::ReplaceNonPrintable(title, " ");
    title = core::Trim(title);
    // The last four characters are the sequence number: "00120034" gives 34 and, if that is the
    // highest, the answer 35. A shorter title is taken whole, so "12" gives 12.
    const std::string last = title.size() >= 4 ? title.substr(title.size() - 4) : title;
    // A tail that is not all digits throws, so one such stored name in the area stops the
    // numbering and does not count as 0. The test also keeps stoi from meeting text it cannot
    // convert.
    if (last.empty() || !std::all_of(last.begin(), last.end(), [](unsigned char c) { return std::isdigit(c); }))
      throw forms::RunTimeError(forms::kErrTypeMismatch, "Type mismatch");
    highest = std::max(highest, std::stoi(last));
  }
  // Four digits reach 9999 at most, so the result is no more than 10000 and fits in 16 bits.
  return static_cast<int16_t>(highest + 1);
}

bool VersionControl::CheckComponentInUse(int16_t /*area*/, const ComponentEntry& entry) const {
  return ComponentInUseElsewhere(current_document_no_, entry);
}

std::string VersionControl::OriginalComponentName(int16_t attachment_no, int16_t area) const {
  // Version 1 is asked for by number, whatever later versions exist; if it has no live component
  // in the area, the answer is empty.
  const int16_t i = FindComponentEntry(area, attachment_no, 1);
  if (i < 0) return {};
  const ComponentEntry& entry = tables_.components[area][i];
  const std::string name = core::Trim(entry.original_name);
  // Trimming serves only to test for a blank name; the name is returned with its blanks as stored.
  if (!name.empty()) return entry.original_name;
  return entry.file_type == kScannedImage ? "Scanned Image" : "Original File Name unknown";
}

}  // namespace brev::attachments
