#include "sample_server.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <utility>

#include "paths/paths.h"
#include "pgsession/password_file.h"
#include "pgsession/session_options.h"
#include "profile/profile.h"

namespace brev::sample {
namespace {

std::string Setting(const char* key, const char* fallback) {
  char value[1024] = {};
  GetPrivateProfileString("DATABASE", key, fallback, value, sizeof value, "BREVWIN.INI");
  return value;
}

std::string PathSetting(const char* key) {
  const std::string value = Setting(key, "");
  return value.empty() ? value : paths::ToPosix(value);
}

class Result {
 public:
  explicit Result(PGresult* result) : result_(result) {}
  ~Result() { PQclear(result_); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  PGresult* get() const { return result_; }
  bool Ok() const {
    const ExecStatusType status = PQresultStatus(result_);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
  }

 private:
  PGresult* result_;
};

void Exec(PGconn* conn, const std::string& sql) {
  Result result(PQexec(conn, sql.c_str()));
  if (!result.Ok()) throw std::runtime_error("records server: " + std::string(PQerrorMessage(conn)));
}

std::string Identifier(PGconn* conn, const std::string& name) {
  char* quoted = PQescapeIdentifier(conn, name.data(), name.size());
  if (!quoted) throw std::runtime_error("records server: " + std::string(PQerrorMessage(conn)));
  std::string text(quoted);
  PQfreemem(quoted);
  return text;
}

}  // namespace

std::optional<SampleServer> SampleServer::FromSettings() {
  std::string engine = Setting("RecordStore", "SQLite");
  std::transform(engine.begin(), engine.end(), engine.begin(), [](unsigned char c) { return std::tolower(c); });
  if (engine != "postgresql") return std::nullopt;
  const std::string host = Setting("PgHost", "127.0.0.1"), port = Setting("PgPort", "5432"),
                    database = Setting("PgDatabase", "brevwin"), user = Setting("PgUser", "brevwin"),
                    ssl_mode = Setting("PgSslMode", ""), ssl_root_cert = PathSetting("PgSslRootCert"),
                    password_file = PathSetting("PgPasswordFile");
  std::string password, reason;
  if (!password_file.empty() && !pgsession::ReadPasswordFile(password_file, &password, &reason))
    throw std::runtime_error(reason);
  const std::string options = pgsession::RecordStoreSessionOptions(5000);
  const char* keys[] = {"host",    "port",        "dbname",  "user", "password", "client_encoding", "options",
                        "sslmode", "sslrootcert", "connect_timeout", nullptr};
  const char* values[] = {host.c_str(),     port.c_str(),          database.c_str(),
                          user.c_str(),     password.c_str(),      pgsession::kClientEncoding,
                          options.c_str(), ssl_mode.c_str(), ssl_root_cert.c_str(),
                          "10",             nullptr};
  PGconn* conn = PQconnectdbParams(keys, values, 0);
  if (!conn || PQstatus(conn) != CONNECTION_OK) {
    const std::string message = conn ? PQerrorMessage(conn) : "out of memory";
    PQfinish(conn);
    throw std::runtime_error("the records server " + host + ":" + port + " database " + database +
                             " cannot be reached: " + message);
  }
  return SampleServer(conn);
}

SampleServer::SampleServer(SampleServer&& other) noexcept : conn_(std::exchange(other.conn_, nullptr)) {}
SampleServer& SampleServer::operator=(SampleServer&& other) noexcept {
  std::swap(conn_, other.conn_);
  return *this;
}
SampleServer::~SampleServer() { PQfinish(conn_); }

std::vector<std::string> SampleServer::TablesOf(std::span<const std::string_view> prefixes) {
  std::vector<std::string> tables;
  for (std::string_view prefix : prefixes) {
    // The record library names a table prefix + "_" + file, the prefix in any case.
    const std::string start = std::string(prefix) + "_";
    const char* params[] = {start.c_str()};
    Result result(PQexecParams(conn_,
                               "SELECT tablename FROM pg_tables WHERE schemaname = current_schema()"
                               " AND lower(left(tablename, length($1))) = lower($1)",
                               1, nullptr, params, nullptr, nullptr, 0));
    if (!result.Ok()) throw std::runtime_error("records server: " + std::string(PQerrorMessage(conn_)));
    for (int row = 0; row < PQntuples(result.get()); ++row) tables.emplace_back(PQgetvalue(result.get(), row, 0));
  }
  return tables;
}

bool SampleServer::HoldsTables(std::span<const std::string_view> prefixes) { return !TablesOf(prefixes).empty(); }

void SampleServer::DropTables(std::span<const std::string_view> prefixes) {
  Exec(conn_, "BEGIN");
  try {
    for (const std::string& table : TablesOf(prefixes)) {
      Exec(conn_, "DROP TABLE " + Identifier(conn_, table));
      Exec(conn_, "DROP FUNCTION IF EXISTS " + Identifier(conn_, table + "_sync") + "()");
    }
    Exec(conn_, "COMMIT");
  } catch (...) {
    Result rollback(PQexec(conn_, "ROLLBACK"));
    throw;
  }
}

}  // namespace brev::sample
