// PostgreSQL back end: a server shared by several workstations. Texts travel
// in Windows-1252 (the client encoding); the provider's functions live in
// the database's public schema and are made on first use where missing.
#include <libpq-fe.h>

#include <functional>
#include <string_view>

#include "ado/ado.h"
#include "backend.h"
#include "pgsession/server_session.h"
#include "pgsession/session_options.h"
#include "sqlstatements/read_confirmation.h"
#include "sqlstatements/sql_tokens.h"
#include "sqlstatements/statement_role.h"

namespace brev::ado {

using namespace sqlstatements;

namespace {

// The provider's functions (statement_role.h), as made in the public schema.
std::string Creation(const ProviderFunction& function) {
  return std::string("CREATE OR REPLACE FUNCTION public.") + function.name + "(" + function.arguments + ") RETURNS " +
         function.result + " LANGUAGE sql IMMUTABLE STRICT AS $$" + function.body + "$$";
}

// Dates as the statements write them.
constexpr const char* kDateStyle = "SET DateStyle = ISO, YMD";

// Serialises the creation of the functions between sessions.
constexpr const char* kFunctionLock = "SELECT pg_advisory_xact_lock(7364019)";

class PgResult {
 public:
  explicit PgResult(PGresult* result) : result_(result) {}
  ~PgResult() { PQclear(result_); }
  PgResult(const PgResult&) = delete;
  PgResult& operator=(const PgResult&) = delete;
  PGresult* get() const { return result_; }
  bool Ok() const {
    const ExecStatusType status = PQresultStatus(result_);
    return status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
  }
  std::string Message() const {
    std::string message = PQresultErrorMessage(result_);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    return message;
  }

 private:
  PGresult* result_;
};

class PostgresBackend : public Backend {
 public:
  PostgresBackend(PGconn* conn, std::string server) : session_(conn, std::move(server)) {
    // A session made again after the server went away gets the settings
    // this one was given after it connected.
    session_.SetRestore([this](PGconn* conn) { return ApplySettings(conn); });
  }

  BackendKind Kind() const override { return BackendKind::Postgres; }

  void SetTimeout(int seconds) override {
    timeout_ms_ = seconds > 0 ? seconds * 1000 : 0;
    Command("SET statement_timeout = " + std::to_string(timeout_ms_));
  }

  ResultRows Run(const std::string& sql, const std::vector<std::string>& parameters) override {
    // The extended protocol runs exactly one statement; the server numbers
    // its placeholders.
    const NumberedStatement numbered = NumberPlaceholders(sql);
    if (numbered.count != parameters.size()) throw Error(ParameterCountMessage(numbered.count, parameters.size()));
    std::vector<const char*> values;
    std::vector<int> lengths;
    for (const std::string& value : parameters) {
      values.push_back(value.c_str());
      lengths.push_back(static_cast<int>(value.size()));
    }
    PgResult result(Statement(ReadingOf(numbered.sql), numbered.sql, [&](PGconn* conn) {
      return PQexecParams(conn, numbered.sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                          lengths.data(), nullptr, 0);
    }));
    if (!result.Ok()) throw Error(result.Message());
    ResultRows rows;
    const int columns = PQnfields(result.get());
    for (int c = 0; c < columns; ++c) rows.names.emplace_back(PQfname(result.get(), c));
    const int count = PQntuples(result.get());
    rows.rows.reserve(static_cast<size_t>(count));
    for (int r = 0; r < count; ++r) {
      auto& row = rows.rows.emplace_back();
      for (int c = 0; c < columns; ++c) {
        if (PQgetisnull(result.get(), r, c)) {
          row.emplace_back(std::nullopt);
        } else {
          row.emplace_back(std::string(PQgetvalue(result.get(), r, c), static_cast<size_t>(PQgetlength(result.get(), r, c))));
        }
      }
    }
    const char* changed = PQcmdTuples(result.get());
    if (columns == 0 && changed && *changed) rows.changed = std::stoll(changed);
    return rows;
  }

  void Command(const std::string& sql) {
    PgResult result(Statement(ReadingOf(sql), sql, [&](PGconn* conn) { return PQexec(conn, sql.c_str()); }));
    if (!result.Ok()) throw Error(result.Message());
  }

  void EnsureFunctions() {
    // The backend's own read of the catalogue, sent again as it is.
    PgResult present(Statement(StatementReading{StatementRole::Read, false, {}}, {}, [](PGconn* conn) {
      return PQexec(conn,
                    "SELECT count(*) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                    "WHERE n.nspname = 'public' AND p.proname IN ('hextochar', 'hextoraw', 'rawtohex', "
                    "'numfield')");
    }));
    if (present.Ok() && std::string_view(PQgetvalue(present.get(), 0, 0)) == std::to_string(kProviderFunctions.size()))
      return;
    try {
      Command("BEGIN");
      Command(kFunctionLock);
      for (const ProviderFunction& function : kProviderFunctions) Command(Creation(function));
      Command("COMMIT");
    } catch (const Error& error) {
      PgResult rollback(session_.EndTransaction(false, "ROLLBACK"));
      throw Error(std::string("the database lacks the SQL functions hextochar, hextoraw, rawtohex and numfield: ") +
                  error.what());
    }
  }

 private:
  // The settings given to the session after it connected.
  bool ApplySettings(PGconn* conn) {
    const std::string timeout = "SET statement_timeout = " + std::to_string(timeout_ms_);
    for (const std::string& setting : {std::string(kDateStyle), timeout}) {
      PgResult result(PQexec(conn, setting.c_str()));
      if (!result.Ok()) return false;
    }
    return true;
  }

  // Runs a statement on the session as its reading asks: an end of the
  // transaction as written (`sql`), a read that the catalogue confirms
  // before it is sent again (the backend's own reads, without names, need
  // no confirmation); a statement that had no answer of the server throws
  // with the session's reason.
  PGresult* Statement(const StatementReading& reading, const std::string& sql,
                      const std::function<PGresult*(PGconn*)>& send) {
    const bool own = reading.names.relations.empty() && reading.names.functions.empty() &&
                     reading.names.operators.empty() && reading.names.types.empty();
    const std::function<bool(PGconn*)> confirm = [&reading](PGconn* conn) {
      return ConfirmedPlainRead(conn, reading.names);
    };
    PGresult* result = nullptr;
    switch (reading.role) {
      case StatementRole::Commit: result = session_.EndTransaction(true, sql, reading.chain); break;
      case StatementRole::RollBack: result = session_.EndTransaction(false, sql, reading.chain); break;
      case StatementRole::Read:
        result = session_.Run(pgsession::ServerSession::Kind::Read, send, own ? nullptr : confirm);
        break;
      case StatementRole::Change: result = session_.Run(pgsession::ServerSession::Kind::Change, send); break;
    }
    if (!result) throw Error(session_.Failure());
    return result;
  }

  pgsession::ServerSession session_;
  int timeout_ms_ = 0;
};

}  // namespace

std::unique_ptr<Backend> OpenPostgresBackend(const ServerAddress& server, const std::string& password) {
  std::string options = pgsession::kSessionOptions;
  if (!pgsession::AddSessionRole(server.role, &options))
    throw Error("the SQL data source's role " + server.role + " is not a plain role name");
  const char* keys[] = {"host",          "port", "dbname",           "user",    "password", "client_encoding",
                        "options",       "application_name", "connect_timeout", "sslmode", "sslrootcert",
                        nullptr};
  const char* values[] = {server.host.c_str(),         server.port.c_str(), server.database.c_str(),
                          server.login.c_str(),        password.c_str(),    pgsession::kClientEncoding,
                          options.c_str(),             "brevwin",           "10",
                          server.ssl_mode.c_str(),     server.ssl_root_cert.c_str(), nullptr};
  PGconn* conn = PQconnectdbParams(keys, values, 0);
  if (!conn) throw Error("cannot reach the database server: out of memory");
  if (PQstatus(conn) != CONNECTION_OK) {
    const std::string message = pgsession::ServerWords(conn);
    PQfinish(conn);
    throw Error("cannot reach the database server: " + message);
  }
  auto backend = std::make_unique<PostgresBackend>(
      conn, "the database server " + server.host + ":" + server.port + " database " + server.database);
  backend->Command(kDateStyle);
  backend->EnsureFunctions();
  backend->SetTimeout(30);
  return backend;
}

}  // namespace brev::ado
