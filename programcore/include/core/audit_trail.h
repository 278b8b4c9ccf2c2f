// The audit trail: one AUD record per user event, numbered from the counter
// in configuration record "C00", which is held locked from the read of the
// counter to its rewrite so that workstations sharing the file never issue
// one number twice.
#pragma once

#include <cstdint>
#include <string>

namespace brev::core {

inline constexpr int32_t kHighestAuditNumber = 999999;

// Writes the record of a two-character audit code (first character the
// category, second the action). -1 when auditing is off or the record was
// written; 0 when "C00" could not be read, the add failed or the numbers are
// used up.
int16_t AuditTrail(const std::string& code, const std::string& unused = {});

// Subject fields of the AUD buffer from the current FILE, DOCS or BOX record.
void AuditSubjectFile();
void AuditSubjectDocument();
void AuditSubjectBox();

// Review cycle in days of a vital record type; 0 when it has no CODE record.
int16_t GetVitalRecordCycle(const std::string& code);

}  // namespace brev::core
