/*
 * Writes one numbered audit record for an action code, taking the number from a counter in the
 * configuration record. AuditTrail reads that record with a lock, adds the audit record, saves the
 * counter, and asks for the unlock whether or not the write worked. The user comes from session
 * values and the subject from the file record buffer, not from the caller.
 */
#include "launcher/launcher_audit.h"

#include <ctime>

#include "codepage/codepage.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/field_at.h"
#include "core/raw_date.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "forms/ui_services.h"
#include "launcher/launcher_files.h"
#include "launcher/password_rules.h"

namespace brev::launcher {

using core::db_io_erc;
using core::FieldAt;

namespace {

// Pads with leading zeros, so 42 becomes "000042"; a number of more than six digits is left uncut.
std::string SixDigits(int32_t number) {
  std::string digits = std::to_string(number);
  return std::string(digits.size() < 6 ? 6 - digits.size() : 0, '0') + digits;
}

std::string TimeHhmm() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[8];
  std::snprintf(text, sizeof text, "%02d%02d", local.tm_hour, local.tm_min);
  return text;
}

}  // namespace

bool AuditTrail(const std::string& code, const std::string& /*subject*/) {
  core::TraceMsg("AuditTrail Start");
  bool result = false;
  std::optional<int32_t> number;
  int32_t warning = 0;
  try {
    ReadConfigurationRecord(1);
    if (db_io_erc == 0) {
      // With "N" there is nothing to write, and that counts as success. `number` stays empty, so
      // no warning follows.
      if (core::SameText(core::FieldText(core::CONF_audit), "N")) {
        result = true;
      } else {
        int32_t last = 0;
        core::GetField(core::CONF_last_audit_no, last);
        core::GetField(core::CONF_audit_warning_no, warning);
        number = last + 1;
        std::string user, ao;
        core::ipcReadString("USER_ID", user);
        core::ipcReadString("USER_AONO", ao);
        // The file folder read last (or the untouched buffer) names the subject.
        std::string file_no, part_no;
        core::GetField(core::FILE_no, file_no);
        core::GetField(core::FILE_part_no, part_no);
        auto fill = [&](int32_t n) {
          core::ClearRecordBuffer(kAud);
          core::SetField(core::AUD_subject, std::string(20, ' '));
          core::SetField(core::AUD_part_no, std::string(4, ' '));
          core::SetField(core::AUD_date, Today());
          core::SetField(core::AUD_time, TimeHhmm());
          core::SetField(core::AUD_ao_no, ao);
          core::SetField(FieldAt(kAud, core::AUD_doc_no.offset, core::AUD_doc_no.length), std::string("0000"));
          core::SetField(core::AUD_subject, file_no);
          core::SetField(core::AUD_part_no, part_no);
          core::SetField(core::AUD_user_id, codepage::ToUpper1252(user));
          core::SetField(core::AUD_category, codepage::ToUpper1252(code));
          core::SetField(FieldAt(kAud, core::AUD_no.offset, core::AUD_no.length), SixDigits(n));
        };
        // Status 5 moves on to the next number: after a last number of 41, 42 is tried, then 43 if
        // 42 gives status 5. The counter is saved only after a successful add and would then hold
        // 43. If the tries run out, the result stays false.
        for (int attempt = 0; attempt < kAuditNumberTries; ++attempt) {
          fill(*number);
          core::db_io_add(kAud);
          if (db_io_erc == 0) {
            core::SetField(core::CONF_last_audit_no, *number);
            core::db_io_rewrite(kConf);
            result = db_io_erc == 0;
            break;
          }
          if (db_io_erc != 5) break;  // any other failure: no record
          ++*number;
        }
      }
    }
  } catch (const std::exception& error) {
    core::ReportRunTimeError("AUDIT", "AuditTrail", core::RunTimeErrorInfo{0, error.what()});
    result = false;
  }
  try {
    core::db_io_unlock(kConf);
    // `number` is set once auditing is on, so this test also runs after a failed add. The separate
    // try block keeps an exception here from changing the result.
    if (number && *number > warning) core::ShowMessage("Audit trail nearly full!", forms::vbOKOnly, "");
  } catch (const std::exception&) {
  }
  core::TraceMsg("AuditTrail Exit");
  return result;
}

}  // namespace brev::launcher
