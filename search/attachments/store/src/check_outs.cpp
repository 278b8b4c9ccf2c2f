// Check-out, cancel and check-in of one version. Invariants: each decides on
// the version's VERS record re-read under its lock and writes only while
// that record still shows the check-out the window listed; a check-out
// copies the file only then; a check-in whose version is no longer the
// newest is answered before anything is written; a check-in is written in
// one record-layer transaction and the work areas are put back as they were
// when it fails. The user's files are never deleted by a refused action.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <system_error>
#include <vector>

#include "attachments/version_control.h"
#include "attachments/version_refresh.h"
#include "attachments/viewer_files.h"
#include "attachments/write_back.h"
#include "codepage/codepage.h"
#include "core/dates.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/scope_exit.h"
#include "core/session.h"
#include "core/texts.h"
#include "files/files.h"
#include "files/folder_below.h"
#include "files/held_folder.h"
#include "layouts/record_file.h"
#include "paths/paths.h"
#include "recordio/recordio.h"

namespace brev::attachments {

namespace {

std::string TodayText() {
  const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  const std::chrono::year_month_day day{today};
  return core::ValueText(core::Date{static_cast<int>(day.year()), static_cast<int>(static_cast<unsigned>(day.month())),
                                    static_cast<int>(static_cast<unsigned>(day.day()))});
}

// The modification time of a file in local time.
std::tm FileTime(const std::string& path) {
  struct stat st {};
  const std::time_t seconds = stat(paths::ToPosix(path).c_str(), &st) == 0 ? st.st_mtime : 0;
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

bool HeldElsewhere(int16_t status) {
  return status == IO_LOCKED || status == core::kHeldElsewhere || status == IO_HELD_ELSEWHERE;
}

CheckOutOutcome Outcome(CheckOutResult result, int16_t status = 0) {
  CheckOutOutcome outcome;
  outcome.result = result;
  outcome.status = status;
  return outcome;
}

std::error_code LastError() { return {errno, std::generic_category()}; }

// The folder of the file a check-out copies, and its name there. A stored
// file lies in the image folder, which other workstations' users write: the
// image folder is reached as the installation names it, the folders below
// it with no link followed. A copy fetched from the database server lies in
// the user's private copy folder.
files::HeldFolder SourceFolder(const std::string& source, std::string& name) {
  const std::string images = paths::ToPosix(core::ComponentStoreDir);
  const std::string path = paths::ToPosix(source);
  if (images.empty() || path.compare(0, images.size() + 1, images + "/") != 0)
    return files::HeldFolder::OfFile(path, name);
  std::vector<std::string> below;
  if (!files::FolderNames(std::string_view(path).substr(images.size() + 1), &below) || below.empty()) {
    errno = EINVAL;
    return {};
  }
  name = below.back();
  below.pop_back();
  files::HeldFolder folder = files::HeldFolder::OpenNamed(images);
  for (const std::string& step : below)
    if (folder.IsOpen()) folder = folder.OpenFolder(step);
  return folder;
}

// Copies the version's file `source` to the user's `target`, held in `into`
// as `name`; a link at the source's name is refused. A file at the target,
// which the save dialog asked the user to replace, is replaced whole; a link
// there is refused, never written through.
std::error_code CopyOut(const std::string& source, const std::string& target, files::HeldFolder& into,
                        std::string& name) {
  std::string source_name;
  const files::HeldFolder folder = SourceFolder(source, source_name);
  if (!folder.IsOpen()) return LastError();
  into = files::HeldFolder::OfFile(paths::ToPosix(target), name);
  if (!into.IsOpen()) return LastError();
  std::error_code error = folder.CopyFile(source_name, into, name);
  if (error != std::errc::file_exists) return error;
  std::string staging_name;
  const files::HeldFolder staging = into.MakeFreshFolder(".checkout.", staging_name);
  if (!staging.IsOpen()) return LastError();
  error = folder.CopyFile(source_name, staging, name);
  if (!error && !staging.Move(name, into, name)) error = LastError();
  into.RemoveTree(staging_name);
  return error;
}

}  // namespace

std::vector<int16_t> VersionControl::WrittenAreas(int16_t own) const {
  std::vector<int16_t> areas = {0};
  for (int16_t area : {static_cast<int16_t>(1), own})
    if (std::find(areas.begin(), areas.end(), area) == areas.end()) areas.push_back(area);
  return areas;
}

CheckOutOutcome VersionControl::ReadAfresh(const VersionWindow& window, const VersionEntry& listed,
                                           bool list_as_shown) {
  int16_t unread = 0;
  const bool rows_changed = RefreshAttachmentRows(window.attachment_no, &unread);
  CheckOutOutcome outcome = Outcome(CheckOutResult::kDone);
  outcome.rows_changed = rows_changed;
  // Nothing is decided on the list as it was.
  if (unread != 0) {
    outcome.result = CheckOutResult::kUnread;
    outcome.status = unread;
    return outcome;
  }
  const int16_t v = FindVersionEntry(window.version_area, window.attachment_no, listed.version_no);
  if (v < 0) {
    outcome.result = CheckOutResult::kVersionsChanged;
    return outcome;
  }
  outcome.version = tables_.versions[window.version_area][v];
  if (!SameCheckOut(outcome.version, listed))
    outcome.result = CheckOutResult::kCheckOutChanged;
  else if (rows_changed && list_as_shown)
    outcome.result = CheckOutResult::kVersionsChanged;
  return outcome;
}

CheckOutOutcome VersionControl::LockVersion(const VersionWindow& window, const VersionEntry& listed) {
  ReadVersionRecord(current_document_no_, window.attachment_no, listed.version_no, true);
  if (core::db_io_erc != 0) {
    const int16_t status = core::db_io_erc;
    core::db_io_erc = 0;
    return Outcome(HeldElsewhere(status) ? CheckOutResult::kHeldElsewhere : CheckOutResult::kUnread, status);
  }
  CheckOutOutcome outcome = Outcome(CheckOutResult::kDone);
  VersionEntry& version = outcome.version;
  version = listed;
  const bool record_out = core::FieldText(core::VERS_checked_out) == "Y";
  const std::string record_by = record_out ? core::Trim(core::FieldText(core::VERS_checked_out_by)) : "";
  const std::string listed_by = listed.checked_out ? core::Trim(listed.checked_out_by) : "";
  if (record_out == static_cast<bool>(listed.checked_out) && core::SameText(record_by, listed_by)) return outcome;
  // Someone else changed the check-out meanwhile: the areas show the record as it is.
  version.checked_out = record_out ? -1 : 0;
  version.checked_out_by = record_by;
  if (record_out) {
    version.checkout_date = core::ValueText(core::FieldDate(core::VERS_checkout_date));
    version.checkout_path = core::FieldText(core::VERS_checkout_path);
  }
  core::db_io_unlock(kVers);
  core::db_io_erc = 0;
  for (int16_t area : WrittenAreas(window.version_area)) {
    const int16_t i = FindVersionEntry(area, window.attachment_no, version.version_no);
    if (i < 0) continue;
    const int16_t state = tables_.versions[area][i].state;
    UpdateVersionEntry(area, version);
    tables_.versions[area][i].state = state;
  }
  outcome.result = CheckOutResult::kCheckOutChanged;
  return outcome;
}

CheckOutOutcome VersionControl::WriteVersionChange(const VersionWindow& window, const VersionEntry& version) {
  const std::vector<int16_t> areas = WrittenAreas(window.version_area);
  std::vector<std::pair<int16_t, VersionEntry>> before;
  for (int16_t area : areas) {
    const int16_t i = FindVersionEntry(area, window.attachment_no, version.version_no);
    if (i >= 0) before.emplace_back(area, tables_.versions[area][i]);
    UpdateVersionEntry(area, version);
  }
  const bool written = SaveVersions();
  const int16_t status = core::db_io_erc;
  core::db_io_unlock(kVers);  // the rewrite unlocked it, unless the write failed first
  core::db_io_erc = 0;
  if (!written) {
    for (const auto& [area, entry] : before)
      tables_.versions[area][FindVersionEntry(area, window.attachment_no, version.version_no)] = entry;
    return Outcome(CheckOutResult::kNotWritten, status);
  }
  for (int16_t area : areas) ResetEntryStates(kVersionTable, area);
  CheckOutOutcome outcome = Outcome(CheckOutResult::kDone);
  outcome.version = version;
  return outcome;
}

CheckOutOutcome VersionControl::CheckOut(const VersionWindow& window, const VersionEntry& listed,
                                         const std::string& source, const std::string& target, bool latest_only) {
  CheckOutOutcome locked = LockVersion(window, listed);
  if (locked.result != CheckOutResult::kDone) return locked;
  VersionEntry version = locked.version;
  if (latest_only && HighestStoredVersion(current_document_no_, window.attachment_no) > version.version_no) {
    core::db_io_unlock(kVers);
    CheckOutOutcome changed = Outcome(CheckOutResult::kVersionsChanged);
    changed.rows_changed = RefreshAttachmentRows(window.attachment_no);
    return changed;
  }
  // Only the version's own file is copied out.
  files::HeldFolder copy_folder;
  std::string copy_name;
  if (const std::error_code error = CopyOut(source, target, copy_folder, copy_name)) {
    core::db_io_unlock(kVers);
    CheckOutOutcome not_copied = Outcome(CheckOutResult::kNotCopied);
    not_copied.error = error.message();
    return not_copied;
  }
  version.checked_out = -1;
  version.checked_out_by = codepage::ToUpper1252(core::Trim(core::UserId));
  version.checkout_date = TodayText();
  version.checkout_path = target;
  CheckOutOutcome written = WriteVersionChange(window, version);
  // The copy just made: it is not checked out.
  if (written.result != CheckOutResult::kDone) copy_folder.RemoveName(copy_name);
  return written;
}

CheckOutOutcome VersionControl::CancelCheckOut(const VersionWindow& window, const VersionEntry& listed) {
  CheckOutOutcome locked = LockVersion(window, listed);
  if (locked.result != CheckOutResult::kDone) return locked;
  VersionEntry version = locked.version;
  version.checked_out = 0;
  version.checked_out_by.clear();
  return WriteVersionChange(window, version);
}

CheckOutOutcome VersionControl::CheckIn(const VersionWindow& window, const VersionEntry& listed,
                                        const std::string& file, int16_t accepted_newest) {
  // Another workstation may have checked in a newer version since this one
  // was checked out: its changes would be missing from the new version.
  const int16_t newest = HighestStoredVersion(current_document_no_, window.attachment_no);
  if (newest > listed.version_no && newest != accepted_newest) {
    CheckOutOutcome newer = Outcome(CheckOutResult::kNewerVersion);
    newer.newest = newest;
    return newer;
  }
  CheckOutOutcome locked = LockVersion(window, listed);
  if (locked.result != CheckOutResult::kDone) return locked;
  // The version's record is let go on every way out (a check-in that went
  // through let it go with its transaction already).
  const core::ScopeExit unlock_version([] { core::db_io_unlock(kVers); });
  return WriteCheckIn(window, locked.version, file, newest);
}

CheckOutOutcome VersionControl::WriteCheckIn(const VersionWindow& window, VersionEntry released,
                                             const std::string& file, int16_t newest) {
  const int16_t attachment_no = window.attachment_no;
  // Everything below changes the areas; a failed write puts them back.
  const Tables saved = tables_;

  const int16_t number = static_cast<int16_t>(std::max(MaxVersionNo(window.version_area, attachment_no), newest) + 1);
  const std::tm written = FileTime(file);
  VersionEntry version;
  version.attachment_no = attachment_no;
  version.version_no = number;
  version.description = "*** Version " + std::to_string(number);
  version.date = core::Date{written.tm_year + 1900, written.tm_mon + 1, written.tm_mday};
  char time[8];
  std::snprintf(time, sizeof time, "%02d%02d%02d", written.tm_hour, written.tm_min, written.tm_sec);
  version.time = time;
  version.size = static_cast<int32_t>(files::FileLen(file));
  version.file_count = 1;
  version.checked_out = 0;
  version.checkout_date = TodayText();
  version.file_name = NamePart(file);

  ComponentEntry component;
  const int16_t previous =
      FindComponentEntry(window.component_area, attachment_no, static_cast<int16_t>(number - 1));
  if (previous >= 0)
    GetComponentEntry(window.component_area, previous, component);
  else
    component.file_type = FileTypeFromName(file);
  component.attachment_no = attachment_no;
  component.version_no = number;
  component.original_name = OriginalComponentName(attachment_no, window.component_area);
  component.local_copy.clear();
  component.source_path = file;

  const std::vector<int16_t> component_areas = WrittenAreas(window.component_area);
  const std::vector<int16_t> version_areas = WrittenAreas(window.version_area);
  for (int16_t area : component_areas) {
    // The first add makes the copy (or tells the user why it could not), the
    // others share it.
    if (!AddComponentEntry(area, component)) {
      tables_ = saved;
      return Outcome(CheckOutResult::kNotWritten);
    }
  }
  for (int16_t area : version_areas) {
    VersionEntry added = version;
    AddVersionEntry(area, added);
    tables_.versions[area][tables_.entry_count[kVersionTable][area] - 1].version_no = number;
  }
  if (const int16_t a = FindAttachmentEntry(0, attachment_no); a >= 0) {
    AttachmentEntry attachment;
    GetAttachmentEntry(0, a, attachment);
    ++attachment.num_versions;
    UpdateAttachmentEntry(0, attachment);
    if (tables_.current_area[kAttachmentTable] >= 1) UpdateAttachmentEntry(1, attachment);
  }
  released.checked_out = 0;
  released.checked_out_by.clear();
  for (int16_t area : version_areas) UpdateVersionEntry(area, released);

  if (!SaveCheckIn()) {
    const int16_t status = core::db_io_erc;
    files::Kill(component.local_copy);
    tables_ = saved;
    core::db_io_erc = 0;
    // The same version number taken meanwhile: another workstation checked in.
    if (status == IO_KEY_EXISTS) {
      CheckOutOutcome changed = Outcome(CheckOutResult::kVersionsChanged);
      changed.rows_changed = RefreshAttachmentRows(attachment_no);
      return changed;
    }
    return Outcome(CheckOutResult::kNotWritten, status);
  }
  // The store's name of the new file reaches the window's areas by key.
  const int16_t stored = FindComponentEntry(0, attachment_no, number);
  for (int16_t area : component_areas) {
    const int16_t k = FindComponentEntry(area, attachment_no, number);
    if (stored >= 0 && k >= 0) tables_.components[area][k].stored_name = tables_.components[0][stored].stored_name;
  }
  for (int16_t area : {0, 1})
    if (area <= tables_.current_area[kAttachmentTable]) ResetEntryStates(kAttachmentTable, static_cast<int16_t>(area));
  for (int16_t area : version_areas) ResetEntryStates(kVersionTable, area);
  for (int16_t area : component_areas) ResetEntryStates(kComponentTable, area);

  CheckOutOutcome outcome = Outcome(CheckOutResult::kDone);
  outcome.version = released;
  outcome.added = version;
  return outcome;
}

}  // namespace brev::attachments
