/*
 * Opens, closes and repairs the launcher's record files and copies values from them to the
 * session. The functions share the record layer's state: db_io_erc holds the last status, fields
 * are set and read in a buffer per file, and the selected directory decides where a file is
 * opened. Key fields must therefore be set before a read, and the status tested straight after it.
 * OpenStandardBoxFiles and RewriteUserRecord change the directory for a while and then put the
 * earlier one back.
 */
#include "launcher/launcher_files.h"

#include <optional>

#include "codepage/codepage.h"
#include "core/colours.h"
#include "core/configuration.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/field_at.h"
#include "core/network_paths.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "forms/ui_services.h"
#include "launcher/launcher_state.h"
#include "launcher/session_values.h"

namespace brev::launcher {

using core::db_io_erc;
using core::FieldAt;

namespace {

std::string Text(const core::FieldDescriptor& field) {
  std::string text;
  core::GetField(field, text);
  return text;
}

// Highest internal number below `limit` in a file by its number key; empty
// when the file holds none.
std::optional<int32_t> HighestInternalNumber(RecordFile file, const core::FieldDescriptor& number, int16_t key,
                                             int32_t limit) {
  // The search starts at `limit` and steps back once in key order, so with 7 and 12 on file it
  // finds 12. This overwrites the number field in the file's record buffer.
  core::SetField(number, limit);
  core::db_io_start(file, key, 0, 2);
  std::optional<int32_t> highest;
  if (db_io_erc == 0) {
    core::db_io_prev(file, key);
    if (db_io_erc == 0) {
      int32_t value = 0;
      core::GetField(number, value);
      if (value < limit) highest = value;
    }
  }
  core::db_io_endstart(file);
  return highest;
}

// Sets the counter to the highest number in use when they differ; the trace
// names both ("Repair: fi_int_no=" + number + "cfi_int_no=" + counter), none
// when `number_trace` is empty. The highest number read, if any.
std::optional<int32_t> RepairCounter(RecordFile file, const core::FieldDescriptor& number, int16_t key, int32_t limit,
                                     const core::FieldDescriptor& counter, const std::string& number_trace,
                                     const std::string& counter_trace) {
  const auto highest = HighestInternalNumber(file, number, key, limit);
  if (!highest) return highest;
  int32_t current = 0;
  core::GetField(counter, current);
  if (*highest == current) return highest;
  if (!number_trace.empty())
    core::TraceMsg(number_trace + std::to_string(*highest) + counter_trace + std::to_string(current));
  // The counter can go down as well as up: if 120 is the highest number, both 118 and 130 become
  // 120. Just the buffer changes here, so the caller must rewrite the record.
  core::SetField(counter, *highest);
  return highest;
}

}  // namespace

std::string FieldText(layouts::RecordFile file, int offset, int length) { return Text(FieldAt(file, offset, length)); }

// Leaves the outcome in db_io_erc, which callers must test before they use the CONF fields.
void ReadConfigurationRecord(int16_t lock) {
  core::SetField(core::CONF_key, std::string("C00"));
  core::db_io_read(kConf, 0, lock);
}

// In query mode a relative path such as "DATA" becomes "..\DATA", unless STD_PATH_CHANGE is set.
// The result is still relative, so a second call would add the prefix again.
void CheckDovranePath(std::string& path) {
  core::TraceMsg("CheckDovranePath Start: " + path);
  if (QueryLauncherMode && !core::IsAbsolutePath(path) && !ReadValue("STD_PATH_CHANGE")) {
    core::TraceMsg("CheckDovranePath If True");
    path = "..\\" + path;
  }
  core::TraceMsg("CheckDovranePath End: " + path);
}

void SelectDatabase(const std::string& directory, const std::string& prefix) {
  core::db_io_setDirectory(ConnectionHandle, directory, prefix);
}

void SelectStandardDatabase(bool adjusted) {
  std::string directory = kStandardDirectory;
  if (adjusted) CheckDovranePath(directory);
  SelectDatabase(directory, kStandardPrefix);
}

// kMatr decides whether the database is available: if it can't be opened, the user gets a message
// and the result is false. A failure on one of the other four files goes to terminate() instead.
bool open_files() {
  core::TraceMsg("open_files start");
  FilesOpen = false;
  bool opened = false;
  const int16_t silenced[] = {46, 94, 84, 4, 59};
  for (int16_t code : silenced) core::db_io_suppress_on(code);
  core::db_io_open_keep(kMatr, "");
  // Saved at once, because the trace and suppression calls that follow could change the shared
  // status.
  const int16_t status = db_io_erc;
  core::TraceMsg("io_open_keep MA_FILE: db_io_erc=" + std::to_string(status));
  for (int16_t code : silenced) core::db_io_suppress_off(code);
  if (status != 0) {
    core::ShowMessage(
        "That database is unavailable. There may be a re-index or file title synchronisation running on another "
        "workstation.",
        forms::vbOKOnly, "");
    core::TraceMsg("db_io_erc=" + std::to_string(status));
  } else {
    core::TraceMsg("Before open FI_FILE");
    for (RecordFile file : {kFile, kDocs, kCal, kCode}) {
      core::db_io_open(file, "");
      if (db_io_erc != 0) terminate();
    }
    FilesOpen = true;
    core::TraceMsg("open_files = True");
    opened = true;
  }
  core::TraceMsg("open_files end");
  return opened;
}

// Also closes files that open_files doesn't open, such as kBox and kBxct from
// OpenStandardBoxFiles.
void Close_Files() {
  core::TraceMsg("Close_Files start");
  FilesOpen = false;
  core::db_io_close(kMatr);
  core::TraceMsg("Close_Files after MA_FILE");
  for (RecordFile file : {kFile, kDocs, kCal, kBox, kBxct, kCode, kPl}) core::db_io_close(file);
  core::TraceMsg("Close_Files end");
}

void OpenUserFiles() {
  core::TraceMsg("Before open UID");
  core::db_io_open(kUid, "");
  if (db_io_erc != 0) {
    core::ShowMessage("Can't open UID file. Err=" + std::to_string(db_io_erc), forms::vbCritical, "");
  } else {
    core::db_io_open(kDb, "");
    UserFilesOpen = true;
  }
  // The UDB open below overwrites db_io_erc, so the earlier outcome is kept: that of UID if it
  // failed, otherwise that of DB.
  const int16_t uid_status = db_io_erc;
  core::db_io_open(kUdb, "");
  if (db_io_erc != 0) {
    core::ShowMessage("Can't open UDB table, Err=" + std::to_string(db_io_erc), forms::vbCritical, "");
  } else if (uid_status != 0) {
    db_io_erc = uid_status;  // the caller tests whether the user files opened
  }
}

void close_uid() {
  core::TraceMsg("close_uid Start");
  if (UserFilesOpen) {
    for (RecordFile file : {kUid, kDb, kUdb}) core::db_io_close(file);
  }
  UserFilesOpen = false;
  core::TraceMsg("close_uid End");
}

// The box files are opened under the standard database, then the earlier selection is restored so
// that later opens still go to the caller's database.
void OpenStandardBoxFiles() {
  std::string directory, prefix;
  core::db_io_getDirectory(ConnectionHandle, directory, prefix);
  SelectStandardDatabase();
  core::db_io_open(kBox, "");
  core::db_io_open(kBxct, "");
  SelectDatabase(directory, prefix);
}

// Opens just kConf and kKwth itself, so kFile and kDocs, and kBox for "STANDARD", must be open
// already. The counters are corrected in the buffer of the locked configuration record, and one
// rewrite saves them together.
void RepairInternalNo(const std::string& database_name) {
  core::TraceMsg("RepairInternalNo Start");
  core::db_io_open(kConf, "");
  if (db_io_erc != 0) {
    core::ShowMessage("Can't open CONF file", forms::vbOKOnly, "");
    return;
  }
  ReadConfigurationRecord(2);
  // These two statuses end the repair quietly; other read errors are reported.
  if (db_io_erc == 84 || db_io_erc == 85) {
    core::db_io_close(kConf);
    return;
  }
  if (db_io_erc != 0) {
    core::ShowMessage("Can't read CONF file Erc=" + std::to_string(db_io_erc), forms::vbOKOnly, "");
    core::db_io_close(kConf);
    return;
  }
  core::TraceMsg("Repair File Internal Number");
  RepairCounter(kFile, core::FILE_internal_no, 2, 99999999, core::CONF_file_index_size,
                "Repair: fi_int_no=", "cfi_int_no=");
  core::TraceMsg("Repair Document Internal Number");
  // RepairCounter returns the highest number even when the counter already agreed, so this trace
  // doesn't mean that a repair took place.
  if (const auto last = RepairCounter(kDocs, core::DOCS_internal_no, 1, 99999999, core::CONF_doc_index_size,
                                      "Repair Doc: doc_int_no=", "cdoc_int_no="))
    core::TraceMsg("Last Document Internal Number=" + std::to_string(*last));
  if (core::SameText(database_name, "STANDARD"))
    RepairCounter(kBox, core::BOX_internal_no, 2, 99999999, core::CONF_box_index_size,
                  "Repair: bx_int_no=", "cbx_int_no=");
  core::db_io_open(kKwth, "");
  if (db_io_erc == 0) {
    // The counter is six digits wide, which fits the limit: the highest number accepted is 999998.
    // The empty trace texts keep this repair out of the trace.
    RepairCounter(kKwth, core::KWTH_term_no, 2, 999999, FieldAt(kConf, 946, 6, core::kFieldNumber), "", "");
    core::db_io_close(kKwth);
  }
  core::db_io_rewrite(kConf);
  core::db_io_unlock(kConf);
  core::db_io_close(kConf);
  core::TraceMsg("RepairInternalNo End");
}

// The record is looked up by user and database together, so both are set in a cleared buffer
// before the read.
void LoadUserSecurityValues(const std::string& database_name) {
  core::ClearRecordBuffer(kUdb);
  core::SetField(core::UDB_user_id, SignedOnUserId);
  core::SetField(core::UDB_database, database_name);
  core::db_io_read(kUdb, 0, 0);
  if (db_io_erc == 0) {
    WriteValue("USER_SLEVEL", core::PadToLength(Text(core::UDB_text), 10));
    WriteValue("USER_AONO", core::PadToLength(Text(core::UDB_ao_no), 10));
  }
  WriteValue("USER_SECURE", "******");
}

void WriteImageDir(const std::string& database_name) {
  core::ClearRecordBuffer(kDb);
  core::SetField(core::DB_name, database_name);
  core::db_io_read(kDb, 0, 0);
  // A database without a record gives an empty directory, which is still written and so replaces
  // an earlier IMAGEDIR.
  std::string directory = db_io_erc == 0 ? Text(core::DB_image_directory) : std::string();
  if (QueryLauncherMode && !directory.empty() && !core::IsAbsolutePath(directory)) directory = "..\\" + directory;
  WriteValue("IMAGEDIR", directory);
}

bool AnyFunctionSwitchSet() {
  for (const std::string& flag : core::CodeSwitches1)
    if (core::SameText(core::Trim(flag), "Y")) return true;
  return false;
}

// Tests positions 1 to 27, or fewer if the list is shorter, and skips position 0. Unlike
// AnyFunctionSwitchSet, it doesn't trim the flag first.
bool AnyModuleSwitchBeyondSearch() {
  for (size_t i = 1; i < core::CodeSwitches1.size() && i < 28; ++i)
    if (core::SameText(core::CodeSwitches1[i], "Y")) return true;
  return false;
}

// `change` runs with the user's record in the kUid buffer and needs only to set fields, as the
// rewrite follows. If USER_ID is missing, or the open or read fails, it isn't called and the
// result is false.
bool RewriteUserRecord(const std::function<void()>& change) {
  std::string user;
  if (!core::ipcReadString("USER_ID", user)) return false;
  std::string directory, prefix;
  core::db_io_getDirectory(ConnectionHandle, directory, prefix);
  // UID is opened again in the standard database and stays open there, so
  // that later reads of the user record find it.
  core::db_io_close(kUid);
  SelectDatabase("DATA", "STD");
  core::db_io_open(kUid, "");
  bool saved = false;
  if (db_io_erc == 0) {
    core::SetField(core::UID_user_id, user);
    core::db_io_read(kUid, 0, 0);
    if (db_io_erc == 0) {
      change();
      core::db_io_rewrite(kUid);
      saved = db_io_erc == 0;
    }
  }
  SelectDatabase(directory, prefix);
  return saved;
}

// Without a colour table nothing is written and the result is false. Colours are stored as decimal
// text, so a value of 255 becomes "255".
bool SaveUserColours() {
  if (!core::FieldColours) return false;
  return RewriteUserRecord([] {
    const struct {
      const core::FieldDescriptor& field;
      const char* key;
    } colours[] = {{core::UID_colour_active, "ACTIVE"},
                   {core::UID_colour_inactive, "INACTIVE"},
                   {core::UID_colour_workflow, "WORKFLOW"},
                   {core::UID_colour_administration, "ADMINISTRATION"},
                   {core::UID_colour_focus, "FOCUS"}};
    for (const auto& colour : colours)
      core::SetField(colour.field, std::to_string(core::FieldColours->Item(colour.key).Colour));
  });
}

}  // namespace brev::launcher
