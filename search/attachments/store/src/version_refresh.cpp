// The refresh of one attachment's rows. Invariants: the stored rows are read
// whole before any area changes (a scan that fails leaves the areas as they
// were); every area gets the same removals and appends in the same order, so
// entries that stood at one index in every area still do; an entry with a
// change not yet written back is never overwritten.
#include "attachments/version_refresh.h"

#include "attachments/version_control.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "attachments/component_entry.h"
#include "attachments/staged_copies.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/texts.h"
#include "files/files.h"
#include "forms/run_time_error.h"
#include "recordio/recordio.h"
#include "work_area_rows.h"
#include "layouts/record_file.h"

namespace brev::attachments {

namespace {

struct StoredRows {
  std::vector<VersionEntry> versions;
  std::vector<ComponentEntry> components;
};

// Reads the file on key 0 from the key set in the record buffer while
// `belongs` holds; the status of the error the scan stopped on before its
// end, else 0.
template <typename Row>
int16_t ScanRows(RecordFile file, const std::function<bool()>& belongs, Row (*take)(), std::vector<Row>& rows) {
  core::db_io_start(file, 0, 0, 1025);
  if (core::db_io_erc == 0)
    for (core::db_io_next(file, 0); core::db_io_erc == 0 && belongs(); core::db_io_next(file, 0)) rows.push_back(take());
  const int16_t status = core::db_io_erc;
  core::db_io_endstart(file);
  core::db_io_erc = 0;
  return status == IO_END_OF_FILE || status == IO_NOT_FOUND ? int16_t{IO_OK} : status;
}

// The stored rows; nullopt, with `unread` the failed read's status, when
// they could not be read.
std::optional<StoredRows> ReadStoredRows(int32_t document, int16_t attachment, int16_t& unread) {
  StoredRows rows;
  core::ClearRecordBuffer(kVers);
  core::SetField(core::VERS_docintno, document);
  core::SetField(core::VERS_att_no, static_cast<int32_t>(attachment));
  core::SetField(core::VERS_no, 0);
  const int16_t versions_status = ScanRows(kVers, [&] {
    return core::FieldNumber(core::VERS_docintno) == document && core::FieldNumber(core::VERS_att_no) == attachment;
  }, VersionFromRecord, rows.versions);
  core::ClearRecordBuffer(kComp);
  core::SetField(core::COMP_docintno, document);
  core::SetField(core::COMP_att_no, static_cast<int32_t>(attachment));
  core::SetField(core::COMP_ver_no, 0);
  core::SetField(core::COMP_no, 0);
  const int16_t components_status = ScanRows(kComp, [&] {
    return core::FieldNumber(core::COMP_docintno) == document && core::FieldNumber(core::COMP_att_no) == attachment;
  }, ComponentFromRecord, rows.components);
  unread = versions_status != IO_OK ? versions_status : components_status;
  if (unread != IO_OK) return std::nullopt;
  // As at loading, a component counts only with its version.
  std::erase_if(rows.components, [&](const ComponentEntry& component) {
    return std::none_of(rows.versions.begin(), rows.versions.end(),
                        [&](const VersionEntry& version) { return version.version_no == component.version_no; });
  });
  return rows;
}

// `counts`: the table's entry counts; `top`: its current area.
template <typename Entry, size_t Areas>
bool HasUnwrittenChanges(const std::vector<Entry> (&table)[Areas], const int16_t* counts, int16_t top,
                         int16_t attachment_no) {
  for (int16_t area = 0; area <= top; ++area)
    for (int16_t i = 0; i < counts[area]; ++i)
      if (table[area][i].attachment_no == attachment_no && table[area][i].state != kUnchanged) return true;
  return false;
}

bool SameKey(const VersionEntry& a, const VersionEntry& b) {
  return a.attachment_no == b.attachment_no && a.version_no == b.version_no;
}
bool SameKey(const ComponentEntry& a, const ComponentEntry& b) {
  return a.attachment_no == b.attachment_no && a.version_no == b.version_no && a.component_no == b.component_no;
}

// Takes a stored version over; true when the list shows it otherwise now.
bool TakeStored(VersionEntry& entry, const VersionEntry& stored) {
  if (ListedAlike(entry, stored)) return false;
  entry = stored;
  return true;
}

// Takes a stored component over, keeping the window's local copy; true when
// the file it names or how it is shown changed.
bool TakeStored(ComponentEntry& entry, const ComponentEntry& stored) {
  // A reload asked for while the list was open changed the entry (its status
  // and its stored name in network form): it stays so until the component
  // is back in the store, which clears the record's status.
  if (core::SameText(core::Trim(entry.reload_status), "R") && !core::Trim(stored.reload_status).empty())
    return false;
  entry.archive_location = stored.archive_location;
  entry.reload_status = stored.reload_status;
  if (core::Trim(entry.stored_name) == core::Trim(stored.stored_name) &&
      StoredOriginalName(entry.original_name) == StoredOriginalName(stored.original_name) &&
      entry.file_type == stored.file_type && entry.position == stored.position)
    return false;
  entry.stored_name = stored.stored_name;
  entry.original_name = stored.original_name;
  entry.file_type = stored.file_type;
  entry.position = stored.position;
  return true;
}

template <typename Entry, size_t Areas>
bool Merge(std::vector<Entry> (&table)[Areas], int16_t* counts, int16_t top, int16_t attachment_no,
           const std::vector<Entry>& stored) {
  bool changed = false;
  std::vector<std::string> dropped_copies;
  for (int16_t area = 0; area <= top; ++area) {
    for (int16_t i = 0; i < counts[area];) {
      Entry& entry = table[area][i];
      if (entry.attachment_no != attachment_no) {
        ++i;
        continue;
      }
      const auto row = std::find_if(stored.begin(), stored.end(), [&](const Entry& r) { return SameKey(entry, r); });
      if (row == stored.end()) {
        if constexpr (std::is_same_v<Entry, ComponentEntry>)
          if (entry.own_copy && !entry.local_copy.empty()) dropped_copies.push_back(entry.local_copy);
        work_area_rows::RemoveAt(table, counts[area], area, i);
        changed = true;
        continue;
      }
      changed = TakeStored(entry, *row) || changed;
      ++i;
    }
    for (const Entry& row : stored) {
      const auto begin = table[area].begin();
      if (std::any_of(begin, begin + counts[area], [&](const Entry& e) { return SameKey(e, row); })) continue;
      work_area_rows::Append(table, counts[area], area, row);
      changed = true;
    }
  }
  // The copy was shared by every area that held the entry, and none holds it now.
  for (const std::string& copy : dropped_copies) files::Kill(copy);
  return changed;
}

}  // namespace

bool SameCheckOut(const VersionEntry& a, const VersionEntry& b) {
  if (static_cast<bool>(a.checked_out) != static_cast<bool>(b.checked_out)) return false;
  return !a.checked_out || core::SameText(core::Trim(a.checked_out_by), core::Trim(b.checked_out_by));
}

bool ListedAlike(const VersionEntry& listed, const VersionEntry& stored) {
  const bool same_check_out_details =
      !listed.checked_out || (core::Trim(listed.checkout_date) == core::Trim(stored.checkout_date) &&
                              core::Trim(listed.checkout_path) == core::Trim(stored.checkout_path));
  return SameCheckOut(listed, stored) && same_check_out_details &&
         core::Trim(listed.description) == core::Trim(stored.description) &&
         core::ValueText(listed.date) == core::ValueText(stored.date) &&
         core::Trim(listed.time) == core::Trim(stored.time) && listed.size == stored.size &&
         core::Trim(listed.file_name) == core::Trim(stored.file_name);
}

bool VersionControl::RefreshAttachmentRows(int16_t attachment_no, int16_t* unread) {
  int16_t unread_here = IO_OK;
  int16_t& status = unread ? *unread : unread_here;
  status = IO_OK;
  // An attachment added in a window and not written back has nothing stored.
  const int16_t loaded = FindAttachmentEntry(0, attachment_no);
  if (loaded < 0 || tables_.attachments[0][loaded].stored != -1) return false;
  try {
    const std::optional<StoredRows> stored = ReadStoredRows(current_document_no_, attachment_no, status);
    if (!stored) return false;
    // A check-in killed after its commit left its file to be put in place.
    FinishStagedCopies(current_document_no_, stored->components);
    int16_t* version_counts = tables_.entry_count[kVersionTable];
    int16_t* component_counts = tables_.entry_count[kComponentTable];
    const int16_t version_top = tables_.current_area[kVersionTable];
    const int16_t component_top = tables_.current_area[kComponentTable];
    // Versions and components go together: a component counts only with its version.
    if (HasUnwrittenChanges(tables_.versions, version_counts, version_top, attachment_no) ||
        HasUnwrittenChanges(tables_.components, component_counts, component_top, attachment_no))
      return false;
    const bool versions_changed =
        Merge(tables_.versions, version_counts, version_top, attachment_no, stored->versions);
    return Merge(tables_.components, component_counts, component_top, attachment_no, stored->components) ||
           versions_changed;
  } catch (const std::exception& error) {
    core::ReportRunTimeError("RefreshAttachmentRows", "load",
                             {.number = forms::ErrorNumberOf(error), .description = error.what()});
    return false;
  }
}

}  // namespace brev::attachments
