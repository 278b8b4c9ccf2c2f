/*
 * Finds and drops the sample's tables on a PostgreSQL server, over one connection that a
 * SampleServer owns. FromSettings hands that connection out only once the table layout has
 * matched. HoldsTables and DropTables both take their names from TablesOf, and a failed lookup or
 * drop throws with libpq's message.
 */
#include "sample_server.h"

#include <libpq-fe.h>

#include <stdexcept>
#include <utility>

#include "pgsession/record_server.h"

namespace brev::sample {
namespace {

using Result = pgsession::ServerResult;

void Exec(PGconn* conn, const std::string& sql) {
  Result result(PQexec(conn, sql.c_str()));
  if (!result.Ok()) throw std::runtime_error("records server: " + std::string(PQerrorMessage(conn)));
}

// Quoting keeps the name's case; PostgreSQL would fold an unquoted name to lower case and miss a
// table stored in capitals.
std::string Identifier(PGconn* conn, const std::string& name) {
  char* quoted = PQescapeIdentifier(conn, name.data(), name.size());
  if (!quoted) throw std::runtime_error("records server: " + std::string(PQerrorMessage(conn)));
  std::string text(quoted);
  PQfreemem(quoted);
  return text;
}

}  // namespace

std::optional<SampleServer> SampleServer::FromSettings() {
  const auto server = pgsession::RecordServerOfInstallation();
  if (!server) return std::nullopt;
  std::string error;
  PGconn* conn = pgsession::ConnectRecordServer(*server, 5000, &error);
  if (!conn) throw std::runtime_error(error);
  // Takes ownership before the checks below, so that their throws close the connection.
  SampleServer opened(conn);
  // Neither made nor joined on tables of another layout.
  const auto version = pgsession::LayoutVersionOf(conn, &error);
  if (!version) throw std::runtime_error("records server: " + error);
  if (*version != pgsession::kTableLayoutVersion)
    throw std::runtime_error(pgsession::OtherLayoutMessage(server->database, *version));
  return opened;
}

SampleServer::SampleServer(SampleServer&& other) noexcept : conn_(std::exchange(other.conn_, nullptr)) {}
SampleServer& SampleServer::operator=(SampleServer&& other) noexcept {
  // The swap leaves the old connection to `other`, whose destructor closes it.
  std::swap(conn_, other.conn_);
  return *this;
}
// A moved-from object holds null, which PQfinish accepts.
SampleServer::~SampleServer() { PQfinish(conn_); }

std::vector<std::string> SampleServer::TablesOf(std::span<const std::string_view> prefixes) {
  std::vector<std::string> tables;
  for (std::string_view prefix : prefixes) {
    // The record library names a table prefix + "_" + file, the prefix in any case.
    const std::string start = std::string(prefix) + "_";
    // Compared by length, not with LIKE, where "_" matches any character: "gen_" finds GEN_DOC but
    // not GENXDOC.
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
      // The table goes first, taking its triggers along: PostgreSQL refuses to drop a function
      // that a trigger still uses.
      Exec(conn_, "DROP TABLE " + Identifier(conn_, table));
      Exec(conn_, "DROP FUNCTION IF EXISTS " + Identifier(conn_, table + "_sync") + "()");
    }
    Exec(conn_, "COMMIT");
  } catch (...) {
    // The rollback's own result is ignored so that the first error reaches the caller.
    Result rollback(PQexec(conn_, "ROLLBACK"));
    throw;
  }
}

}  // namespace brev::sample
