/*
 * Reads the records server's settings from BREVWIN.INI and turns them into an open libpq session,
 * then tells which table layout the database carries. A caller asks for the settings first,
 * connects with them if there are any, and checks the layout on that connection before using its
 * tables. Nothing is cached between calls, and the caller owns the returned connection. Failures
 * come back as an empty result with a text in *error.
 */
#include "pgsession/record_server.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

#include "paths/paths.h"
#include "pgsession/password_file.h"
#include "pgsession/server_session.h"
#include "pgsession/session_options.h"
#include "profile/profile.h"

namespace brev::pgsession {
namespace {

std::string Setting(const char* key, const char* fallback) {
  char value[1024] = {};
  GetPrivateProfileString("DATABASE", key, fallback, value, sizeof value, "BREVWIN.INI");
  return value;
}

// An unset path stays empty instead of being converted, because ConnectRecordServer takes an empty
// password file to mean that none is configured.
std::string PathSetting(const char* key) {
  const std::string value = Setting(key, "");
  return value.empty() ? value : paths::ToPosix(value);
}

}  // namespace

std::optional<RecordServer> RecordServerOfInstallation() {
  std::string engine = Setting("RecordStore", "SQLite");
  // The value is compared without regard to case. Any other word, a misspelt one included, counts
  // as no server.
  std::transform(engine.begin(), engine.end(), engine.begin(), [](unsigned char c) { return std::tolower(c); });
  if (engine != "postgresql") return std::nullopt;
  // The values are matched to the fields by position, so this order must follow the declaration of
  // RecordServer.
  return RecordServer{Setting("PgHost", "127.0.0.1"),     Setting("PgPort", "5432"),
                      Setting("PgDatabase", "brevwin"),    Setting("PgUser", "brevwin"),
                      PathSetting("PgPasswordFile"),       Setting("PgSslMode", ""),
                      PathSetting("PgSslRootCert"),        Setting("PgRole", "")};
}

PGconn* ConnectRecordServer(const RecordServer& server, int lock_wait_ms, std::string* error) {
  std::string password;
  if (!server.password_file.empty() && !ReadPasswordFile(server.password_file, &password, error)) return nullptr;
  std::string options = RecordStoreSessionOptions(lock_wait_ms);
  if (!AddSessionRole(server.role, &options)) {
    *error = "the records server's role " + server.role + " (BREVWIN.INI PgRole) is not a plain role name";
    return nullptr;
  }
  // The two arrays are matched by index and both end with a null, so an entry is added to or
  // removed from both at once. libpq treats an empty value as not given and falls back to its own
  // default, so unset SSL settings can be passed as they are.
  const char* keys[] = {"host",    "port",        "dbname",          "user", "password", "client_encoding", "options",
                        "sslmode", "sslrootcert", "connect_timeout", nullptr};
  const char* values[] = {server.host.c_str(),     server.port.c_str(),          server.database.c_str(),
                          server.user.c_str(),     password.c_str(),             kClientEncoding,
                          options.c_str(),         server.ssl_mode.c_str(),      server.ssl_root_cert.c_str(),
                          "10",                    nullptr};
  // The 0 makes libpq take the database name literally, not as a connection string. A failed
  // attempt still returns an object, which holds the reason, so the message is built before
  // PQfinish frees it.
  PGconn* conn = PQconnectdbParams(keys, values, 0);
  if (conn && PQstatus(conn) == CONNECTION_OK) return conn;
  *error = "the records server " + server.host + ":" + server.port + " database " + server.database +
           " cannot be reached: " + ServerWords(conn);
  PQfinish(conn);
  return nullptr;
}

std::optional<int> LayoutVersionOf(PGconn* conn, std::string* error) {
  const std::string table = kLayoutMarkTable;
  auto version = [&]() -> std::optional<int> {
    ServerResult found(PQexec(conn, ("SELECT version FROM " + table).c_str()));
    if (!found.Ok()) return std::nullopt;
    // A mark table without a row counts as this version.
    if (PQntuples(found.get()) == 0) return kTableLayoutVersion;
    return std::atoi(PQgetvalue(found.get(), 0, 0));
  };
  // to_regclass gives NULL for a missing table where a plain SELECT would fail, so a real failure
  // stays distinct from an unmarked database.
  ServerResult present(PQexec(conn, ("SELECT to_regclass('" + table + "') IS NOT NULL").c_str()));
  if (!present.Ok()) {
    *error = PQerrorMessage(conn);
    return std::nullopt;
  }
  if (std::string_view(PQgetvalue(present.get(), 0, 0)) != "t") {
    // A single row; a second workstation marking at the same moment adds none.
    ServerResult mark(PQexec(conn, ("CREATE TABLE IF NOT EXISTS " + table +
                                    " (one integer PRIMARY KEY DEFAULT 1 CHECK (one = 1), version integer NOT NULL);"
                                    " INSERT INTO " + table + " (version) VALUES (" +
                                    std::to_string(kTableLayoutVersion) + ") ON CONFLICT DO NOTHING")
                                       .c_str()));
    if (!mark.Ok()) return kTableLayoutVersion;
  }
  // The mark is read back even after writing it. If another workstation marked the database with 2
  // first, the insert of 1 adds nothing and 2 is returned.
  auto found = version();
  if (!found) *error = PQerrorMessage(conn);
  return found;
}

std::string OtherLayoutMessage(const std::string& database, int version) {
  return "the records server database " + database + " was laid out by another version of the programs (layout " +
         std::to_string(version) + ", this version reads layout " + std::to_string(kTableLayoutVersion) + ")";
}

}  // namespace brev::pgsession
