// Write-back. Invariants: a file enters the store under a name nobody holds
// (staged beside it under a hidden name, which no index run scans, and given
// its name only once the check-in's commit went through: staged_copies.h), a changed
// component's new record is in place before its old file goes, an
// attachment's count of versions is counted from its stored versions, and no
// record is written with an empty or unchecked stored name.
#include "attachments/write_back.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "attachments/component_entry.h"
#include "attachments/component_files.h"
#include "attachments/image_numbers.h"
#include "attachments/secure_store.h"
#include "attachments/staged_copies.h"
#include "attachments/version_control.h"
#include "core/dates.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/network_paths.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "files/files.h"
#include "forms/run_time_error.h"
#include "forms/ui_services.h"
#include "paths/paths.h"
#include "recordio/recordio.h"
#include "layouts/record_file.h"

namespace brev::attachments {

namespace fs = std::filesystem;

namespace {

constexpr int kTakenNameRetries = 20;

class PassError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string StorePosixPath(const std::string& stored_name) {
  if (!IsValidStoredName(stored_name)) throw PassError("Invalid component name: " + stored_name);
  return paths::ToPosix(StoredFilePath(stored_name));
}

std::string ImageFolderForRecordLayer() {
  std::string folder = core::ImageDir;
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder;
}

// Deletes a stored file through the record layer, holding it exclusively; a
// file that cannot be opened stays.
void DeleteStoredFile(const std::string& stored_name) {
  if (!IsValidStoredName(stored_name)) return;
  DamControlBlock block{};
  block.handle = core::MainConnection;
  core::db_io_setDirectory(core::MainConnection, core::ImageDir, core::DbPrefix);
  core::db_io_dam_open_excl(block, ImageFolderForRecordLayer() + "\\" + stored_name.substr(0, 8),
                            stored_name.substr(9));
  if (core::db_io_erc == 0) core::db_io_dam_delfile(block);
  core::db_io_setDirectory(core::MainConnection, core::DatabaseDir, core::DbPrefix);
  core::db_io_erc = 0;
}

// A copy waiting for the end of its pass, or of its check-in's commit:
// until then it lies under a hidden name of its own in its target folder,
// which no record names and no index run scans, so that a check-in killed
// half-way leaves nothing there that is found. What it replaces goes only
// once it is in place.
struct StagedCopy {
  StagedFile staged;       // the hidden copy
  std::string target;      // POSIX path of the stored name
  std::string name;        // the stored name
  std::string replaces;    // the stored name of the file it replaces, if any
  std::string local_copy;  // the user's copy it was made from, removed once it is in place, if set
};

// The copies one pass of SaveComponents made; those not placed are removed
// with it (their hidden files go when their StagedFile does).
class StagedCopies {
 public:
  // Copies the local copy towards the store under a fresh image number whose
  // name no file holds yet; the copy takes that name when the copies are
  // placed, and then the stored file `replaces` goes, and the local copy too
  // where `remove_local_copy`. A taken name draws the next number.
  std::string Stage(int16_t sequence, const std::string& local_copy, StagedFor what, const std::string& replaces = {},
                    bool remove_local_copy = false);
  // Each copy takes its stored name (the name was free when drawn, and its
  // number is this pass's alone), then goes to the secure store where the
  // database keeps its files there; what it replaces goes after it.
  void PlaceAll();

 private:
  std::vector<StagedCopy> copies_;
};

std::string StagedCopies::Stage(int16_t sequence, const std::string& local_copy, StagedFor what,
                                const std::string& replaces, bool remove_local_copy) {
  if (!files::IsFile(local_copy)) throw PassError("File not found: " + local_copy);
  const std::string source = paths::ToPosix(local_copy);
  for (int attempt = 0; attempt < kTakenNameRetries; ++attempt) {
    std::string name;
    if (!GenerateImageFileName(sequence, local_copy, name)) return {};
    const fs::path target = StorePosixPath(name);
    struct stat existing;
    if (lstat(target.c_str(), &existing) == 0) continue;
    what.stored_name = name;
    StagedFile staged;
    std::string error;
    if (!staged.Make(target.parent_path().string(), what, StoreFileMode(target.parent_path().string()), &error))
      throw PassError(error);
    copies_.push_back(
        {std::move(staged), target.string(), name, replaces, remove_local_copy ? local_copy : std::string()});
    if (!copies_.back().staged.WriteFrom(source)) throw PassError("Error copying " + local_copy);
    return name;
  }
  throw PassError("No free image number");
}

void StagedCopies::PlaceAll() {
  for (StagedCopy& copy : copies_) {
    if (!copy.staged.Place(fs::path(copy.target).filename().string())) {
      copy.staged.Leave();
      core::ShowMessage("Error storing " + copy.target, forms::vbCritical, "");
      continue;
    }
    if (SecureComponentsEnabled()) SecureComponentTransfer(copy.name, 0);
    if (!copy.replaces.empty()) DeleteStoredFile(copy.replaces);
    std::error_code ignored;
    if (!copy.local_copy.empty()) fs::remove(paths::ToPosix(copy.local_copy), ignored);
  }
  copies_.clear();
}

void SetComponentKey(int32_t document, int16_t attachment, int16_t version, int16_t component) {
  core::ClearRecordBuffer(kComp);
  core::SetField(core::COMP_docintno, document);
  core::SetField(core::COMP_att_no, static_cast<int32_t>(attachment));
  core::SetField(core::COMP_ver_no, static_cast<int32_t>(version));
  core::SetField(core::COMP_no, static_cast<int32_t>(component));
}

void SetComponentFields(const ComponentEntry& entry, const std::string& original) {
  core::SetField(core::COMP_filename, entry.stored_name);
  core::SetField(core::COMP_original_name, StoredOriginalName(original));
  core::SetField(core::COMP_number1, static_cast<int32_t>(entry.file_type));
  core::SetField(core::COMP_number2, static_cast<int32_t>(entry.position));
}

// Reads the record at the key set in the buffer with a lock and deletes it;
// false (status in db_io_erc) when it cannot be read or deleted.
bool DeleteRecordAtKey(RecordFile file) {
  core::db_io_read(file, 0, 1);
  if (core::db_io_erc != 0) return false;
  core::db_io_delete(file);
  const int16_t status = core::db_io_erc;
  core::db_io_unlock(file);
  core::db_io_erc = status;
  return status == 0;
}

template <typename Entry>
void MarkNotWritten(std::vector<Entry>& entries, int16_t from, int16_t count) {
  for (int16_t i = from; i < count; ++i) entries[i].state = kNotWritten;
}

// Returns false to stop the pass (db_io_erc holds the status or is set).
// `sequence` gives the sequence of a file stored next.
bool StoreComponent(ComponentEntry& entry, int32_t document, StagedCopies& staged,
                    const std::function<int16_t()>& sequence) {
  switch (entry.state) {
    case kNew: {
      const std::string name = staged.Stage(sequence(), entry.local_copy,
                                            {document, entry.attachment_no, entry.version_no, {}});
      if (name.empty()) return false;
      entry.stored_name = name;
      SetComponentKey(document, entry.attachment_no, entry.version_no, entry.component_no);
      SetComponentFields(entry, entry.original_name);
      core::db_io_add(kComp);
      return core::db_io_erc == 0;
    }
    case kChanged: {
      SetComponentKey(document, entry.attachment_no, entry.version_no, entry.component_no);
      core::db_io_read(kComp, 0, 1);
      if (core::db_io_erc != 0) return false;
      std::string new_name;
      if (!entry.local_copy.empty()) {
        new_name = staged.Stage(sequence(), entry.local_copy, {document, entry.attachment_no, entry.version_no, {}},
                                entry.stored_name, true);
        if (new_name.empty()) {
          core::db_io_unlock(kComp);
          return false;
        }
        // The record is read again: drawing the number used the connection.
        SetComponentKey(document, entry.attachment_no, entry.version_no, entry.component_no);
        core::db_io_read(kComp, 0, 1);
        if (core::db_io_erc != 0) return false;
        entry.stored_name = new_name;
      }
      SetComponentFields(entry, entry.original_name);
      core::db_io_rewrite(kComp);
      const int16_t status = core::db_io_erc;
      core::db_io_unlock(kComp);
      core::db_io_erc = status;
      return status == 0;
    }
    case kMoved: {
      SetComponentKey(document, entry.attachment_no, entry.version_no, entry.component_no);
      DeleteRecordAtKey(kComp);  // a record that is not there is passed over
      core::db_io_erc = 0;
      if (entry.target_attachment == 0) entry.target_attachment = 1;
      if (!entry.local_copy.empty()) {
        const std::string name =
            staged.Stage(sequence(), entry.local_copy,
                         {entry.target_document, entry.target_attachment, entry.target_version, {}}, entry.stored_name);
        if (name.empty()) return false;
        entry.stored_name = name;
      }
      SetComponentKey(entry.target_document, entry.target_attachment, entry.target_version, entry.component_no);
      SetComponentFields(entry, core::GetMappedDrive(entry.original_name));
      core::db_io_add(kComp);
      return core::db_io_erc == 0;
    }
    default:
      core::db_io_erc = 0;
      return true;
  }
}

// The pass of SaveComponents over area 0's `count` entries; its files wait
// in `staged`.
bool StoreComponents(std::vector<ComponentEntry>& entries, int16_t count, int32_t document, StagedCopies& staged,
                     const std::function<int16_t()>& sequence) {
  int16_t i = 0;
  try {
    for (; i < count; ++i) {
      ComponentEntry& entry = entries[i];
      if (entry.state != kDeleted) continue;
      SetComponentKey(document, entry.attachment_no, entry.version_no, entry.component_no);
      core::db_io_read(kComp, 0, 1);
      if (core::db_io_erc != 0) continue;
      if (!entry.keep_stored_file) {
        const std::string stored = core::FieldText(core::COMP_filename);
        DeleteStoredFile(stored);
        SetComponentKey(document, entry.attachment_no, entry.version_no, entry.component_no);
        core::db_io_read(kComp, 0, 1);
        if (core::db_io_erc != 0) return false;
      }
      core::db_io_delete(kComp);
      const int16_t status = core::db_io_erc;
      core::db_io_unlock(kComp);
      if (status != 0) {
        core::db_io_erc = status;
        MarkNotWritten(entries, i, count);
        return false;
      }
    }
    for (i = 0; i < count; ++i) {
      if (!StoreComponent(entries[i], document, staged, sequence)) {
        if (core::db_io_erc == 0) core::db_io_erc = IO_BACKEND_ERROR;
        MarkNotWritten(entries, i, count);
        return false;
      }
    }
    core::db_io_erc = 0;
    return true;
  } catch (const std::exception& error) {
    core::Beep();
    core::ShowMessage(error.what(), forms::vbCritical, "");
    MarkNotWritten(entries, i, count);
    return false;
  }
}

}  // namespace

int32_t VersionControl::DocumentNumber() {
  if (current_document_no_ == 0) current_document_no_ = core::FieldNumber(core::DOCS_internal_no);
  return current_document_no_;
}

bool VersionControl::SaveComponents() {
  StagedCopies staged;
  const bool stored = StoreComponents(tables_.components[0], tables_.entry_count[kComponentTable][0],
                                      current_document_no_, staged, [this] { return NextComponentSequence(0); });
  // A failed pass leaves no file: its copies go with `staged`.
  if (stored) staged.PlaceAll();
  return stored;
}

bool VersionControl::SaveAttachments() {
  auto& entries = tables_.attachments[0];
  const int16_t count = tables_.entry_count[kAttachmentTable][0];
  const int32_t document = DocumentNumber();
  int16_t i = 0;
  try {
    for (; i < count; ++i) {
      AttachmentEntry& entry = entries[i];
      auto set_key = [&] {
        core::ClearRecordBuffer(kAtts);
        core::SetField(core::ATTS_docintno, document);
        core::SetField(core::ATTS_no, static_cast<int32_t>(entry.attachment_no));
      };
      auto set_fields = [&] {
        core::SetField(core::ATTS_description, entry.description);
        core::SetField(core::ATTS_num_versions, static_cast<int32_t>(entry.num_versions));
      };
      set_key();
      switch (entry.state) {
        case kNew:
          set_fields();
          core::db_io_add(kAtts);
          break;
        case kChanged:
          core::db_io_read(kAtts, 0, 1);
          if (core::db_io_erc != 0) return false;
          set_fields();
          core::db_io_rewrite(kAtts);
          break;
        case kDeleted:
          if (!DeleteRecordAtKey(kAtts)) return false;
          break;
        default:
          break;
      }
      if (core::db_io_erc != 0) return false;
    }
    return true;
  } catch (const std::exception&) {
    MarkNotWritten(entries, i, count);
    return true;
  }
}

namespace {

void SetVersionKey(int32_t document, int16_t attachment, int16_t version) {
  core::ClearRecordBuffer(kVers);
  core::SetField(core::VERS_docintno, document);
  core::SetField(core::VERS_att_no, static_cast<int32_t>(attachment));
  core::SetField(core::VERS_no, static_cast<int32_t>(version));
}

void SetVersionFields(const VersionEntry& entry, bool with_checkout) {
  core::SetField(core::VERS_description, entry.description);
  if (!std::holds_alternative<std::monostate>(entry.date)) core::SetField(core::VERS_date, entry.date);
  core::SetField(core::VERS_time, entry.time);
  core::SetField(core::VERS_size, entry.size);
  core::SetField(core::VERS_file_count, static_cast<int32_t>(entry.file_count));
  if (!with_checkout) return;
  core::SetField(core::VERS_checked_out, std::string(entry.checked_out ? "Y" : "N"));
  core::SetField(core::VERS_checked_out_by, entry.checked_out_by);
  if (!entry.checkout_date.empty()) core::SetField(core::VERS_checkout_date, core::SafeDateValue(entry.checkout_date));
  core::SetField(core::VERS_checkout_path, entry.checkout_path);
  core::SetField(core::VERS_filename, entry.file_name);
}

}  // namespace

void ReadVersionRecord(int32_t document, int16_t attachment, int16_t version, bool lock) {
  SetVersionKey(document, attachment, version);
  core::db_io_read(kVers, 0, lock ? 1 : 0);
}

namespace {

// Calls `each` with the record buffer on each stored version of the
// attachment, in version order.
template <typename Each>
void ForEachStoredVersion(int32_t document, int16_t attachment, Each each) {
  SetVersionKey(document, attachment, 0);
  core::db_io_start(kVers, 0, 0, 1025);
  for (core::db_io_next(kVers, 0); core::db_io_erc == 0; core::db_io_next(kVers, 0))
    if (core::FieldNumber(core::VERS_docintno) == document && core::FieldNumber(core::VERS_att_no) == attachment)
      each();
  core::db_io_endstart(kVers);
  core::db_io_erc = 0;
}

}  // namespace

int16_t HighestStoredVersion(int32_t document, int16_t attachment) {
  int16_t highest = 0;
  ForEachStoredVersion(document, attachment, [&] {
    highest = std::max<int16_t>(highest, static_cast<int16_t>(core::FieldNumber(core::VERS_no)));
  });
  return highest;
}

namespace {

// `components`: area 0's, whose moved entries of the version take its number
// under the target.
bool MoveVersion(VersionEntry& entry, int32_t document, std::span<ComponentEntry> components) {
  SetVersionKey(document, entry.attachment_no, entry.version_no);
  DeleteRecordAtKey(kVers);  // a record that is not there is passed over
  core::db_io_erc = 0;
  if (entry.target_attachment == 0) entry.target_attachment = 1;
  core::ClearRecordBuffer(kAtts);
  core::SetField(core::ATTS_docintno, entry.target_document);
  core::SetField(core::ATTS_no, static_cast<int32_t>(entry.target_attachment));
  core::SetField(core::ATTS_description, "*** Attachment " + std::to_string(entry.target_attachment));
  core::SetField(core::ATTS_num_versions, 0);
  core::db_io_add(kAtts);  // an attachment that is there already stays
  entry.target_version = static_cast<int16_t>(HighestStoredVersion(entry.target_document, entry.target_attachment) + 1);
  for (ComponentEntry& component : components) {
    if (component.state == kMoved && component.attachment_no == entry.attachment_no &&
        component.version_no == entry.version_no)
      component.target_version = entry.target_version;
  }
  SetVersionKey(entry.target_document, entry.target_attachment, entry.target_version);
  SetVersionFields(entry, false);
  core::db_io_add(kVers);
  if (core::db_io_erc != 0) return false;
  core::ClearRecordBuffer(kAtts);
  core::SetField(core::ATTS_docintno, entry.target_document);
  core::SetField(core::ATTS_no, static_cast<int32_t>(entry.target_attachment));
  core::db_io_read(kAtts, 0, 1);
  if (core::db_io_erc != 0) return false;
  core::SetField(core::ATTS_num_versions, core::FieldNumber(core::ATTS_num_versions) + 1);
  core::db_io_rewrite(kAtts);
  return core::db_io_erc == 0;
}

}  // namespace

bool VersionControl::SaveVersions() {
  auto& entries = tables_.versions[0];
  const int16_t count = tables_.entry_count[kVersionTable][0];
  const std::span<ComponentEntry> components(tables_.components[0].data(), tables_.entry_count[kComponentTable][0]);
  const int32_t document = DocumentNumber();
  int16_t i = 0;
  try {
    for (; i < count; ++i) {
      VersionEntry& entry = entries[i];
      SetVersionKey(document, entry.attachment_no, entry.version_no);
      switch (entry.state) {
        case kNew:
          if (entry.file_count == 0) entry.file_count = 1;
          SetVersionFields(entry, true);
          core::db_io_add(kVers);
          break;
        case kChanged:
          core::db_io_read(kVers, 0, 1);
          if (core::db_io_erc != 0) return false;
          SetVersionFields(entry, true);
          core::db_io_rewrite(kVers);
          break;
        case kDeleted:
          if (!DeleteRecordAtKey(kVers)) return false;
          break;
        case kMoved:
          if (!MoveVersion(entry, document, components)) return false;
          break;
        default:
          break;
      }
      if (core::db_io_erc != 0) return false;
    }
    return true;
  } catch (const std::exception&) {
    MarkNotWritten(entries, i, count);
    return true;
  }
}

namespace {

// The number of the attachment's versions as stored (inside the transaction:
// with its own writes).
int32_t StoredVersionCount(int32_t document, int16_t attachment) {
  int32_t count = 0;
  ForEachStoredVersion(document, attachment, [&] { ++count; });
  return count;
}

// Each attachment the pass wrote counts its versions as they stand once its
// versions are written, read under the attachment's lock: the window's copy
// of the count misses what another workstation checked in since it was
// loaded.
bool StoreVersionCounts(std::span<AttachmentEntry> attachments, int32_t document) {
  for (AttachmentEntry& entry : attachments) {
    if (entry.state != kNew && entry.state != kChanged) continue;
    const int32_t count = StoredVersionCount(document, entry.attachment_no);
    core::ClearRecordBuffer(kAtts);
    core::SetField(core::ATTS_docintno, document);
    core::SetField(core::ATTS_no, static_cast<int32_t>(entry.attachment_no));
    core::db_io_read(kAtts, 0, 1);
    if (core::db_io_erc != 0) return false;
    core::SetField(core::ATTS_num_versions, count);
    core::db_io_rewrite(kAtts);
    if (core::db_io_erc != 0) return false;
    entry.num_versions = static_cast<int16_t>(count);
  }
  return true;
}

}  // namespace

bool VersionControl::SaveCheckIn() {
  std::vector<ComponentEntry>& components = tables_.components[0];
  const int16_t component_count = tables_.entry_count[kComponentTable][0];
  // New components have no stored name until this pass gives them one.
  std::vector<bool> was_unstored;
  for (int16_t i = 0; i < component_count; ++i) was_unstored.push_back(components[i].state == kNew);
  core::db_io_transtart(core::MainConnection, 0);
  if (core::db_io_erc != 0) return false;
  // The pass's files are placed after the commit, not at the end of the pass.
  StagedCopies staged;
  const bool written =
      StoreComponents(components, component_count, current_document_no_, staged,
                      [this] { return NextComponentSequence(0); }) &&
      SaveAttachments() && SaveVersions() &&
      StoreVersionCounts({tables_.attachments[0].data(), static_cast<size_t>(tables_.entry_count[kAttachmentTable][0])},
                         DocumentNumber());
  const int16_t status = core::db_io_erc;
  PauseAtCheckInStep("staged");
  core::db_io_tranend(core::MainConnection, written ? 1 : 0);
  if (written && core::db_io_erc == 0) {
    PauseAtCheckInStep("committed");
    staged.PlaceAll();
    return true;
  }
  for (size_t i = 0; i < was_unstored.size(); ++i)
    if (was_unstored[i]) components[i].stored_name.clear();
  if (status != 0) core::db_io_erc = status;
  return false;
}

}  // namespace brev::attachments
