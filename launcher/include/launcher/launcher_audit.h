// The launcher's own audit writer: one AUD record of a code, numbered from
// the counter of configuration record C00, which stays locked from its read
// to its rewrite so that one workstation at a time takes numbers.
#pragma once

#include <string>

namespace brev::launcher {

// Tries this many numbers past the counter when adds collide with records
// already numbered, then gives up.
inline constexpr int kAuditNumberTries = 100;

// True: the record was written or auditing is off. False: C00 could not be
// read, or no add succeeded (the counter then stays as it was).
bool AuditTrail(const std::string& code, const std::string& subject);

}  // namespace brev::launcher
