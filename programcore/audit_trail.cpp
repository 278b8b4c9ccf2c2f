// Numbering: the "C00" read takes the record lock; a workstation that finds
// it held waits a bounded time for it. The add steps past numbers already in
// AUD (status 5) a bounded number of times and never beyond the six-digit
// range. The AUD buffer is blanked before it is filled, so no field of an
// earlier record reaches the new one.
#include "core/audit_trail.h"

#include <chrono>
#include <ctime>
#include <thread>

#include "codepage/codepage.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/fcb_table.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "core/record_files.h"

namespace brev::core {

namespace {

// This counts the further attempts after the first add, so at most 1001 numbers are tried in one
// call.
constexpr int kKeyExistsRetries = 1000;
constexpr auto kLockWait = std::chrono::seconds(10);
constexpr auto kLockPoll = std::chrono::milliseconds(5);
constexpr const char* kNumbersUsedUp = "The audit trail is full: no further audit numbers can be issued.";


// The source's trailing blanks are removed first, then the text is padded afresh to 20 characters.
void SetSubject(const std::string& text) { SetField(AUD_subject, PadToLength(TrimRight(text), 20)); }

// What a code writes as its subject.
enum class Subject { None, File, Document, Box, Field, AuditSwitch };
// A row applies when the category matches and the action is one of the characters in actions.
// FillSubject dereferences field without a check for Subject::Field, so such a row must name one;
// part may stay null.
struct SubjectRule {
  char category;
  const char* actions;
  Subject subject;
  const FieldDescriptor* field = nullptr;  // the dictionary's, filled at start-up
  const FieldDescriptor* part = nullptr;   // a part number taken from the same record
};

// clang-format off
constexpr SubjectRule kRules[] = {
    {'1', "ABCDEF", Subject::File},
    {'1', "GHI", Subject::Field, &BOXT_code},
    {'1', "JKLMPQRUVWXYZ12", Subject::Field, &CODE_code},
    {'1', "345", Subject::Field, &SACT_name},
    {'1', "678", Subject::Field, &SEC_code},
    {'1', "9", Subject::Field, &ORG_entry},
    {'2', "AVWXY", Subject::Field, &FACT_ao_no},
    {'2', "BE", Subject::File},
    {'2', "CG", Subject::Box},
    {'2', "DFH", Subject::Document},
    {'2', "IJK", Subject::Field, &LOCN_code},
    {'2', "LMP", Subject::Field, &DEPT_no},
    {'2', "QRU", Subject::Field, &ORG_entry},
    {'2', "Z01", Subject::Field, &CODE_code},
    {'2', "234", Subject::Field, &SERS_code},
    {'2', "567", Subject::Field, &CIT_no},
    {'3', "EF", Subject::Field, &UDB_user_id},
    {'3', "GHI", Subject::Field, &DB_name},
    {'3', "PQRUW", Subject::Field, &PHRA_text},
    {'3', "5", Subject::AuditSwitch},
    {'3', "7", Subject::Document},
    {'3', "8", Subject::File},
    {'3', "9", Subject::Field, &BUP_file_no, &BUP_part_no},
    {'4', "A", Subject::Field, &MOVE_file_no, &MOVE_part_no},
    {'4', "BGIJKLMPQRUWX23569", Subject::Document},
    {'4', "C", Subject::Field, &FACT_required},
    {'4', "D", Subject::Field, &DOMV_registration},
    {'4', "E", Subject::Field, &BXMV_box_no},
    {'4', "FV0148", Subject::File},
    {'4', "HZ7", Subject::Box},
    {'5', "ACD", Subject::Document},
    {'5', "B", Subject::Box},
};
// These rows serve codes without an action character, so their actions are empty and only the
// category is compared.
constexpr SubjectRule kOneCharacterRules[] = {
    {'U', "", Subject::File},
    {'V', "", Subject::Field, &FACT_required},
    {'W', "", Subject::Field, &FACT_required},
    {'X', "", Subject::Field, &FACT_required},
    {'Z', "", Subject::Field, &FACT_required},
    {'0', "", Subject::Box},
};
// clang-format on

const SubjectRule* RuleOf(const std::string& category, const std::string& action) {
  if (category.empty()) return nullptr;
  if (action.empty()) {
    for (const auto& rule : kOneCharacterRules)
      if (rule.category == category[0]) return &rule;
    return nullptr;
  }
  // The first matching row wins. "4A" finds the MOVE row with file and part number; "1N" matches
  // none, and its record is then written with a blank subject.
  for (const auto& rule : kRules)
    if (rule.category == category[0] && std::string_view(rule.actions).find(action[0]) != std::string_view::npos)
      return &rule;
  return nullptr;
}

void FillSubject(const SubjectRule* rule, const std::string& audit_switch) {
  if (!rule) return;
  switch (rule->subject) {
    case Subject::None: break;
    case Subject::File: AuditSubjectFile(); break;
    case Subject::Document: AuditSubjectDocument(); break;
    case Subject::Box: AuditSubjectBox(); break;
    case Subject::AuditSwitch: SetSubject(audit_switch); break;
    case Subject::Field:
      SetSubject(FieldText(*rule->field));
      if (rule->part) SetField(AUD_part_no, FieldText(*rule->part));
      break;
  }
}

// The locked read of "C00"; a lock held by another workstation is waited for.
void ReadC00Locked() {
  // The steady clock keeps the wait bounded even if the system time is changed meanwhile.
  const auto deadline = std::chrono::steady_clock::now() + kLockWait;
  for (;;) {
    SetField(CONF_key, std::string("C00"));
    db_io_read(kConf, 0, 1);
    // Any status but IO_LOCKED ends the wait, success and other errors alike, and so does the
    // deadline. The caller has to check db_io_erc to learn whether it holds the record.
    if (db_io_erc != IO_LOCKED || std::chrono::steady_clock::now() >= deadline) return;
    std::this_thread::sleep_for(kLockPoll);
  }
}

std::string TimeOfDay(const std::tm& now) {
  // Four digits and the terminator fit with room to spare; five past nine in the morning gives
  // "0905".
  char text[8];
  std::snprintf(text, sizeof text, "%02d%02d", now.tm_hour, now.tm_min);
  return text;
}

}  // namespace

// This copies whatever the FILE buffer holds at the moment of the call, so the right record must
// be current before AuditTrail is called.
void AuditSubjectFile() {
  SetSubject(FieldText(FILE_no));
  SetField(AUD_part_no, FieldText(FILE_part_no));
}

void AuditSubjectBox() { SetSubject(FieldText(BOX_no)); }

void AuditSubjectDocument() {
  const std::string registration = FieldText(DOCS_registration);
  // A document without a registration is filed under its file number. The prefix takes 10 of the
  // subject's 20 characters, leaving 10 for the registration.
  SetSubject(IsBlank(registration) ? FieldText(FILE_no) : "L.D. Reg# " + TrimRight(registration));
  SetField(AUD_part_no, FieldText(FILE_part_no));
  SetField(AUD_doc_no, FieldNumber(DOCS_no));
}

// Answers -1 once the AUD record is added, or when auditing is switched off with "N", and
// otherwise 0. C00 stays locked from the read until the exit steps, which keeps two workstations
// from drawing the same number from it.
int16_t AuditTrail(const std::string& code, const std::string&) {
  TraceMsg("AuditTrail Start");
  int16_t result = 0;
  bool numbered = false;
  int32_t number = 0, threshold = 0;
  try {
    ReadC00Locked();
    if (db_io_erc == 0) {
      const std::string audit_switch = FieldText(CONF_audit);
      if (SameText(audit_switch, "N")) {
        result = -1;
      } else {
        number = FieldNumber(CONF_last_audit_no) + 1;
        GetField(CONF_audit_warning_no, threshold);
        numbered = true;

        std::string user_id, ao_no;
        ipcReadString("USER_ID", user_id);
        ipcReadString("USER_AONO", ao_no);
        // "3P" splits into category "3" and action "P", and later characters are ignored. A single
        // "U" leaves the action empty, which sends RuleOf to the one-character rows.
        const std::string category = code.substr(0, std::min<size_t>(code.size(), 1));
        const std::string action = code.size() >= 2 ? code.substr(1, 1) : std::string();

        const std::time_t clock = std::time(nullptr);
        std::tm now{};
        localtime_r(&clock, &now);
        ClearRecordBuffer(kAud);
        SetField(AUD_no, number);
        SetField(AUD_date, Date{now.tm_year + 1900, now.tm_mon + 1, now.tm_mday});
        SetField(AUD_time, TimeOfDay(now));
        SetField(AUD_user_id, PadToLength(codepage::ToUpper1252(user_id), 30));
        SetField(AUD_category, category);
        SetField(AUD_action, action);
        SetField(AUD_ao_no, ao_no);
        // The subject goes straight into the AUD buffer, so this has to come after the buffer is
        // cleared and before the add.
        FillSubject(RuleOf(category, action), audit_switch);

        // The loop below checks the range only when it steps on, so the first number needs its own
        // check.
        if (number > kHighestAuditNumber) {
          ShowMessage(kNumbersUsedUp, 0, "");
        } else {
          db_io_add(kAud);
          // If C00 holds 41 while 42 and 43 already exist in AUD, two retries reach 44, and 44 is
          // then stored as the last number.
          for (int retry = 0; db_io_erc == IO_KEY_EXISTS && retry < kKeyExistsRetries; ++retry) {
            if (number >= kHighestAuditNumber) {
              ShowMessage(kNumbersUsedUp, 0, "");
              break;
            }
            SetField(AUD_no, ++number);
            db_io_add(kAud);
          }
          if (db_io_erc == 0) {
            // The counter moves only after a successful add, so a failed add uses up no number.
            SetField(CONF_last_audit_no, number);
            db_io_rewrite(kConf);
            result = -1;
          }
        }
      }
    }
  } catch (const std::exception& error) {
    ReportRunTimeError("AUDIT", "AuditTrail", {5, error.what()});
  }
  try {
    // This runs on every path, also after a caught exception, so the lock does not outlive the
    // call. The warning comes after it so that other workstations need not wait while the message
    // is shown. With a threshold of 900, number 901 is the first to warn.
    db_io_unlock(kConf);
    if (numbered && number > threshold) ShowMessage("Audit trail nearly full!", 0, "");
  } catch (...) {
    // The exit steps ignore further errors.
  }
  TraceMsg("AuditTrail Exit");
  return result;
}

// A missing code and a cycle of zero both answer 0, so callers cannot tell them apart.
int16_t GetVitalRecordCycle(const std::string& code) {
  SetField(CODE_type, std::string("V"));
  SetField(CODE_code, code);
  db_io_read(kCode, 0, 0);
  if (db_io_erc != 0) return 0;
  return static_cast<int16_t>(FieldNumber(CODE_cycle));
}

}  // namespace brev::core
