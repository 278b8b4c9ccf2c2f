/*
 * Decides what a user may do at sign-on: which databases are offered, which rights apply in the
 * chosen one, whether the session may go on, and whether the picking-list lock is free. The
 * results are kept in shared launcher state such as SecurityLevel and the code switches, so a
 * database's grant has to be loaded before the function rules are applied. The lock functions work
 * in two ways, by asking for an existing sign-on under database type 4 and by a test-and-set on
 * the picking-list file otherwise.
 */
#include "launcher/sign_on_rules.h"

#include "codepage/codepage.h"
#include "core/configuration.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/scope_exit.h"
#include "core/session.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "core/unreachable_records.h"
#include "forms/ui_services.h"
#include "launcher/launcher_files.h"
#include "launcher/launcher_state.h"
#include "launcher/session_values.h"

namespace brev::launcher {

using core::db_io_erc;

std::vector<DatabaseEntry> UserDatabases(const std::string& user_id, bool drop_backslash) {
  std::vector<DatabaseEntry> entries;
  core::ClearRecordBuffer(kUdb);
  core::SetField(core::UDB_user_id, user_id);
  // With a blank database name the scan starts ahead of the user's first grant.
  core::SetField(core::UDB_database, std::string());
  core::db_io_start(kUdb, 0, 0, 1025);
  const core::ScopeExit end_scan([] { core::db_io_endstart(kUdb); });
  while (true) {
    core::db_io_next(kUdb, 0);
    if (!core::RecordFound(kUdb)) break;
    // Grants come in user order, so the first one of another user ends the list.
    if (!core::SameText(core::FieldText(core::UDB_user_id), core::TrimRight(user_id))) break;
    const std::string name = core::FieldText(core::UDB_database);
    if (core::IsBlank(name)) continue;
    core::ClearRecordBuffer(kDb);
    core::SetField(core::DB_name, name);
    core::db_io_read(kDb, 0, 0);
    if (!core::RecordFound(kDb)) {  // a grant of a database no longer described
      // The failed read concerns this one grant only; clearing the error keeps it from being taken
      // for a failure of the whole scan.
      db_io_erc = 0;
      continue;
    }
    std::string directory = core::FieldText(core::DB_directory);
    // One trailing backslash is dropped on request, so "C:\DATA\" becomes "C:\DATA".
    if (drop_backslash && directory.ends_with('\\')) directory.pop_back();
    entries.push_back({directory, name, core::FieldText(core::DB_prefix), core::FieldText(core::DB_description)});
  }
  return entries;
}

void LoadGrantAndSwitches(const std::string& database_name, const std::string& directory, const std::string& prefix,
                          bool close_code) {
  LoadUserSecurityValues(database_name);
  SelectDatabase(directory, prefix);
  core::db_io_open(kCode, "");
  std::string level;
  core::ipcReadString("USER_SLEVEL", level);
  // The level must be set, at its full ten characters, and the code file opened before the
  // switches are loaded from them.
  SecurityLevel = core::PadToLength(level, 10);
  core::LoadCodeSwitches(SecurityLevel);
  if (close_code) core::db_io_close(kCode);
}

void ApplyFunctionRules(bool close_user_files) {
  std::string ao;
  core::ipcReadString("USER_AONO", ao);
  if (core::IsBlank(ao)) {
    core::Beep();
    // A user without an action officer gets a warning and goes on if any code switch is set; with
    // none set, the session ends.
    if (core::AnyCodeSwitchSet()) {
      core::ShowMessage("Warning!! This user-id is not linked to an associated Action Officer. Some  Brevant "
                        "functions will not be available.",
                        forms::vbExclamation, "Brevant for Windows");
    } else {
      core::ShowMessage(" All non Administrator User Id's must have a corresponding Action Officer. Unable to "
                        "continue ",
                        forms::vbCritical, "Brevant for Windows");
      if (close_user_files) close_uid();
      terminate();
    }
  }
  if (!AnyFunctionSwitchSet()) {
    core::Beep();
    core::ShowMessage(" This user does not have access to any functions. Unable to continue ", forms::vbCritical,
                      "Brevant for Windows");
    terminate();
  }
  // The first code switch stands for Search. The list may be empty, so that is tested before the
  // element is read.
  const bool search = !core::CodeSwitches1.empty() && core::SameText(core::CodeSwitches1[0], "Y");
  if (QueryLauncherMode && !search) {
    core::Beep();
    core::ShowMessage(" This user does not have access to Search. Unable to continue ", forms::vbCritical,
                      "Dovrane for Windows");
    terminate();
  }
}

ReleaseCheck CheckRelease() {
  ReadConfigurationRecord(0);
  if (db_io_erc != 0) return ReleaseCheck::NoC00;
  const std::string release = FieldText(kConf, 438, 4);
  core::TraceMsg("release=" + release);
  return core::SameText(release, "500A") ? ReleaseCheck::Current : ReleaseCheck::OldRelease;
}

// Returns 0 when the lock is held and otherwise the status, with 84 meaning that the user is
// signed on elsewhere. Under type 4 the existing sign-on is looked for first, and the picking-list
// file is opened only if there is none.
int16_t TakePickingListLock() {
  if (core::db_io_db_type() == 4) {
    if (core::db_io_IsSignedOn(ConnectionHandle, codepage::ToUpper1252(SignedOnUserId)) != 0) return 84;
    core::db_io_open(kPl, "");
    return 0;
  }
  core::db_io_TestAndSet(kPl, SignedOnUserId);
  return db_io_erc;
}

// Asks whether the lock could be taken, without keeping it. Only 84, 85 and 94 are passed on as
// refusals; any other status is returned as 0.
int16_t ProbePickingListLock() {
  if (core::db_io_db_type() == 4)
    return core::db_io_IsSignedOn(ConnectionHandle, codepage::ToUpper1252(SignedOnUserId)) != 0 ? 84 : 0;
  core::db_io_TestAndSet(kPl, SignedOnUserId);
  const int16_t status = db_io_erc;
  // The test-and-set may just have taken the lock, so the file is closed again unless the lock was
  // refused.
  if (status != 84 && status != 85 && status != 94) core::db_io_close(kPl);
  return status == 84 || status == 85 || status == 94 ? status : 0;
}

void KeepPickingListLock() {
  if (core::db_io_db_type() == 4 || !AnyModuleSwitchBeyondSearch()) return;
  // Only 84, a lock now held by another session, is told to the user. The message is a notice:
  // nothing here ends the session.
  if (core::db_io_KeepSignOn() != 84) return;
  core::TraceMsg("the picking-list lock of " + SignedOnUserId + " was taken by another session while the server was away");
  core::ShowMessage(kSignedOnElsewhereText, forms::vbExclamation, ApplicationTitle());
}

}  // namespace brev::launcher
