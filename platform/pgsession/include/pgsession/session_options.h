// The settings a PostgreSQL session of this system starts with, whatever the
// server or its database sets by default. Statements quote texts by doubling
// the quote only, so a backslash must stay an ordinary character in a string
// literal; record bytes and texts are Windows-1252.
#pragma once

#include <string>

namespace brev::pgsession {

// The connection's client encoding ("client_encoding" keyword).
inline constexpr const char* kClientEncoding = "WIN1252";

// Server settings fixed for the whole session ("options" keyword), so that a
// database whose default differs cannot change what a literal means.
inline constexpr const char* kSessionOptions = "-c standard_conforming_strings=on";

// The record store's sessions also bound their waits: a wait on a row that
// another session's open transaction holds ends after `lock_wait_ms` (the
// statement then fails as the data being held elsewhere), and no statement
// runs longer than kStatementLimitMs. Their lay-out steps ("IF EXISTS",
// "IF NOT EXISTS") draw notices that tell a user nothing: only warnings and
// errors reach the client.
inline constexpr int kStatementLimitMs = 60000;
inline std::string RecordStoreSessionOptions(int lock_wait_ms) {
  // 0 would mean no limit to the server: the shortest wait it knows instead.
  return std::string(kSessionOptions) + " -c lock_timeout=" + std::to_string(lock_wait_ms > 0 ? lock_wait_ms : 1) +
         " -c statement_timeout=" + std::to_string(kStatementLimitMs) + " -c client_min_messages=warning";
}

// A session that acts as the installation's group role (BREVWIN.INI PgRole,
// a role its login is a member of) from its start: every table it makes
// belongs to the group, so that each member's login reads, writes and lays
// out what another member made. Appends the role to `options`; false, and
// `options` untouched, when the name is not a plain role name (letters,
// digits, "_"), which could otherwise change what the options say. An empty
// role leaves the session its login's own.
inline bool AddSessionRole(const std::string& role, std::string* options) {
  if (role.empty()) return true;
  for (char c : role)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  *options += " -c role=" + role;
  return true;
}

}  // namespace brev::pgsession
