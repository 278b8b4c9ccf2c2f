// Reload requests. Invariants: file 64 is open only inside one of these
// calls; every call leaves the record layer on the current database.
#include "attachments/reload_requests.h"

#include <cstdio>
#include <ctime>
#include <random>

#include "attachments/component_files.h"
#include "codepage/codepage.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/network_paths.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "forms/ui_services.h"

namespace brev::attachments {

namespace {

// Status db_io_add leaves when file 64 already holds a record with the same key.
// RequestComponentReload treats it as an earlier request for the component, not as a failure.
constexpr int16_t kDuplicateKey = 5;

// Blanks and case are ignored, so " Standard " counts too. FindReloadRequest uses the answer to
// skip both directory switches.
bool CurrentIsStandard() { return codepage::ToUpper1252(core::Trim(core::DatabaseName)) == "STANDARD"; }

void SelectStandardDatabase() {
  // The program folder's DATA, as the standard path settings have it.
  std::string standard = "data";
  core::CheckDovranePath(standard);
  core::db_io_setDirectory(core::MainConnection, standard, "std");
}

// Undoes SelectStandardDatabase. Without it, later record calls would still run against the
// standard directory with the "std" prefix.
void SelectCurrentDatabase() { core::db_io_setDirectory(core::MainConnection, core::DatabaseDir, core::DbPrefix); }

// These five fields together identify one request. The buffer is cleared first so that nothing
// from an earlier record stays in it.
void SetKey(const ReloadRequest& request) {
  core::ClearRecordBuffer(kReld);
  core::SetField(core::RELD_database, request.database_name);
  core::SetField(core::RELD_docintno, request.document_no);
  core::SetField(core::RELD_att_no, static_cast<int32_t>(request.attachment_no));
  core::SetField(core::RELD_ver_no, static_cast<int32_t>(request.version_no));
  core::SetField(core::RELD_comp_no, static_cast<int32_t>(request.component_no));
}

// The lookup on an open file 64.
bool LookUp(ReloadRequest& request) {
  // The request is both input and output: its key fields drive the search, and the rest is filled
  // in only once find and read have both succeeded. On false it is unchanged.
  SetKey(request);
  core::db_io_find(kReld, 0);
  if (core::db_io_erc != 0) return false;
  core::db_io_read(kReld, 0, 0);
  if (core::db_io_erc != 0) return false;
  request.component_path = core::FieldText(core::RELD_filename);
  request.archive_location = core::FieldText(core::RELD_archive_location);
  request.file_no = core::FieldText(core::RELD_file_no);
  request.registration = core::FieldText(core::RELD_registration);
  request.requested_by = core::FieldText(core::RELD_requested_by);
  request.request_date = core::ValueText(core::FieldDate(core::RELD_date));
  request.request_time = core::FieldText(core::RELD_time);
  request.random_number = static_cast<int16_t>(core::FieldNumber(core::RELD_random));
  return true;
}

// Local time as four digits, so five past nine in the morning gives "0905". The duplicate message
// relies on this width when it splits hours from minutes.
std::string TimeNow() {
  const time_t now = time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  char text[8];
  std::snprintf(text, sizeof text, "%02d%02d", parts.tm_hour, parts.tm_min);
  return text;
}

core::Date Today() {
  const time_t now = time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  // std::tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday};
}

int16_t RandomDigit() {
  // Seeded once, on the first call; later calls continue the same sequence. Both ends of the
  // range, 0 and 9, can come up.
  static std::mt19937 generator{std::random_device{}()};
  return static_cast<int16_t>(std::uniform_int_distribution<int>(0, 9)(generator));
}

// Works on the current database, so the caller must have switched back to it. A component record
// that cannot be found or read is passed over silently, and the stored request stands.
void MarkComponentRequested(int32_t document_no, const ComponentEntry& entry) {
  core::ClearRecordBuffer(kComp);
  core::SetField(core::COMP_docintno, document_no);
  core::SetField(core::COMP_att_no, static_cast<int32_t>(entry.attachment_no));
  core::SetField(core::COMP_ver_no, static_cast<int32_t>(entry.version_no));
  // Component number 0 stands in the record as four blanks.
  if (entry.component_no == 0) {
    core::SetField(core::COMP_no, std::string(4, ' '));
  } else {
    core::SetField(core::COMP_no, static_cast<int32_t>(entry.component_no));
  }
  core::db_io_find(kComp, 0);
  if (core::db_io_erc != 0) return;
  core::db_io_read(kComp, 0, 1);
  if (core::db_io_erc != 0) return;
  core::SetField(core::COMP_reload_state, std::string("R"));
  core::db_io_rewrite(kComp);
  // A failed rewrite is only reported; the unlock below still runs.
  if (core::db_io_erc != 0) core::ShowMessage("Error rewriting COMP FILE", forms::vbCritical, "");
  core::db_io_unlock(kComp);
}

}  // namespace

bool FindReloadRequest(RecordFile file_number, ReloadRequest& request) {
  if (file_number != kReld) return false;
  const bool standard = CurrentIsStandard();
  if (!standard) SelectStandardDatabase();
  core::db_io_open(kReld, "");
  // The result is kept before the close, and the lookup is skipped when the open failed.
  const bool found = core::db_io_erc == 0 && LookUp(request);
  core::db_io_close(kReld);
  if (!standard) SelectCurrentDatabase();
  return found;
}

void RequestComponentReload(ComponentEntry& entry) {
  // The document's details are copied out of the DOCS record before the switch to the standard
  // database.
  const std::string file_no = core::FieldText(core::DOCS_file_no);
  const std::string registration = core::FieldText(core::DOCS_registration);
  const int32_t document_no = core::FieldNumber(core::DOCS_internal_no);
  const std::string on_file = codepage::ToUpper1252(core::FieldText(core::DOCS_on_file));
  const std::string network_path = core::GetNetworkPath(StoredFilePath(entry.stored_name), 0);

  SelectStandardDatabase();
  core::db_io_open(kReld, "");
  // Held in a local because the close and the lookup further down set db_io_erc again.
  int16_t status = core::db_io_erc;
  if (status == 0) {
    core::ClearRecordBuffer(kReld);
    core::SetField(core::RELD_database, core::DatabaseName);
    core::SetField(core::RELD_docintno, document_no);
    core::SetField(core::RELD_att_no, static_cast<int32_t>(entry.attachment_no));
    core::SetField(core::RELD_ver_no, static_cast<int32_t>(entry.version_no));
    core::SetField(core::RELD_comp_no, static_cast<int32_t>(entry.component_no));
    core::SetField(core::RELD_filename, network_path);
    core::SetField(core::RELD_archive_location, entry.archive_location);
    // A document whose on-file flag is not Y, in either case, is recorded as "Loose" instead of
    // under its file number.
    core::SetField(core::RELD_file_no, on_file == "Y" ? file_no : std::string("Loose"));
    core::SetField(core::RELD_registration, registration);
    core::SetField(core::RELD_requested_by, core::UserId);
    core::SetField(core::RELD_date, Today());
    core::SetField(core::RELD_time, TimeNow());
    core::SetField(core::RELD_random, static_cast<int32_t>(RandomDigit()));
    core::db_io_add(kReld);
    status = core::db_io_erc;
    core::db_io_close(kReld);
  }
  SelectCurrentDatabase();

  if (status != 0 && status != kDuplicateKey) {
    core::ShowMessage("Can't store the reload request. Erc = " + std::to_string(status), forms::vbCritical, "");
    return;
  }
  // Reached for a new request and for a duplicate alike; after any other error the entry keeps its
  // old name and status.
  entry.stored_name = network_path;
  entry.reload_status = "R";
  if (status == kDuplicateKey) {
    ReloadRequest stored;
    stored.database_name = core::DatabaseName;
    stored.document_no = document_no;
    stored.attachment_no = entry.attachment_no;
    stored.version_no = entry.version_no;
    stored.component_no = entry.component_no;
    if (FindReloadRequest(kReld, stored)) {
      // The padding keeps substr within range for a short or empty time: "0905" shows as 09:05, an
      // empty one as blanks around the colon.
      const std::string time = stored.request_time + "    ";
      core::ShowMessage(std::string("This Component has been reloaded") + " by " + stored.requested_by + " on " +
                            stored.request_date + " at " + time.substr(0, 2) + ":" + time.substr(2, 2),
                        forms::vbInformation, "");
    }
    return;
  }
  // Only a newly added request marks the component record; a duplicate has returned above.
  MarkComponentRequested(document_no, entry);
}

}  // namespace brev::attachments
